import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { LOAD_ERROR_EVENT, loadChunk, resetRequested } from "./loader";

const links = () => Array.from(document.head.querySelectorAll("link"));
const sheet = (path: string) => links().find((l) => l.getAttribute("href")?.endsWith(path) && l.rel === "stylesheet");
const settle = async (path: string, type: "load" | "error") => {
  await Promise.resolve();
  sheet(path)!.dispatchEvent(new Event(type));
};

beforeEach(() => {
  document.head.innerHTML = "";
  resetRequested();
});
afterEach(() => vi.restoreAllMocks());

test("puts each needed file in the head once, waits for style sheets, then imports", async () => {
  const importer = vi.fn(async () => ({ View: 1 }));
  const loading = loadChunk(importer, ["assets/Toast-a.js", "assets/react-b.js", "assets/Toast-c.css"]);
  expect(links().map((l) => [l.rel, new URL(l.href).pathname, l.crossOrigin])).toEqual([
    ["modulepreload", "/assets/Toast-a.js", ""],
    ["modulepreload", "/assets/react-b.js", ""],
    ["stylesheet", "/assets/Toast-c.css", ""],
  ]);
  expect(links()[0].as).toBe("script");
  await Promise.resolve();
  expect(importer).not.toHaveBeenCalled(); // the sheet has not loaded yet
  await settle("/assets/Toast-c.css", "load");
  await expect(loading).resolves.toEqual({ View: 1 });

  // A second chunk sharing the runtime does not request it again.
  await loadChunk(async () => 2, ["assets/react-b.js", "assets/Tray-d.js"]);
  expect(links().map((l) => new URL(l.href).pathname)).toEqual([
    "/assets/Toast-a.js",
    "/assets/react-b.js",
    "/assets/Toast-c.css",
    "/assets/Tray-d.js",
  ]);
});

test("a chunk that needs a style sheet still loading waits for it too", async () => {
  const first = vi.fn(async () => "first");
  const second = vi.fn(async () => "second");
  const a = loadChunk(first, ["assets/A-1.js", "assets/shared-2.css"]);
  const b = loadChunk(second, ["assets/B-3.js", "assets/shared-2.css"]);
  await Promise.resolve();
  await Promise.resolve();
  expect(second).not.toHaveBeenCalled();
  expect(links().filter((l) => l.rel === "stylesheet")).toHaveLength(1);
  await settle("/assets/shared-2.css", "load");
  await expect(Promise.all([a, b])).resolves.toEqual(["first", "second"]);
});

test("a file the page already links is not linked again", async () => {
  const existing = document.createElement("link");
  existing.rel = "modulepreload";
  existing.href = "/assets/react-b.js";
  document.head.append(existing);
  await loadChunk(async () => 1, ["assets/react-b.js", "assets/X-e.js"]);
  expect(links()).toHaveLength(2);
});

test("links carry the page's CSP nonce", async () => {
  const meta = document.createElement("meta");
  meta.setAttribute("property", "csp-nonce");
  meta.setAttribute("nonce", "n0nce");
  document.head.append(meta);
  await loadChunk(async () => 1, ["assets/A-1.js", "assets/B-2.js"]);
  expect(links().map((l) => l.getAttribute("nonce"))).toEqual(["n0nce", "n0nce"]);
});

test("a failed style sheet fails the load, is announced, and is fetched again on retry", async () => {
  const announced = vi.fn();
  window.addEventListener(LOAD_ERROR_EVENT, announced);
  const importer = vi.fn(async () => "chunk");
  const deps = ["assets/Mini-a.js", "assets/Mini-b.css"];

  const first = loadChunk(importer, deps);
  await settle("/assets/Mini-b.css", "error");
  await expect(first).rejects.toThrow("Unable to preload CSS for /assets/Mini-b.css");
  expect(importer).not.toHaveBeenCalled();
  expect(announced).toHaveBeenCalledTimes(1);
  expect(sheet("/assets/Mini-b.css")).toBeUndefined(); // the failed link is gone

  const second = loadChunk(importer, deps);
  expect(sheet("/assets/Mini-b.css")).toBeDefined(); // requested anew
  await settle("/assets/Mini-b.css", "load");
  await expect(second).resolves.toBe("chunk");
  window.removeEventListener(LOAD_ERROR_EVENT, announced);
});

test("a listener that cancels the announcement lets the chunk load", async () => {
  const cancel = (e: Event) => e.preventDefault();
  window.addEventListener(LOAD_ERROR_EVENT, cancel);
  const loading = loadChunk(async () => "chunk", ["assets/A-1.js", "assets/A-2.css"]);
  await settle("/assets/A-2.css", "error");
  await expect(loading).resolves.toBe("chunk");
  window.removeEventListener(LOAD_ERROR_EVENT, cancel);
});

test("a failing import is announced and fails the load", async () => {
  const announced = vi.fn((e: Event) => (e as Event & { payload?: unknown }).payload);
  window.addEventListener(LOAD_ERROR_EVENT, announced);
  const failure = new TypeError("Failed to fetch dynamically imported module");
  await expect(loadChunk(() => Promise.reject(failure), [])).rejects.toBe(failure);
  expect(announced.mock.results[0].value).toBe(failure);
  window.removeEventListener(LOAD_ERROR_EVENT, announced);
});
