#!/usr/bin/env node
// Ruff (its WebAssembly build, from the interface's locked packages) over the
// project's Python: the stand-in service, its tests and the Python of bench/
// and tests/. Prints one line per finding and exits 1 when there is any.
// Usage: node tools/lint/ruff.mjs [--format-check]
import { readdirSync, readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const require = createRequire(path.join(root, "ui", "package.json"));
const { Workspace, PositionEncoding } = require("@astral-sh/ruff-wasm-nodejs");

const SETTINGS = {
  "line-length": 120,
  lint: { select: ["E", "F", "W", "B"], ignore: ["E501"] },
  format: { "quote-style": "double" },
};

function pythonFiles(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    if (name === "__pycache__" || name === "node_modules" || name.startsWith(".")) continue;
    const full = path.join(dir, name);
    if (statSync(full).isDirectory()) out.push(...pythonFiles(full));
    else if (name.endsWith(".py")) out.push(full);
  }
  return out;
}

const formatCheck = process.argv.includes("--format-check");
const workspace = new Workspace(SETTINGS, PositionEncoding.Utf16);
let findings = 0;
const files = ["standin", "bench", "tests"].flatMap((d) => pythonFiles(path.join(root, d))).sort();
for (const file of files) {
  const source = readFileSync(file, "utf8");
  const rel = path.relative(root, file);
  for (const d of workspace.check(source)) {
    findings++;
    console.log(`${rel}:${d.start_location.row}:${d.start_location.column}: ${d.code ?? "syntax"} ${d.message}`);
  }
  if (formatCheck && workspace.format(source) !== source) {
    findings++;
    console.log(`${rel}: not formatted (ruff format)`);
  }
}
console.log(`ruff: ${files.length} files, ${findings} findings`);
process.exit(findings ? 1 : 0);
