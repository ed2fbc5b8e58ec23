// What the browser test runners share: a static server over a built folder,
// the system's Chromium, and a small sequential test loop.
import { execFileSync } from "node:child_process";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import path from "node:path";
import { contentType } from "../../tools/asset-table/generate.mjs";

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

/** Builds a look page folder of the common library's sources into its dist. */
export async function buildLookPage(root) {
  const { build } = await import("vite");
  await build({
    configFile: false, root, base: "./", logLevel: "warn", esbuild: { jsx: "automatic" },
    build: { outDir: "dist", emptyOutDir: true, target: "es2022" },
  });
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

export function assertEqual(actual, expected, message) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${message}\n  expected ${e}\n  actual   ${a}`);
}

/** Runs `tests` ({name, fn}) one after another with `args`; prints one line each and the tally. */
export async function runTests(tests, args) {
  let passed = 0;
  let failed = 0;
  for (const { name, fn } of tests) {
    try {
      await fn(args);
      passed += 1;
      console.log(`ok   ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`FAIL ${name}\n     ${String(error?.stack ?? error).split("\n").join("\n     ")}`);
    }
  }
  return { passed, failed };
}
