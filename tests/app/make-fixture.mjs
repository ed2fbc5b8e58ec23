#!/usr/bin/env node
// Writes a small dist folder with the awkward cases of a real build: nested
// folders, an empty file, binary content, upper-case and unknown extensions,
// and enough files that the perfect hash must grow.
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";

const out = process.argv[2];
if (!out) {
  console.error("usage: make-fixture.mjs <folder>");
  process.exit(2);
}
rmSync(out, { recursive: true, force: true });
const put = (rel, content) => {
  mkdirSync(path.dirname(path.join(out, rel)), { recursive: true });
  writeFileSync(path.join(out, rel), content);
};
put("index.html", '<!doctype html><script type="module" src="/assets/index-a1b2c3d4.js"></script>');
put("assets/index-a1b2c3d4.js", "export const answer = 42;\n");
put("assets/lazy-a1b2c3d4.mjs", "export default 1;\n");
put("assets/index-a1b2c3d4.css", "body{margin:0}\n");
put("brand/mibbin.png", Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 7919) & 0xff)));
put("artwork/empty.svg", "");
put("data/Upper.JSON", "{}");
put("LICENSE", "no extension\n");
put("dir.v1/file", "a dot in the folder only\n");
put("fonts/a.woff2", Buffer.alloc(64, 1));
for (let i = 0; i < 300; i++) put(`many/m${i}.txt`, `file ${i}\n`.repeat(i % 7));
