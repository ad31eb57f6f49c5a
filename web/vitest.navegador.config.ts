// The browser smoke test (npm run test:navegador, the ctest web_navegador): Node drives Debian's Chromium
// over the built pages in web/dist.
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "node",
    include: ["navegador/**/*.test.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
