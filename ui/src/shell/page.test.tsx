import { afterEach, expect, test, vi } from "vitest";
import { surfaceOf } from "./page";
import { installPreloadFallback } from "./preloadFallback";

test.each([
  ["?surface=toast", "toast"],
  ["?surface=tray", "tray"],
  ["?surface=mini&miniGeneration=3", "mini"],
  ["", "main"],
  ["?surface=", "main"],
  ["?surface=Toast", "main"],
  ["?workspace=settings", "main"],
])("%s shows the %s surface", (search, surface) => {
  expect(surfaceOf(search)).toBe(surface);
});

afterEach(() => {
  document.head.innerHTML = "";
  vi.restoreAllMocks();
});

test("without modulepreload support every preload link is fetched once, later ones too", async () => {
  vi.spyOn(DOMTokenList.prototype, "supports").mockReturnValue(false);
  const link = (href: string, crossOrigin: string | null) => {
    const el = document.createElement("link");
    el.rel = "modulepreload";
    el.href = href;
    if (crossOrigin !== null) el.crossOrigin = crossOrigin;
    document.head.append(el);
    return el;
  };
  link("/assets/react-a.js", "");
  const fetcher = vi.fn((_url: string, _init: RequestInit) => Promise.resolve());
  expect(installPreloadFallback(document, fetcher)).toBe(true);
  link("/assets/Tray-b.js", "use-credentials");
  link("/assets/Mini-c.js", "anonymous");
  const sheet = document.createElement("link");
  sheet.rel = "stylesheet";
  sheet.href = "/assets/Tray-b.css";
  document.head.append(sheet);
  await Promise.resolve();
  expect(fetcher.mock.calls.map(([url, init]) => [new URL(url).pathname, init.credentials])).toEqual([
    ["/assets/react-a.js", "same-origin"],
    ["/assets/Tray-b.js", "include"],
    ["/assets/Mini-c.js", "omit"],
  ]);
});

test("with modulepreload support nothing is installed", () => {
  vi.spyOn(DOMTokenList.prototype, "supports").mockReturnValue(true);
  const fetcher = vi.fn();
  expect(installPreloadFallback(document, fetcher)).toBe(false);
});
