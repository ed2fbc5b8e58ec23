import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

// The edition art look page, built on its own from the common library's sources.
const here = fileURLToPath(new URL(".", import.meta.url));

export default defineConfig({
  root: here,
  base: "./",
  logLevel: "warn",
  esbuild: { jsx: "automatic" },
  build: { outDir: "dist", emptyOutDir: true, target: "es2022" },
});
