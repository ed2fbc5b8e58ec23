import { describe, expect, test } from "vitest";
import { decideOffer, firstAvailableStep, nextScreen, TUTORIAL_KEY, type TutorialStep } from "./tutorial";

function area(entries: Record<string, string>): Storage {
  localStorage.clear();
  for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
  return localStorage;
}

describe("offer, decided at page start", () => {
  test.each([
    ["a fresh profile", "", {}, { offered: true, progress: null }],
    ["a compact window", "?surface=tray", {}, { offered: false, progress: null }],
    ["a profile with any qrv2 key", "", { "qrv2.skin.v1": "x" }, { offered: false, progress: null }],
    ["a profile that saw the intro", "", { "last-intro-scene": "1" }, { offered: false, progress: null }],
    ["a page opened at a workspace page", "?workspace=settings", {}, { offered: false, progress: null }],
    ["stored progress", "", { [TUTORIAL_KEY]: '{"status":"skipped"}' }, { offered: false, progress: { status: "skipped" } }],
    ["paused at a known step", "", { [TUTORIAL_KEY]: '{"status":"paused","step":"mini"}' }, { offered: false, progress: { status: "paused", step: "mini" } }],
    ["paused at an unknown step", "", { [TUTORIAL_KEY]: '{"status":"paused","step":"karaoke"}' }, { offered: false, progress: null }],
    ["progress without status", "", { [TUTORIAL_KEY]: "{}" }, { offered: false, progress: null }],
    ["progress that is not JSON", "", { [TUTORIAL_KEY]: "{" }, { offered: false, progress: null }],
    ["progress over 128 characters", "", { [TUTORIAL_KEY]: `{"status":"skipped","x":"${"a".repeat(120)}"}` }, { offered: false, progress: null }],
  ])("%s", (_name, search, stored, expected) => {
    expect(decideOffer(search, area(stored))).toEqual(expected);
  });

  test("unreadable storage offers nothing", () => {
    const broken = { getItem: () => { throw new Error("no"); } } as unknown as Storage;
    expect(decideOffer("", broken)).toEqual({ offered: false, progress: null });
  });
});

describe("moving through the steps", () => {
  const paused = (step: TutorialStep) => ({ status: "paused" as const, step });
  test.each([
    ["resume a paused tour", "welcome", paused("hotkeys"), "resume", "hotkeys", paused("hotkeys")],
    ["resume with nothing paused", null, null, "resume", "theme", paused("theme")],
    ["start", "welcome", null, "start", "theme", paused("theme")],
    ["skip", "mini", paused("mini"), "skip", null, { status: "skipped" }],
    ["pause on the welcome", "welcome", null, "pause", null, { status: "skipped" }],
    ["no screen stays", null, { status: "offered" }, "next", null, { status: "offered" }],
    ["pause on a step", "studio", paused("studio"), "pause", null, paused("studio")],
    ["next", "theme", paused("theme"), "next", "playback", paused("playback")],
    ["back from the first step stays", "theme", paused("theme"), "back", "theme", paused("theme")],
    ["next from the last step completes", "performance", paused("performance"), "next", null, { status: "completed" }],
  ])("%s", (_name, screen, progress, action, nextScr, nextProgress) => {
    expect(nextScreen(screen, progress as never, action)).toEqual({ screen: nextScr, progress: nextProgress });
  });

  test("a shortened list skips steps that are not available", () => {
    const steps: TutorialStep[] = ["theme", "playback", "hotkeys", "performance"];
    expect(nextScreen("playback", null, "next", steps).screen).toBe("hotkeys");
    expect(nextScreen("mini", null, "next", steps).screen).toBe("hotkeys"); // not in the list
    expect(nextScreen("welcome", paused("mini"), "resume", steps).screen).toBe("hotkeys");
    expect(firstAvailableStep("fullscreen", ["theme", "mini"])).toBe("performance");
  });
});
