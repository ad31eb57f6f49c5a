// Browser smoke test: each packed page (web/dist, as the build made it) is served from a local server on a
// free port and opened in Debian's Chromium, with the fake program side of the bridge put in first. Every
// page must render, without a console error, a page error or a refused request (a policy violation shows as
// a console error), and its screenshot goes to build/artefatos/.
import { mkdirSync, existsSync, readFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, normalize, resolve } from "node:path";
import { chromium, type Browser } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ChamadaFeita } from "../src/teste/ponte_falsa";

const web = resolve(__dirname, "..");
const dist = join(web, "dist");
const artefatos = process.env.VOZELO_ARTEFATOS ?? resolve(web, "..", "build", "artefatos");
const navegador = process.env.VOZELO_CHROMIUM ?? "/usr/bin/chromium";

const tipos: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

function servir(): Promise<{ servidor: Server; endereco: string }> {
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

async function ponteFalsaEmbrulhada(): Promise<string> {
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

const paginas = [
  { arquivo: "index.html", largura: 1100, altura: 720, pronta: "#raiz .painel .conteudo h1" },
  { arquivo: "barra.html", largura: 360, altura: 96, pronta: "#raiz .barra" },
  { arquivo: "notepad.html", largura: 480, altura: 600, pronta: "#raiz .notepad" },
];

let servidor: Server;
let endereco: string;
let browser: Browser;
let injetar: string;

beforeAll(async () => {
  expect(existsSync(join(dist, "index.html")), "web/dist não existe: rode npm run build").toBe(true);
  mkdirSync(artefatos, { recursive: true });
  ({ servidor, endereco } = await servir());
  injetar = await ponteFalsaEmbrulhada();
  browser = await chromium.launch({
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
});

afterAll(async () => {
  await browser?.close();
  await new Promise((fim) => servidor?.close(fim));
});

describe.each(paginas)("$arquivo", ({ arquivo, largura, altura, pronta }) => {
  it("renders with the fake bridge, without errors, and leaves a screenshot", async () => {
    const contexto = await browser.newContext({ viewport: { width: largura, height: altura } });
    const pagina = await contexto.newPage();
    const erros: string[] = [];
    pagina.on("console", (m) => {
      if (m.type() === "error") erros.push(`console: ${m.text()}`);
    });
    pagina.on("pageerror", (e) => erros.push(`página: ${e.message}`));
    pagina.on("requestfailed", (r) => erros.push(`pedido: ${r.url()} ${r.failure()?.errorText ?? ""}`));
    pagina.on("response", (r) => {
      if (r.status() >= 400) erros.push(`resposta: ${r.status()} ${r.url()}`);
    });
    await pagina.addInitScript({
      content: `window.__respostas_falsas = ${JSON.stringify({ front_montou: null })};\n${injetar}`,
    });

    await pagina.goto(`${endereco}/${arquivo}`);
    await pagina.waitForSelector(pronta, { state: "attached" });
    // An event the page does not listen to reaches it harmlessly, through the page's own bridge.
    await pagina.evaluate(() => (window as unknown as { __ponte_falsa: { emitir(e: string, d: unknown): void } })
      .__ponte_falsa.emitir("vozelo:nivel", 0.5));
    const chamadas = await pagina.evaluate(
      () => (window as unknown as { __ponte_falsa: { chamadas: ChamadaFeita[] } }).__ponte_falsa.chamadas,
    );
    if (arquivo === "index.html") {
      await pagina.waitForFunction(() =>
        (window as unknown as { __ponte_falsa: { chamadas: ChamadaFeita[] } }).__ponte_falsa.chamadas.some(
          (c) => c.nome === "front_montou",
        ),
      );
      expect(await pagina.locator(".conteudo h1").textContent()).toBe("Ditado");
    } else if (arquivo === "notepad.html") {
      expect(chamadas.map((c) => c.nome).sort()).toEqual(["ler_config", "listar_notas"]);
    } else {
      expect(chamadas).toEqual([]);
    }
    await pagina.screenshot({ path: join(artefatos, `pagina-${arquivo.replace(".html", "")}.png`) });
    expect(erros).toEqual([]);
    await contexto.close();
  });
});
