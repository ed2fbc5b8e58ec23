import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

// The test page of the controller's browser tests; built into e2e-common/dist.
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
