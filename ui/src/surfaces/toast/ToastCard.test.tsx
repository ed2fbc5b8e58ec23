import { act } from "react";
import { expect, test, vi } from "vitest";
import type { Notice } from "../../common/controller/types";
import { ToastCard } from "./ToastCard";
import { mountTestRoot } from "../../common/testing/root";

const view = mountTestRoot();

const notice: Notice = { id: "n", key: "k", title: "Spotify volume", detail: "40%", category: "volume", kind: "success" };

test.each([
  ["success", "lucide-check"],
  ["info", "lucide-info"],
  ["error", "lucide-triangle-alert"],
] as const)("the icon of kind %s", (kind, icon) => {
  view.render(<ToastCard notice={{ ...notice, kind }} />);
  const svg = view.host.querySelector(".toast-icon svg")!;
  expect(svg.classList.contains(icon)).toBe(true);
  expect(view.host.querySelector(".toast-card")!.classList.contains(`toast-${kind}`)).toBe(true);
});

test("the plain card has no controls", () => {
  view.render(<ToastCard notice={notice} />);
  expect(view.host.querySelector("button")).toBeNull();
  expect(view.host.querySelector(".toast-card")!.hasAttribute("data-primary")).toBe(false);
});

test("read and dismiss controls are labelled by the title and count", () => {
  const onRead = vi.fn();
  const onClose = vi.fn();
  view.render(<ToastCard notice={notice} primary count={3} onRead={onRead} onClose={onClose} />);
  const read = view.host.querySelector<HTMLButtonElement>("button.toast-icon")!;
  expect(read.getAttribute("aria-label")).toBe("Read notification, Spotify volume, 3 notifications");
  expect(read.getAttribute("aria-haspopup")).toBe("dialog");
  expect(read.textContent).toBe("3");
  const dismiss = view.host.querySelector<HTMLButtonElement>('button[aria-label="Dismiss Spotify volume"]')!;
  act(() => read.click());
  act(() => dismiss.click());
  expect(onRead).toHaveBeenCalledOnce();
  expect(onClose).toHaveBeenCalledOnce();
  expect(view.host.querySelector(".toast-card")!.hasAttribute("data-primary")).toBe(true);
  view.render(<ToastCard notice={notice} count={1} onRead={onRead} />);
  expect(view.host.querySelector("button.toast-icon")!.getAttribute("aria-label")).toBe("Read notification, Spotify volume");
});
