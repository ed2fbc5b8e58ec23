import { act } from "react";
import { afterEach, beforeEach, expect, test } from "vitest";
import { CLASSIC_LAYOUTS, DRAFT_KEY, GALLERY, layoutStore, resetLayoutStoreForTests } from "../../common/layouts";
import { freshStorage, renderHook } from "../../common/storage/testing";
import { useEditInStudio } from "./DraftAlert";

beforeEach(() => {
  freshStorage();
  resetLayoutStoreForTests();
});
afterEach(() => resetLayoutStoreForTests());

test("a layout handed to the studio becomes the draft and opens the studio", () => {
  let opened = 0;
  const hook = renderHook(() => useEditInStudio(() => void (opened += 1)));
  act(() => hook.result.current.edit(CLASSIC_LAYOUTS[5]));
  expect(opened).toBe(1);
  expect(layoutStore().snapshot().draft.name).toBe("Cinema");
  expect(hook.result.current.failed).toBe(false);
  hook.unmount();
});

test("when the draft changed elsewhere the studio stays closed, the alert shows, and Dismiss gives focus back", () => {
  layoutStore().setDraft({ ...GALLERY, name: "Mine" });
  localStorage.setItem(DRAFT_KEY, JSON.stringify({ ...GALLERY, name: "Theirs" }));
  const before = document.createElement("button");
  document.body.append(before);
  before.focus();
  let opened = 0;
  const hook = renderHook(() => useEditInStudio(() => void (opened += 1)));
  act(() => hook.result.current.edit(CLASSIC_LAYOUTS[2]));
  expect([opened, hook.result.current.failed]).toEqual([0, true]);
  expect(layoutStore().snapshot().draft.name).toBe("Mine");
  (document.activeElement as HTMLElement).blur();
  act(() => hook.result.current.dismiss());
  expect(hook.result.current.failed).toBe(false);
  expect(document.activeElement).toBe(before);
  before.remove();
  hook.unmount();
});
