// Lint of the interface, its browser tests, its config files and the tools of
// ../tools (npm run lint runs it there with this file).
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist/**", "**/dist/**", "node_modules/**", "e2e/screenshots/**", "**/test-results/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      // A leading underscore marks a name kept only for its position.
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", destructuredArrayIgnorePattern: "^_" },
      ],
    },
  },
  // Imports run one way, surfaces -> pages -> common; tests may mount what is above them.
  {
    files: ["src/pages/**/*.{ts,tsx}"],
    ignores: ["**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": ["error", { patterns: [{ group: ["**/surfaces/**"], message: "Pages sit below the surfaces." }] }],
    },
  },
  {
    files: ["src/common/**/*.{ts,tsx}"],
    ignores: ["**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        { patterns: [{ group: ["**/surfaces/**", "**/pages/**"], message: "Common code sits below the pages and surfaces." }] },
      ],
    },
  },
  {
    files: ["**/*.{js,mjs}"],
    languageOptions: {
      globals: {
        console: "readonly", process: "readonly", Buffer: "readonly", URL: "readonly", setTimeout: "readonly",
        clearTimeout: "readonly", setInterval: "readonly", clearInterval: "readonly", window: "readonly",
        document: "readonly", performance: "readonly", fetch: "readonly", TextEncoder: "readonly",
        TextDecoder: "readonly", requestAnimationFrame: "readonly", localStorage: "readonly",
        // Functions handed to page.evaluate run in the page.
        getComputedStyle: "readonly", Image: "readonly", MutationObserver: "readonly",
      },
    },
  },
);
