// The notepad in Chromium with the fake bridge: list, edit, the save 600 ms later, delete in two clicks, and
// screenshots in both themes (build/artefatos/notepad/).
import { existsSync, mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { chromium, type Browser, type Page } from "playwright-core";
import { build } from "vite";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { readFileSync } from "node:fs";
import { normalize } from "node:path";

const web = resolve(__dirname, "..");
const dist = join(web, "dist");
const artefatos = join(process.env.VOZELO_ARTEFATOS ?? resolve(web, "..", "build", "artefatos"), "notepad");

let servidor: Server;
let endereco: string;
let browser: Browser;
let injetar: string;

const notas = [
  { id: "a", titulo: "Roteiro do vídeo", corpo: "<h2>Abertura</h2><p>Oi, pessoal! Hoje vamos falar de <b>ditado</b> e <a href=\"https://exemplo.com\">links</a>.</p><ul><li>Primeiro ponto</li><li>Segundo ponto</li></ul><blockquote>Uma citação curta.</blockquote><img src=x onerror=\"window.__xss=1\">", fixada: true, criada_em: "2025-01-01T10:00:00.000Z", atualizada_em: "2025-01-02T10:00:00.000Z" },
  { id: "b", titulo: "", corpo: "<p>Lista de compras: pão, leite</p>", fixada: false, criada_em: "2025-01-01T10:00:00.000Z", atualizada_em: "2025-01-03T10:00:00.000Z" },
];

beforeAll(async () => {
  expect(existsSync(join(dist, "notepad.html")), "web/dist não existe: rode npm run build").toBe(true);
  mkdirSync(artefatos, { recursive: true });
  servidor = createServer((pedido, resposta) => {
    const caminho = new URL(pedido.url ?? "/", "http://x").pathname;
    // Chromium asks for a favicon on its own; the pages have none.
    if (caminho === "/favicon.ico") return void resposta.writeHead(204).end();
    const arquivo = join(dist, normalize(caminho));
    if (!arquivo.startsWith(dist + "/") || !existsSync(arquivo)) return void resposta.writeHead(404).end();
    const tipo = arquivo.endsWith(".html") ? "text/html" : arquivo.endsWith(".js") ? "text/javascript" : arquivo.endsWith(".css") ? "text/css" : "application/octet-stream";
    resposta.writeHead(200, { "Content-Type": `${tipo}; charset=utf-8` }).end(readFileSync(arquivo));
  });
  await new Promise<void>((pronto) => servidor.listen(0, "127.0.0.1", () => pronto()));
  endereco = `http://127.0.0.1:${(servidor.address() as AddressInfo).port}`;
  const saida = await build({ configFile: false, logLevel: "silent", build: { write: false, minify: false, lib: { entry: join(__dirname, "injetar.ts"), formats: ["iife"], name: "vozeloPonteFalsa" } } });
  injetar = (Array.isArray(saida) ? saida[0]! : (saida as { output: { code: string }[] })).output[0]!.code;
  browser = await chromium.launch({ executablePath: process.env.VOZELO_CHROMIUM ?? "/usr/bin/chromium", headless: true, args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"] });
});

afterAll(async () => {
  await browser?.close();
  await new Promise((fim) => servidor?.close(fim));
});

type Janela = { __ponte_falsa: { chamadas: { nome: string; args: Record<string, unknown> }[] }; __xss?: number };
const salvas = (p: Page) => p.evaluate(() => (window as unknown as Janela).__ponte_falsa.chamadas.filter((c) => c.nome === "salvar_notas").map((c) => c.args.lista as { id: string; corpo: string }[]));

describe.each(["escuro", "claro"])("notepad (%s)", (tema) => {
  it("lists, edits, saves after 600 ms and deletes in two clicks", async () => {
    const contexto = await browser.newContext({ viewport: { width: 400, height: 520 } });
    const p = await contexto.newPage();
    const erros: string[] = [];
    // Chromium reports the fixture's inline handler as refused by the page's policy the moment an inert
    // document (the sanitiser's parser) reads the attribute; nothing runs (checked through __xss below), so
    // that one report is the policy doing its job, not a page error.
    const recusaDaPolitica = /^Executing inline event handler violates the following Content Security Policy directive/;
    p.on("console", (m) => m.type() === "error" && !recusaDaPolitica.test(m.text()) && erros.push(m.text()));
    p.on("pageerror", (e) => erros.push(e.message));
    const respostas = { listar_notas: notas, ler_config: { tema }, salvar_notas: null, abrir_url: null };
    await p.addInitScript({ content: `window.__respostas_falsas = ${JSON.stringify(respostas)};\n${injetar}` });
    await p.goto(`${endereco}/notepad.html`);
    await p.waitForSelector(".editavel h2");
    expect(await p.locator(".troca-titulo").textContent()).toBe("Roteiro do vídeo");
    expect(await p.evaluate(() => (window as unknown as Janela).__xss)).toBeUndefined();
    expect(await p.locator(".editavel img").count()).toBe(0);
    await p.screenshot({ path: join(artefatos, `notepad-${tema}.png`) });

    await p.locator(".editavel p").first().click();
    await p.keyboard.press("End");
    await p.keyboard.type(" Fim.");
    expect(await salvas(p)).toHaveLength(0);
    await p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "salvar_notas"), null, { timeout: 3000 });
    expect((await salvas(p))[0]!.find((n) => n.id === "a")!.corpo).toContain("Fim.");

    await p.locator(".troca-botao").click();
    await p.screenshot({ path: join(artefatos, `notepad-troca-${tema}.png`) });
    const apagarB = p.locator(".troca-item").nth(1).locator(".apagar");
    await apagarB.click();
    expect(await apagarB.textContent()).toBe("Apagar?");
    await apagarB.click();
    const ultima = (await salvas(p)).at(-1)!;
    expect(ultima.map((n) => n.id)).toEqual(["a"]);
    await p.waitForSelector(".troca", { state: "detached" });
    await p.screenshot({ path: join(artefatos, `notepad-uma-nota-${tema}.png`) });
    expect(erros).toEqual([]);
    await contexto.close();
  });
});
