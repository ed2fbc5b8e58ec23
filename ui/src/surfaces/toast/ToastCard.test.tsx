import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import type { Notice } from "../../common/controller/types";
import { ToastCard } from "./ToastCard";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const notice: Notice = { id: "n", key: "k", title: "Spotify volume", detail: "40%", category: "volume", kind: "success" };

test.each([
  ["success", "lucide-check"],
  ["info", "lucide-info"],
  ["error", "lucide-triangle-alert"],
] as const)("the icon of kind %s", (kind, icon) => {
  act(() => root.render(<ToastCard notice={{ ...notice, kind }} />));
  const svg = host.querySelector(".toast-icon svg")!;
  expect(svg.classList.contains(icon)).toBe(true);
  expect(host.querySelector(".toast-card")!.classList.contains(`toast-${kind}`)).toBe(true);
});

test("the plain card has no controls", () => {
  act(() => root.render(<ToastCard notice={notice} />));
  expect(host.querySelector("button")).toBeNull();
  expect(host.querySelector(".toast-card")!.hasAttribute("data-primary")).toBe(false);
});

test("read and dismiss controls are labelled by the title and count", () => {
  const onRead = vi.fn();
  const onClose = vi.fn();
  act(() => root.render(<ToastCard notice={notice} primary count={3} onRead={onRead} onClose={onClose} />));
  const read = host.querySelector<HTMLButtonElement>("button.toast-icon")!;
  expect(read.getAttribute("aria-label")).toBe("Read notification, Spotify volume, 3 notifications");
  expect(read.getAttribute("aria-haspopup")).toBe("dialog");
  expect(read.textContent).toBe("3");
  const dismiss = host.querySelector<HTMLButtonElement>('button[aria-label="Dismiss Spotify volume"]')!;
  act(() => read.click());
  act(() => dismiss.click());
  expect(onRead).toHaveBeenCalledOnce();
  expect(onClose).toHaveBeenCalledOnce();
  expect(host.querySelector(".toast-card")!.hasAttribute("data-primary")).toBe(true);
  act(() => root.render(<ToastCard notice={notice} count={1} onRead={onRead} />));
  expect(host.querySelector("button.toast-icon")!.getAttribute("aria-label")).toBe("Read notification, Spotify volume");
});
