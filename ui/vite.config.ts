/// <reference types="vitest/config" />
import { fileURLToPath } from "node:url";
import path from "node:path";
import { defineConfig, type Plugin } from "vite";
import { listFiles } from "../tools/asset-table/generate.mjs";
import { folderProblems } from "../tools/pictures/check.mjs";
import { drawPictures } from "../tools/pictures/draw.mjs";

// Vite wraps every lazy import() in its own preload helper. We serve our own
// chunk loader under the helper's module id, so the lazy loads of the whole
// interface go through one loader whose behaviour we test (retry of a failed
// style sheet included).
const helperId = "\0vite/preload-helper.js";
const loader = fileURLToPath(new URL("./src/shell/loader.ts", import.meta.url));

function chunkLoader(): Plugin {
  let served = false;
  return {
    name: "plinkard:chunk-loader",
    enforce: "pre",
    buildStart() {
      served = false;
    },
    resolveId(id) {
      return id === helperId ? helperId : null;
    },
    load(id) {
      if (id !== helperId) return null;
      served = true;
      // The thunk form is what the build makes of `import(x).then((m) => m.y)`.
      return [
        `import { loadChunk } from ${JSON.stringify(loader)};`,
        `export const __vitePreload = loadChunk;`,
        `export const __vitePreloadThunk = (factory, deps) => loadChunk(factory, deps).then((thunk) => thunk?.());`,
      ].join("\n");
    },
    // Should the build ever stop asking for its helper by this id, lazy loads
    // would silently bypass our loader: refuse to ship that.
    generateBundle(_options, bundle) {
      const lazy = Object.values(bundle).some((c) => c.type === "chunk" && c.dynamicImports.length > 0);
      if (lazy && !served) this.error("lazy imports are not going through src/shell/loader.ts");
    },
  };
}

// The PNG pictures are drawn by our own script at build time (SVG ones live in
// public/), and the build fails if the interface names a picture that does not
// ship or is not a picture: the shell would answer it with the page.
function pictures(): Plugin {
  let outDir = "dist";
  let drawn: Record<string, Uint8Array> | null = null;
  return {
    name: "plinkard:pictures",
    configResolved(config) {
      outDir = path.resolve(config.root, config.build.outDir);
    },
    generateBundle() {
      drawn ??= drawPictures();
      for (const [fileName, source] of Object.entries(drawn)) this.emitFile({ type: "asset", fileName, source });
    },
    writeBundle() {
      const problems = folderProblems(outDir, listFiles(outDir));
      if (problems.length) this.error(`pictures:\n  ${problems.join("\n  ")}`);
    },
  };
}

// One page serves every window; the window is chosen by the "surface" query.
export default defineConfig({
  base: "/",
  plugins: [chunkLoader(), pictures()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
        codeSplitting: {
          groups: [{ name: "react", test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/ }],
        },
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    // Whole-surface renders take seconds on a loaded machine; a budget is not a check.
    testTimeout: 30000,
  },
});
