// The browser suites' fixtures: the folder a suite serves, one server per
// worker, the page errors a test collects, and where screenshots go.
import { existsSync, mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { test as base, type Page } from "@playwright/test";
import { serve } from "../e2e/serve.mjs";
import { originOf, serveFolder } from "./harness.mjs";

export { expect } from "@playwright/test";

/** The ui folder, for the paths of built pages and screenshots. */
export const UI = path.join(path.dirname(fileURLToPath(import.meta.url)), "..");

export interface Served {
  /** The origin of the worker's server, e.g. http://127.0.0.1:41234. */
  origin: string;
}

/**
 * The test function of a suite served from `root` (relative to ui/): as the
 * shell serves the built interface (asset table and security policy), or as a
 * plain folder.
 */
export function servedFrom(root: string, how: "app" | "folder" = "folder") {
  const dir = path.resolve(UI, root);
  return base.extend<object, Served>({
    origin: [
      // eslint-disable-next-line no-empty-pattern -- a fixture names what it needs by destructuring
      async ({}, use) => {
        if (!existsSync(path.join(dir, "index.html"))) throw new Error(`no built page in ${dir} (build it first)`);
        if (how === "app") {
          const server = await serve(dir);
          await use(`http://127.0.0.1:${server.port}`);
          await server.close();
        } else {
          const server = await serveFolder(dir);
          await use(originOf(server));
          server.close();
        }
      },
      { scope: "worker" },
    ],
  });
}

/** The uncaught errors of `page` from now on. */
export function pageErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  return errors;
}

/** A function naming a screenshot file under `folder` (relative to ui/); folders are made on demand. */
export function screenshots(folder: string): (name: string) => string {
  const root = path.resolve(UI, folder);
  return (name) => {
    const file = path.join(root, name);
    mkdirSync(path.dirname(file), { recursive: true });
    return file;
  };
}

/** Pictures a suite takes only when asked (PLINKARD_SHOTS=1), for looking over by eye. */
export const wantShots = process.env.PLINKARD_SHOTS === "1";

/**
 * The canvases matching `selector` that are empty or one flat colour (each
 * named by its label or classes): a canvas that was meant to draw did not.
 */
export function flatCanvases(page: Page, selector = "canvas"): Promise<string[]> {
  return page.locator(selector).evaluateAll((canvases) => canvases.flatMap((el) => {
    const canvas = el as HTMLCanvasElement;
    const name = canvas.getAttribute("aria-label")?.split(",")[0] || `canvas.${[...canvas.classList].join(".")}`;
    if (!canvas.width || !canvas.height) return [`${name} has no pixels`];
    // Copied small through a 2D canvas, so that any kind of context can be read.
    const w = Math.min(canvas.width, 256);
    const h = Math.min(canvas.height, 256);
    const copy = document.createElement("canvas");
    copy.width = w;
    copy.height = h;
    const ctx = copy.getContext("2d")!;
    ctx.drawImage(canvas, 0, 0, w, h);
    const px = new Uint32Array(ctx.getImageData(0, 0, w, h).data.buffer);
    return px.every((p) => p === px[0]) ? [`${name} is flat`] : [];
  }));
}
