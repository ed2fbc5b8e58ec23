import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

// The toast window's test page; built into e2e-toast/dist.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "./",
  logLevel: "warn",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
  },
});
