// The sidebar picture block: the newest of several quick choices wins; failures read plainly.
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { act } from "react";
import { freshStorage } from "../../common/storage/testing";
import { resetExperienceForTests } from "../../common/storage";
import { control, flush, mount } from "./testing";

const prepared: { resolve(v: unknown): void; reject(e: unknown): void }[] = [];
const saved: (string | null)[] = [];
let saveAnswer = "";
let state = { canRestore: false } as { canRestore: boolean; source?: string; error?: string };

vi.mock("../../common/mascot/MibbinImage", () => ({
  MibbinImage: () => null,
  useMibbinPicture: () => state,
  prepareMibbinPicture: () => new Promise((resolve, reject) => prepared.push({ resolve, reject })),
  saveMibbinPicture: async (source: string | null) => {
    saved.push(source);
    return saveAnswer;
  },
}));

const { MotionSection } = await import("./MotionSection");

let view: ReturnType<typeof mount>;
const status = () => view.host.querySelector(".settings-picture .settings-status")?.textContent;
function choose(name: string) {
  const input = view.host.querySelector<HTMLInputElement>("input[type=file]")!;
  const file = new File(["x"], name, { type: "image/png" });
  Object.defineProperty(input, "files", { configurable: true, value: [file] });
  act(() => void input.dispatchEvent(new Event("change", { bubbles: true })));
}

beforeEach(() => {
  freshStorage();
  resetExperienceForTests();
  prepared.length = 0;
  saved.length = 0;
  saveAnswer = "";
  state = { canRestore: false };
  view = mount(<MotionSection />);
});
afterEach(() => view.unmount());

test("only the latest of two quick choices is saved", async () => {
  choose("a.png");
  choose("b.png");
  expect(status()).toBe("Saving…");
  await act(async () => prepared[1].resolve({ ok: true, source: "data:b" }));
  await act(async () => prepared[0].resolve({ ok: true, source: "data:a" }));
  await flush();
  expect(saved).toEqual(["data:b"]);
  expect(status()).toBe("Using Mibbin.");
});

test.each([
  ["the reader's message", () => prepared[0].resolve({ ok: false, error: "This picture is too large." }), "This picture is too large."],
  ["a thrown read", () => prepared[0].reject(new Error("")), "Could not read that picture. Try a different file."],
])("a failed read shows %s", async (_, fail, text) => {
  choose("a.png");
  await act(async () => fail());
  await flush();
  expect(saved).toEqual([]);
  expect(status()).toBe(text);
});

test("a refused save says so; Restore Mibbin removes the picture", async () => {
  saveAnswer = "Local pictures are busy. Close other controller windows and retry.";
  choose("a.png");
  await act(async () => prepared[0].resolve({ ok: true, source: "data:a" }));
  await flush();
  expect(status()).toBe("Cannot save the picture change. Check available storage and try again.");
  expect(control(view.host, "Restore Mibbin").disabled).toBe(true);
  view.unmount();
  state = { canRestore: true, source: "data:a" };
  saveAnswer = "";
  view = mount(<MotionSection />);
  expect(status()).toBe("Using your picture.");
  act(() => control(view.host, "Restore Mibbin").click());
  await flush();
  expect(saved.at(-1)).toBeNull();
});
