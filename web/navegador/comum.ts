// What the browser tests share: the built pages served on a free loopback port, the fake program side
// bundled for injection, and Debian's Chromium launched headless.
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, normalize, resolve } from "node:path";
import { chromium, type Browser } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, expect } from "vitest";
import { CONFIG_PADRAO } from "../src/config_padrao";
import type { Nota } from "../src/comandos.gerado";
import type { RespostasFalsas } from "../src/teste/ponte_falsa";

const web = resolve(__dirname, "..");
export const dist = join(web, "dist");
export const artefatos = process.env.VOZELO_ARTEFATOS ?? resolve(web, "..", "build", "artefatos");
const navegador = process.env.VOZELO_CHROMIUM ?? "/usr/bin/chromium";

const tipos: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

export function servir(): Promise<{ servidor: Server; endereco: string }> {
  const servidor = createServer((pedido, resposta) => {
    const caminho = normalize(decodeURIComponent(new URL(pedido.url ?? "/", "http://x").pathname));
    // Chromium asks every site for an icon by itself; the pages have none and the program never asks.
    if (caminho === "/favicon.ico") {
      resposta.writeHead(204).end();
      return;
    }
    const arquivo = join(dist, caminho);
    if (!arquivo.startsWith(dist + "/") || !existsSync(arquivo)) {
      resposta.writeHead(404).end();
      return;
    }
    resposta.writeHead(200, { "Content-Type": tipos[extname(arquivo)] ?? "application/octet-stream" });
    resposta.end(readFileSync(arquivo));
  });
  return new Promise((pronto) =>
    servidor.listen(0, "127.0.0.1", () =>
      pronto({ servidor, endereco: `http://127.0.0.1:${(servidor.address() as AddressInfo).port}` }),
    ),
  );
}

export async function ponteFalsaEmbrulhada(): Promise<string> {
  const saida = await build({
    configFile: false,
    logLevel: "silent",
    build: {
      write: false,
      minify: false,
      lib: { entry: join(__dirname, "injetar.ts"), formats: ["iife"], name: "vozeloPonteFalsa" },
    },
  });
  const resultado = Array.isArray(saida) ? saida[0]! : saida;
  if (!("output" in resultado)) throw new Error("o build da ponte falsa não deu código");
  return resultado.output[0].code;
}

export function abrirNavegador(): Promise<Browser> {
  return chromium.launch({
    executablePath: navegador,
    headless: true,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
}

// An init script, put after the fake bridge's, that answers the shell's own names ("plugin:…") from
// `window.__casca_roteiro` (envelopes {ok} or {erro}; a test may change it while the page runs) and records
// each in `window.__casca`; every other call goes on to the fake command table.
export function cascaFalsa(roteiro: Record<string, { ok: unknown } | { erro: string }>): string {
  return `(() => { window.__casca_roteiro = ${JSON.stringify(roteiro)}; window.__casca = [];
    const h = window.webkit.messageHandlers.vozelo; const original = h.postMessage.bind(h);
    h.postMessage = (m) => { const pedido = JSON.parse(m);
      if (!pedido.cmd.startsWith("plugin:")) return original(m);
      window.__casca.push({ nome: pedido.cmd, args: pedido.args ?? {} });
      const r = window.__casca_roteiro[pedido.cmd] ?? { erro: "Command " + pedido.cmd + " not found" };
      return Promise.resolve(JSON.stringify(r)); }; })();`;
}

export interface Ambiente {
  endereco: string;
  browser: Browser;
  injetar: string;
  artefatos: string;
}

// What a test file needs before its first test — the pages served, the fake bridge bundled, the browser
// open, its screenshot folder made — set up in its beforeAll and torn down in its afterAll.
export function ambienteDeTeste(pasta: string): Ambiente {
  const ambiente = { artefatos: join(artefatos, pasta) } as Ambiente;
  let servidor: Server | undefined;
  beforeAll(async () => {
    expect(existsSync(join(dist, "index.html")), "web/dist não existe: rode npm run build").toBe(true);
    mkdirSync(ambiente.artefatos, { recursive: true });
    let endereco: string;
    ({ servidor, endereco } = await servir());
    ambiente.endereco = endereco;
    ambiente.injetar = await ponteFalsaEmbrulhada();
    ambiente.browser = await abrirNavegador();
  });
  afterAll(async () => {
    await ambiente.browser?.close();
    await new Promise((fim) => (servidor ? servidor.close(fim) : fim(undefined)));
  });
  return ambiente;
}

// The fake program side of a signed-in user past every first-run step, with `notas` as the notes kept.
export const respostasComNotas = (notas: Nota[]): RespostasFalsas => ({
  front_montou: null, perfil_foto: null, listar_microfones: [], listar_ancoras: [], ler_dicionario: {} as never, ler_pacotes: [],
  ler_config: { ...CONFIG_PADRAO, onboarding_visto: true, nota_vista: "9.9.9", convite_feedback_visto: true, convite_instagram_visto: true,
    abas_vistas: ["ditado", "rascunho", "dicionario", "estilos", "atalhos", "insights", "perfil"], instalacao: "id-1" } as never,
  ler_estilos: [], apps_dos_modos: {}, ler_atalhos: [], listar_notas: notas as never, ler_historico: [], ler_estatisticas: null as never,
  conta_estado: { entrou: true, email: "ana@exemplo.com.br", confirmar: false, cota: null } as never,
  salvar_config: null, salvar_notas: null, medir: null, copiar: null, abrir_url: null,
});
