// What the browser suites and the look tools share: a static server over a
// built folder, look page builds, and the system's Chromium.
import { execFileSync } from "node:child_process";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { createServer } from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { contentType } from "../../tools/asset-table/generate.mjs";
import { drawPictures } from "../../tools/pictures/draw.mjs";

/**
 * Serves `root` on 127.0.0.1 (a free port). Nothing outside `root` is ever read;
 * a path without a file extension answers the page, as the app's origin does.
 */
export function serveFolder(root) {
  const server = createServer(async (req, res) => {
    const url = new URL(req.url ?? "/", "http://local");
    const relative = path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, "");
    let file = path.join(root, relative);
    if (!file.startsWith(root + path.sep) || !path.extname(file)) file = path.join(root, "index.html");
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": contentType(file), "Cache-Control": "no-store" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The interface's own pictures (/artwork/..., /rolling-green.svg): a look page
// without them draws every cover blank.
const PUBLIC = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "public");

/** Builds a test page folder (its index.html and what it imports) into its dist. */
export async function buildLookPage(root) {
  const { build } = await import("vite");
  await build({
    configFile: false, root, base: "./", logLevel: "warn", publicDir: PUBLIC,
    build: { outDir: "dist", emptyOutDir: true, target: "es2022" },
  });
}

/** Builds a look page with the pictures the interface's build draws (the lagoon's fish, the drop shadows); the
 * meter page is also what the meter benchmark serves to WebKitGTK. */
export async function buildPicturedPage(root = path.join(path.dirname(fileURLToPath(import.meta.url)), "meters")) {
  await buildLookPage(root);
  for (const [name, bytes] of Object.entries(drawPictures())) {
    const file = path.join(root, "dist", name);
    await mkdir(path.dirname(file), { recursive: true });
    await writeFile(file, bytes);
  }
}

export const originOf = (server) => `http://127.0.0.1:${server.address().port}`;

/** CHROMIUM when set, else the first Chromium on the usual paths. */
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const candidate of ["/usr/bin/chromium", "/usr/bin/chromium-browser"]) {
    try {
      execFileSync(candidate, ["--version"], { stdio: "ignore" });
      return candidate;
    } catch {
      // try the next one
    }
  }
  throw new Error("chromium not found");
}
