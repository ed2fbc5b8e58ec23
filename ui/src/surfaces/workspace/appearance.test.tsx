// The workspace root wears the appearance record and the skin.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { freshStorage, otherWindowWrites } from "../../common/storage/testing";
import { DEFAULT_APPEARANCE, FINISH_PREFIX, SKIN_KEY, resetAppearanceState, type ThemeId } from "../../common/theme";
import { resetThemeForTests } from "../../common/theme/store";
import { refresh as refreshChoices, resetChoicesState } from "../../shell/choices";
import { mountTestRoot } from "../../common/testing/root";
import { startTheme } from "../../shell/theme";
import { AppearancePage } from "../../pages/appearance/AppearancePage";
import { rootLook, useWorkspaceAppearance } from "./appearance";

const RECORD = {
  source: "custom", accent: "#204080", surface: "midnight", backdrop: "wash", artworkOpacity: 0.3, blur: 40,
  tint: 0.2, radius: 20, density: "compact", material: "frosted", glassOpacity: 0.6, glassBlur: 30,
  glassSaturation: 2, glassMotion: true, surfaceHighlight: 0.2,
};

function Frame({ page }: { page: boolean }) {
  const look = useWorkspaceAppearance();
  return <div data-testid="app" className={look.className} style={look.style}>{page && <AppearancePage />}</div>;
}

function mount(theme: ThemeId = "modern", page = false) {
  localStorage.setItem(SKIN_KEY, theme);
  refreshChoices();
  startTheme();
  view.render(<Frame page={page} />);
}

const app = () => view.host.querySelector<HTMLElement>("[data-testid=app]")!;
const classes = () => [...app().classList].sort();
const prop = (name: string) => app().style.getPropertyValue(name);
const settle = () => act(async () => { await vi.advanceTimersByTimeAsync(5); });

beforeEach(() => {
  vi.useFakeTimers();
  freshStorage();
  resetAppearanceState();
  resetChoicesState();
  resetThemeForTests();
});
afterEach(() => {
  resetThemeForTests();
  document.documentElement.removeAttribute("data-skin");
  vi.useRealTimers();
});
const view = mountTestRoot();

describe("workspace appearance", () => {
  test("the stored record becomes the root's classes and custom properties", () => {
    localStorage.setItem("qrv2.theme.v3", JSON.stringify(RECORD));
    mount();
    expect(classes()).toEqual(["app", "backdrop-wash", "density-compact", "glass-motion", "material-frosted", "surface-midnight"]);
    // #204080 is too dark, so it is lightened toward white until readable.
    const accent = prop("--accent");
    expect(accent).toMatch(/^#[0-9a-f]{6}$/);
    expect(accent).not.toBe("#204080");
    expect(prop("--mint")).toBe(accent);
    expect(prop("--radius")).toBe("20px");
    expect(prop("--surface-tint")).toBe("20%");
    expect(prop("--artwork-opacity")).toBe("0.3");
    expect(prop("--artwork-blur")).toBe("40px");
    expect(prop("--glass-opacity")).toBe("60%");
    expect(prop("--glass-blur")).toBe("30px");
    expect(prop("--glass-saturation")).toBe("2");
    expect(prop("--surface-highlight")).toBe("0.2");
    expect(prop("--surface-shadow")).toBe("0.25");
    expect(prop("--artwork")).toMatch(/^url\(/);
  });

  test("with nothing stored the defaults apply", () => {
    mount();
    expect(classes()).toEqual(["app", "backdrop-glass", "density-comfortable", "material-solid", "surface-graphite"]);
    expect(prop("--radius")).toBe("12px");
    expect(prop("--surface-tint")).toBe("12%");
  });

  test("another window's change is applied again, and an invalid record is ignored", async () => {
    localStorage.setItem("qrv2.theme.v2", JSON.stringify({ ...RECORD, surface: "graphite", density: "lounge" }));
    mount();
    expect(classes()).toContain("density-lounge");
    act(() => otherWindowWrites("qrv2.theme.v3", JSON.stringify({ ...RECORD, backdrop: "solid", radius: 4 })));
    expect(classes()).toContain("backdrop-solid");
    expect(classes()).toContain("surface-midnight");
    expect(prop("--radius")).toBe("4px");
    // Out of range: the older version stays in force rather than the bad values.
    act(() => otherWindowWrites("qrv2.theme.v3", JSON.stringify({ ...RECORD, radius: 99, surface: "neon" })));
    expect(classes()).toContain("surface-graphite");
    expect(classes()).toContain("density-lounge");
    expect(prop("--radius")).toBe("20px");
    act(() => otherWindowWrites("qrv2.theme.v3", "{not json"));
    expect(classes()).toContain("density-lounge");
  });

  test("the record is read on a change only, not on every click in the window", async () => {
    localStorage.setItem("qrv2.theme.v3", JSON.stringify(RECORD));
    mount();
    const read = vi.spyOn(Storage.prototype, "getItem");
    act(() => {
      for (const name of ["click", "input", "change", "keyup"]) window.dispatchEvent(new Event(name));
    });
    await settle();
    expect(read.mock.calls.filter(([key]) => String(key).startsWith("qrv2.theme.v"))).toEqual([]);
  });

  test("an edit on the Appearance page in this window reaches the root", async () => {
    mount("modern", true);
    const section = [...view.host.querySelectorAll("button")].find((b) => b.textContent === "Color")!;
    act(() => section.click());
    const swatch = view.host.querySelector<HTMLButtonElement>("[aria-label='App accent #e5b1d4']")!;
    act(() => swatch.click());
    await settle();
    expect(prop("--accent")).toBe("#e5b1d4");
  });

  test("under a skin the finish's density dresses the root and the skin keeps its accent", async () => {
    localStorage.setItem("qrv2.theme.v3", JSON.stringify(RECORD));
    localStorage.setItem(`${FINISH_PREFIX}ascii`, JSON.stringify({ density: "cockpit" }));
    mount("ascii");
    expect(document.documentElement.getAttribute("data-skin")).toBe("ascii");
    expect(classes()).toContain("surface-graphite");
    expect(classes()).toContain("density-cockpit");
    expect(classes()).toContain("backdrop-glass");
    expect(prop("--accent")).toBe("");
    expect(prop("--radius")).toBe("");
  });
});

test("the glass backdrop wears the artwork blurred once, when it is made, and no filter then", () => {
  const soft = rootLook(DEFAULT_APPEARANCE, "modern", [], "art.png", "data:image/png;base64,AA");
  expect(soft.className.split(" ")).toContain("artwork-softened");
  expect((soft.style as Record<string, string>)["--artwork-soft"]).toBe('url("data:image/png;base64,AA")');
  const plain = rootLook(DEFAULT_APPEARANCE, "modern", [], "art.png");
  expect(plain.className.split(" ")).not.toContain("artwork-softened");
  expect(plain.style).not.toHaveProperty("--artwork-soft");
});
