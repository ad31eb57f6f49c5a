// The administrator's tab in Chromium with the fake bridge: the sample dashboard's ladder, funnel, day and
// device figures; the active window's button makes no call; a superseded reply is dropped; a failure
// replaces the tab; every row text stays text. Screenshots in both themes go to build/artefatos/admin/.
import { mkdirSync, readFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { join, resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { POLITICA_DE_CONTEUDO } from "../src/comandos.gerado";
import { abrirNavegador, artefatos as artefatosGerais, ponteFalsaEmbrulhada } from "./comum";

const artefatos = join(artefatosGerais, "admin");
const amostra = JSON.parse(readFileSync(resolve(__dirname, "..", "..", "tests", "dados", "painel_admin.json"), "utf8"));

let servidor: Server;
let endereco: string;
let browser: Browser;
let injetar: string;

// The tab's page, bundled as a release build would bundle it (no sample inside), served from memory.
async function embrulharPagina(): Promise<Record<string, { tipo: string; corpo: string }>> {
  const saida = await build({
    configFile: false,
    logLevel: "silent",
    esbuild: { jsx: "automatic", jsxImportSource: "preact" },
    build: {
      write: false,
      minify: false,
      assetsInlineLimit: 0,
      lib: { entry: join(__dirname, "admin_pagina.tsx"), formats: ["iife"], name: "vozeloAdmin", fileName: () => "admin.js" },
    },
  });
  const resultado = Array.isArray(saida) ? saida[0]! : saida;
  if (!("output" in resultado)) throw new Error("o build da página do admin não deu código");
  const js = resultado.output.find((o) => o.type === "chunk")!;
  const css = resultado.output.filter((o) => o.type === "asset" && o.fileName.endsWith(".css"));
  const html = `<!doctype html><html lang="pt-BR"><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="${POLITICA_DE_CONTEUDO}">
<title>Vozelo</title><link rel="stylesheet" href="/admin.css"></head>
<body><div id="raiz"></div><script src="/admin.js"></script></body></html>`;
  return {
    "/admin.html": { tipo: "text/html", corpo: html },
    "/admin.js": { tipo: "text/javascript", corpo: js.type === "chunk" ? js.code : "" },
    "/admin.css": { tipo: "text/css", corpo: css.map((c) => (c.type === "asset" ? String(c.source) : "")).join("\n") },
  };
}

beforeAll(async () => {
  mkdirSync(artefatos, { recursive: true });
  const arquivos = await embrulharPagina();
  servidor = createServer((pedido, resposta) => {
    const arquivo = arquivos[new URL(pedido.url ?? "/", "http://x").pathname];
    if (!arquivo) return void resposta.writeHead(pedido.url === "/favicon.ico" ? 204 : 404).end();
    resposta.writeHead(200, { "Content-Type": `${arquivo.tipo}; charset=utf-8` }).end(arquivo.corpo);
  });
  await new Promise<void>((pronto) => servidor.listen(0, "127.0.0.1", () => pronto()));
  endereco = `http://127.0.0.1:${(servidor.address() as AddressInfo).port}`;
  injetar = await ponteFalsaEmbrulhada();
  browser = await abrirNavegador();
});

afterAll(async () => {
  await browser?.close();
  await new Promise((fim) => servidor?.close(fim));
});

interface Janela {
  __ponte_falsa: {
    chamadas: { nome: string; args: Record<string, unknown> }[];
    responder(nome: string, r: unknown): void;
    recusar(nome: string, texto: string): void;
  };
  __pendentes: { args: Record<string, unknown>; responder: (v: unknown) => void }[];
  __xss?: number;
}

// A page of the tab with the fake program side answering `admin_painel` as `respostas` says. Any console
// error, page error or markup that ran fails the test at its end through `erros`.
async function abrir(tema: string, respostas: Record<string, unknown>, altura = 900, depois = "") {
  const contexto = await browser.newContext({ viewport: { width: 1180, height: altura } });
  const p = await contexto.newPage();
  const erros: string[] = [];
  p.on("console", (m) => m.type() === "error" && erros.push(m.text()));
  p.on("pageerror", (e) => erros.push(e.message));
  await p.addInitScript({
    content: `window.alert = () => { window.__xss = 1; };\nwindow.__respostas_falsas = ${JSON.stringify(respostas)};\n${injetar}\n${depois}`,
  });
  await p.goto(`${endereco}/admin.html${tema === "claro" ? "?tema=claro" : ""}`);
  return { p, erros, fechar: () => contexto.close() };
}

const chamadasDoPainel = (p: Page) =>
  p.evaluate(() => (window as unknown as Janela).__ponte_falsa.chamadas.filter((c) => c.nome === "admin_painel").map((c) => c.args));
const textos = (p: Page, seletor: string) => p.locator(seletor).allTextContents();
// Lets every answer already given travel through the bridge and the tab draw it (no waiting on a clock).
const assentar = (p: Page) =>
  p.evaluate(async () => {
    for (let i = 0; i < 3; i++) {
      await new Promise((pronto) => setTimeout(pronto, 0));
      await new Promise((pronto) => requestAnimationFrame(() => pronto(null)));
    }
  });

describe.each(["escuro", "claro"])("admin tab (%s)", (tema) => {
  it("shows the sample's ladder, funnel, days and devices as the tab computes them, markup as text", async () => {
    const { p, erros, fechar } = await abrir(tema, { admin_painel: amostra }, 900);
    await p.waitForSelector(".admin .secao");
    expect(await chamadasDoPainel(p)).toEqual([{ incluir: true, dias: 30, busca: null }]);

    expect(await textos(p, ".alerta")).toEqual(["A limpeza desceu de degrau hoje. Abra a escada aqui embaixo pra ver onde parou."]);
    await p.locator("details.escada summary").click();
    expect(await textos(p, ".escada-tipo h3")).toEqual(["Limpeza", "Transcrição"]);
    expect(await textos(p, ".escada-status")).toEqual(["214 ditados já saíram no pago hoje", "3.786 ditados até o texto sair cru"]);
    expect(await textos(p, ".escada-tipo[data-tipo=limpeza] .degrau")).toEqual([
      "1Limpador grátis1.000 / 1.000 estourou",
      "2Limpador pago <img src=x onerror=alert(1)>US$ 0.125/haqui214 hoje",
    ]);
    expect(await p.locator(".degrau.cheio").count()).toBe(1);
    expect(await p.locator(".escada-tipo[data-tipo=stt] .degrau.atual .degrau-contagem").textContent()).toBe("1.214 / 5.000 faltam 3.786");
    expect(await p.locator(".escada-tipo[data-tipo=limpeza] .degrau").nth(1).getAttribute("title")).toBe(
      "cobra por hora de áudio <img src=x onerror=alert(1)>",
    );

    expect(await textos(p, ".funil-parte")).toEqual([
      "46% do passo anterior",
      "36% do passo anterior",
      "0% do passo anterior",
      "74% do passo anterior",
      "48% do passo anterior",
    ]);
    expect(await p.locator(".funil-parte").evaluateAll((es) => es.map((e) => e.getAttribute("title")))).toEqual([
      "46% de quem entrou no topo",
      "17% de quem entrou no topo",
      "0% de quem entrou no topo",
      "3% de quem entrou no topo",
      "2% de quem entrou no topo",
    ]);
    expect(await textos(p, ".funil-n")).toEqual(["9.120", "4.210", "1.530", "0", "410", "302", "144"]);
    const larguras = await p.locator(".funil-barra").evaluateAll((es) => es.map((e) => parseFloat((e as HTMLElement).style.width)));
    const esperadas = [100, (4210 * 100) / 9120, (1530 * 100) / 9120, 0, (410 * 100) / 9120, (302 * 100) / 9120, 2];
    expect(larguras).toHaveLength(esperadas.length);
    esperadas.forEach((l, i) => expect(larguras[i]).toBeCloseTo(l, 3));
    expect(await textos(p, ".funil-divisor")).toEqual(["daqui pra baixo, quem já instalou"]);
    expect(await p.locator(".funil-item").nth(4).locator(".funil-divisor").count()).toBe(1);

    expect(await p.locator(".dia-a-dia .coluna").evaluateAll((es) => es.map((e) => (e as HTMLElement).style.height))).toEqual(
      ["26%", "0%", "100%", "38%"],
    );
    expect(await textos(p, ".dia-a-dia .coluna-numero")).toEqual(["310", "", "1.204", "455"]);

    expect(await textos(p, ".aparelhos .cartao-valor")).toEqual(["40%", "296"]);
    expect(await textos(p, ".aparelhos .cartao-nota")).toEqual([
      "3.520 de 8.723 visitas medidas",
      "Cada um desses queria o produto e não tinha como instalar",
    ]);
    expect(await p.locator(".aparelhos tbody tr").evaluateAll((rs) => rs.map((r) => [...r.children].map((c) => c.textContent)))).toEqual([
      ["Computador", "6.100", "5.200", "1.180", "23%"],
      ["Celular", "3.900", "3.400", "290", "9%"],
      ["Tablet", "131", "120", "6", "5%"],
      ["Antes da medição", "2.400", "2.400", "0", "0%"],
      ["tv <img src=x onerror=alert(1)>", "3", "3", "0", "0%"],
    ]);

    // Markup in every row text: shown, never run.
    expect(await p.locator(".admin img").count()).toBe(0);
    const texto = await p.locator(".admin").textContent();
    for (const trecho of [
      "Visitou a landing <img src=x onerror=alert(1)>",
      "reels-ditado-rapido <img src=x onerror=alert(1)>",
      "tiktok <img src=x onerror=alert(1)>",
      "ana<img src=x onerror=alert(1)>@exemplo.com",
      "carla<img src=x onerror=alert(1)>@exemplo.com",
      "Adorei! <img src=x onerror=alert(1)>",
      "Escuta grátis <img src=x onerror=alert(1)>",
    ])
      expect(texto).toContain(trecho);
    expect(await p.evaluate(() => (window as unknown as Janela).__xss)).toBeUndefined();

    await p.screenshot({ path: join(artefatos, `admin-${tema}.png`), fullPage: true });
    await p.locator("details.escada").screenshot({ path: join(artefatos, `admin-escada-${tema}.png`) });
    expect(erros).toEqual([]);
    await fechar();
  });

  it("the active window's button makes no call; a superseded reply is dropped", async () => {
    const { p, erros, fechar } = await abrir(tema, { admin_painel: amostra });
    await p.waitForSelector(".admin .secao");
    await p.evaluate(() => {
      const j = window as unknown as Janela;
      j.__pendentes = [];
      j.__ponte_falsa.responder("admin_painel", (args: Record<string, unknown>) => new Promise((responder) => j.__pendentes.push({ args, responder })));
    });
    await p.getByRole("button", { name: "30 dias" }).click();
    await p.getByRole("button", { name: "7 dias" }).click();
    await p.waitForFunction(() => (window as unknown as Janela).__pendentes.length === 1);
    await p.getByRole("button", { name: "90 dias" }).click();
    await p.waitForFunction(() => (window as unknown as Janela).__pendentes.length === 2);
    expect((await chamadasDoPainel(p)).map((a) => a.dias)).toEqual([30, 7, 90]);
    expect(await p.locator(".atualizando").textContent()).toBe("atualizando");
    // The previous reply stays while the newer calls run.
    expect(await p.locator(".agora .cartao-valor").first().textContent()).toBe("1.284");

    const comContas = (contas: number) => ({ ...amostra, resumo: { ...amostra.resumo, contas } });
    await p.evaluate((r) => (window as unknown as Janela).__pendentes[1]!.responder(r), comContas(90));
    await p.waitForSelector(".atualizando", { state: "detached" });
    expect(await p.locator(".agora .cartao-valor").first().textContent()).toBe("90");
    await p.evaluate((r) => (window as unknown as Janela).__pendentes[0]!.responder(r), comContas(7));
    await assentar(p);
    expect(await p.locator(".agora .cartao-valor").first().textContent()).toBe("90");
    expect(await p.locator(".janela.ativa").textContent()).toBe("90 dias");
    expect(erros).toEqual([]);
    await fechar();
  });

  it("a failed call replaces the whole tab with its message", async () => {
    const recusa = `window.__ponte_falsa.recusar("admin_painel", "esta conta não é admin");`;
    const { p, erros, fechar } = await abrir(tema, {}, 400, recusa);
    await p.waitForSelector(".entrar-erro");
    expect(await p.locator(".entrar-erro").textContent()).toBe("esta conta não é admin");
    expect(await p.locator(".admin button, .admin input, .admin .secao").count()).toBe(0);
    await p.screenshot({ path: join(artefatos, `admin-erro-${tema}.png`) });
    expect(erros).toEqual([]);
    await fechar();
  });
});
