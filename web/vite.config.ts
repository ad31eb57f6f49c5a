// Builds the three pages the program carries (panel, bar, notepad) into dist/. JSX goes through esbuild's
// automatic runtime with Preact. A build also gets a Content-Security-Policy meta tag, so the pages never run
// inline or remote script even when opened outside the program; the dev server goes without it (its hot
// reload needs a websocket). The policy is the one the program serves with every page
// (src/plataforma/ponte_das_paginas.hpp), carried here by the generated command module.
import { resolve } from "node:path";
import { defineConfig, type Plugin } from "vitest/config";
import { POLITICA_DE_CONTEUDO as politica } from "./src/comandos.gerado";

function politicaDeConteudo(): Plugin {
  return {
    name: "vozelo-politica-de-conteudo",
    apply: "build",
    transformIndexHtml: () => [
      { tag: "meta", attrs: { "http-equiv": "Content-Security-Policy", content: politica }, injectTo: "head-prepend" },
    ],
  };
}

export default defineConfig({
  base: "./",
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  plugins: [politicaDeConteudo()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    // Inline data addresses for small assets would need a looser policy; keep every asset a file.
    assetsInlineLimit: 0,
    rollupOptions: {
      input: {
        index: resolve(__dirname, "index.html"),
        barra: resolve(__dirname, "barra.html"),
        notepad: resolve(__dirname, "notepad.html"),
      },
    },
  },
  test: {
    // Components render into happy-dom; the browser smoke test has its own config (vitest.navegador.config.ts).
    environment: "happy-dom",
    include: ["src/**/*.test.{ts,tsx}"],
  },
});
