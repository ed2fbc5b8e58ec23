// The build's check that every picture the interface names by a root path
// ships in the built folder, and is a picture: a missing one would be answered
// with the page itself and show as a broken image.
import { readFileSync } from "node:fs";
import path from "node:path";

const PICTURE = /["'`(]\/((?:[\w.-]+\/)*[\w.-]+\.(?:png|svg|jpe?g|gif|webp))(?=["'`)?#])/g;

/** Root paths of pictures named in a script, style sheet or page. */
export function pictureReferences(text) {
  return [...new Set([...text.matchAll(PICTURE)].map((m) => m[1]))].sort();
}

const ascii = (bytes, from, to) => String.fromCharCode(...bytes.subarray(from, to));
const utf8 = (bytes) => new TextDecoder().decode(bytes);

/** Whether the bytes are a picture of the kind the file name says. */
export function isPicture(name, bytes) {
  const ext = path.extname(name).toLowerCase();
  const starts = (sig) => bytes.length >= sig.length && sig.every((b, i) => bytes[i] === b);
  if (ext === ".png") return starts([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]) && ascii(bytes, 12, 16) === "IHDR";
  if (ext === ".jpg" || ext === ".jpeg") return starts([0xff, 0xd8, 0xff]);
  if (ext === ".gif") return ascii(bytes, 0, 4) === "GIF8";
  if (ext === ".webp") return ascii(bytes, 0, 4) === "RIFF" && ascii(bytes, 8, 12) === "WEBP";
  if (ext === ".svg") {
    const text = utf8(bytes).replace(/^\uFEFF/, "");
    const start = text.replace(/^\s*(<\?xml[^>]*\?>\s*)?(<!--[\s\S]*?-->\s*)*/, "");
    return /^<svg[\s>]/.test(start) && /<\/svg>\s*$/.test(text);
  }
  return false;
}

/**
 * Problems with the pictures that the shipped files refer to. `files` maps a
 * key ("assets/x.js", "brand/mibbin.png") to its bytes.
 */
export function pictureProblems(files) {
  const problems = [];
  const seen = new Set();
  for (const [key, bytes] of files) {
    if (!/\.(js|mjs|css|html)$/.test(key)) continue;
    for (const ref of pictureReferences(utf8(bytes))) {
      if (seen.has(ref)) continue;
      seen.add(ref);
      const target = files.get(ref);
      if (!target) problems.push(`/${ref} is referenced by ${key} but not shipped`);
      else if (!isPicture(ref, target)) problems.push(`/${ref} is referenced by ${key} but is not a picture`);
    }
  }
  return problems;
}

/** The same check over a built folder, given its file keys. */
export function folderProblems(dir, keys) {
  return pictureProblems(new Map(keys.map((key) => [key, readFileSync(path.join(dir, key))])));
}
