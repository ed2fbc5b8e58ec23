// Serves the built interface the way the shell does: files of the table by
// exact path, anything else answered with the page, and the security policy
// (with a script hash for every module) on every HTML page.
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import path from "node:path";
import { contentType, hashSource, scan } from "../../tools/asset-table/generate.mjs";

export const BASE_POLICY =
  "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; " +
  "connect-src 'self' ipc: http://ipc.localhost";

export function policyFor(dist) {
  const hashes = scan(dist)
    .filter((f) => f.script)
    .map((f) => hashSource(f.bytes));
  return `${BASE_POLICY}; script-src 'self' ${hashes.join(" ")}`;
}

export async function serve(dist) {
  const files = new Map(scan(dist).map((f) => [f.key, f]));
  const policy = policyFor(dist);
  const page = files.get("index.html");
  if (!page) throw new Error(`no index.html in ${dist}`);
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://local");
    const key = decodeURIComponent(url.pathname).replace(/^\/+/, "");
    const file = files.get(key) ?? page;
    const headers = { "Content-Type": contentType(file.key), "Cache-Control": "no-store" };
    if (file.mime === "text/html") headers["Content-Security-Policy"] = policy;
    res.writeHead(200, headers);
    res.end(file.bytes);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(undefined)));
  const { port } = /** @type {import("node:net").AddressInfo} */ (server.address());
  return { port, policy, close: () => new Promise((resolve) => server.close(resolve)) };
}

export const readDistFile = (dist, key) => readFileSync(path.join(dist, key));
