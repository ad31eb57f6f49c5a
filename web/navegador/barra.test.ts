// The bar page in Debian's Chromium: every phase of the preview in both themes as screenshots
// (build/artefatos/barra/), and, with the fake program side, the paint report and the rest call driven by
// the program's events on Playwright's fake clock.
import { mkdirSync } from "node:fs";
import type { Server } from "node:http";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ChamadaFeita } from "../src/teste/ponte_falsa";
import { abrirNavegador, artefatos, ponteFalsaEmbrulhada, servir } from "./comum";

const FASES = ["parado", "gravando", "transcrevendo", "colando", "pronto", "vazio", "erro", "modo", "ajuste"];
const pasta = join(artefatos, "barra");

let servidor: Server;
let endereco: string;
let browser: Browser;
let injetar: string;

beforeAll(async () => {
  mkdirSync(pasta, { recursive: true });
  ({ servidor, endereco } = await servir());
  injetar = await ponteFalsaEmbrulhada();
  browser = await abrirNavegador();
});

afterAll(async () => {
  await browser?.close();
  await new Promise((fim) => servidor?.close(fim));
});

async function abrir(erros: string[]): Promise<Page> {
  const contexto = await browser.newContext({ viewport: { width: 392, height: 112 } });
  const pagina = await contexto.newPage();
  pagina.on("console", (m) => {
    if (m.type() === "error") erros.push(`console: ${m.text()}`);
  });
  pagina.on("pageerror", (e) => erros.push(`página: ${e.message}`));
  return pagina;
}

// The program side's answers at load: the bar's profile in `tema`, nothing dictating.
function respostasDaPonte(tema: "claro" | "escuro") {
  return {
    ler_perfil_barra: { atalho: "Ctrl+Alt", modo: "cru", modo_rotulo: "Cru", sempre: false, tema },
    estado_atual: { estado: "ocioso", texto: null, erro: null, ms: null, travado: false },
    barra_pintou: null,
    barra_repousa: null,
  };
}

// The bar page with the fake program side answering `respostas`, loaded and hidden at rest.
async function abrirNaPonte(pagina: Page, respostas: ReturnType<typeof respostasDaPonte>): Promise<void> {
  await pagina.addInitScript({ content: `window.__respostas_falsas = ${JSON.stringify(respostas)};\n${injetar}` });
  await pagina.goto(`${endereco}/barra.html`);
  await pagina.waitForSelector("#barra .palco.oculto", { state: "attached" });
}

describe("preview, outside the program", () => {
  // One page for every picture: each one is a fresh load of its own address.
  const erros: string[] = [];
  let pagina: Page;
  beforeAll(async () => {
    pagina = await abrir(erros);
  });
  afterAll(async () => {
    await pagina?.context().close();
  });

  it.each(FASES.flatMap((fase) => ["escuro", "claro"].map((tema) => [fase, tema])))(
    "%s, %s theme",
    async (fase, tema) => {
      erros.length = 0;
      await pagina.goto(`${endereco}/barra.html?fase=${fase}`);
      await pagina.waitForSelector(`#barra .fase-${fase}`, { state: "attached" });
      // A desktop-like backdrop behind the transparent window, so the glass reads in the picture.
      await pagina.evaluate((t) => {
        if (t === "claro") document.documentElement.setAttribute("data-tema", "claro");
        document.body.style.background = t === "claro" ? "#c9d3d0" : "#3b4542";
      }, tema);
      await pagina.waitForTimeout(700); // the entry animations settle before the picture
      await pagina.screenshot({ path: join(pasta, `${fase}-${tema}.png`) });
      expect(erros).toEqual([]);
    },
  );
});

describe("inside the program, with the fake bridge", () => {
  it("shows an error from its start on two lines, a kept recording's notice in view, the rest cut at the end", async () => {
    const erros: string[] = [];
    const pagina = await abrir(erros);
    await abrirNaPonte(pagina, respostasDaPonte("escuro"));
    // A kept recording's notice follows the failure's own text; the pill shows both from the start, and a
    // longer text is cut at the end, never at the start nor beyond the window.
    const guardado = ". Guardei o áudio: dá pra recuperar na lista de ditados.";
    const mensagens = [
      "sem conexão (o endereço não atende)" + guardado,
      "sem conexão: o servidor não respondeu em 45s" + guardado,
      "o servidor recusou (500)" + guardado,
      "entre na sua conta pra ditar. É de graça, e leva um minuto" + guardado,
      "sem conexão (Couldn't connect to server (Failed to connect to 127.0.0.1 port 47311 after 0 ms: Connection refused))" + guardado,
    ];
    for (const [i, erro] of mensagens.entries()) {
      await pagina.evaluate(
        (d) => (window as unknown as { __ponte_falsa: { emitir(e: string, d: unknown): void } }).__ponte_falsa.emitir("vozelo:estado", d),
        { estado: "erro", texto: null, erro, ms: null, travado: false },
      );
      const rotulo = pagina.locator(".pilula.fase-erro .rotulo.falha");
      await rotulo.waitFor();
      await pagina.waitForTimeout(700); // the pill's entry settles before it is measured
      const medida = await rotulo.evaluate((el) => {
        const pilula = el.closest(".pilula")!.getBoundingClientRect();
        const r = el.getBoundingClientRect();
        // Whether a piece of the text lies inside what the label shows.
        const visivel = (trecho: string) => {
          const no = el.firstChild!;
          const inicio = (no.textContent ?? "").indexOf(trecho);
          if (inicio < 0) return false;
          const faixa = document.createRange();
          faixa.setStart(no, inicio);
          faixa.setEnd(no, inicio + trecho.length);
          const caixas = [...faixa.getClientRects()];
          return caixas.length > 0 && caixas.every((c) => c.left >= r.left - 0.5 && c.right <= r.right + 0.5 && c.top >= r.top - 0.5 && c.bottom <= r.bottom + 0.5);
        };
        return {
          texto: el.textContent,
          comeco: visivel((el.textContent ?? "").slice(0, 12)),
          guardei: visivel("Guardei o áudio:"),
          cortado: el.scrollHeight > el.clientHeight + 1,
          linhas: Math.round(r.height / parseFloat(getComputedStyle(el).lineHeight)),
          pilula: [pilula.left, pilula.right, pilula.top, pilula.bottom],
          largura: r.width,
        };
      });
      await pagina.screenshot({ path: join(pasta, `ponte-erro-${i}.png`) });
      // Shown as a sentence: its first letter raised.
      expect(medida.texto).toBe(erro[0]!.toUpperCase() + erro.slice(1));
      expect(medida.comeco, erro).toBe(true);
      expect(medida.largura).toBeLessThanOrEqual(300);
      expect(medida.linhas).toBeLessThanOrEqual(2);
      expect(medida.pilula[0]).toBeGreaterThanOrEqual(0);
      expect(medida.pilula[1]).toBeLessThanOrEqual(392);
      expect(medida.pilula[2]).toBeGreaterThanOrEqual(0);
      expect(medida.pilula[3]).toBeLessThanOrEqual(112);
      if (i < 4) expect(medida.guardei, erro).toBe(true);
      else expect(medida.cortado).toBe(true);
    }
    expect(erros).toEqual([]);
    await pagina.context().close();
  });

  it("reports the paint, shows the result, fades and rests once", async () => {
    const erros: string[] = [];
    const pagina = await abrir(erros);
    await pagina.clock.install({ time: 0 });
    const respostas = respostasDaPonte("claro");
    await abrirNaPonte(pagina, respostas);
    // From here the page's time moves only when the test moves it, however slow the machine.
    await pagina.clock.pauseAt(60_000);
    const chamadas = () =>
      pagina.evaluate(() => (window as unknown as { __ponte_falsa: { chamadas: ChamadaFeita[] } }).__ponte_falsa.chamadas);
    const emitir = (evento: string, dados: unknown) =>
      pagina.evaluate(
        ([e, d]) => (window as unknown as { __ponte_falsa: { emitir(e: string, d: unknown): void } }).__ponte_falsa.emitir(e, d),
        [evento, dados] as const,
      );
    await pagina.waitForFunction(() => document.documentElement.getAttribute("data-tema") === "claro");

    await emitir("vozelo:estado", { estado: "gravando", texto: null, erro: null, ms: null, travado: false });
    for (let i = 0; i < 10; i++) await emitir("vozelo:nivel", 0.8);
    await pagina.clock.runFor(3100);
    expect(await pagina.locator(".relogio").textContent()).toBe("0:03");
    expect(await pagina.locator(".chip").textContent()).toBe("Cru");
    const pintou = (await chamadas()).filter((c) => c.nome === "barra_pintou");
    expect(pintou).toHaveLength(1);
    expect(Number.isInteger(pintou[0]!.args.ms)).toBe(true);
    await pagina.screenshot({ path: join(pasta, "ponte-gravando.png") });

    await emitir("vozelo:estado", { estado: "ocioso", texto: "três palavras aqui", erro: null, ms: 1420, travado: false });
    await pagina.clock.runFor(100);
    expect(await pagina.locator(".pilula .rotulo").textContent()).toBe("3 palavras coladas");
    expect(await pagina.locator(".pilula .relogio").textContent()).toBe("1.4s");
    await pagina.screenshot({ path: join(pasta, "ponte-pronto.png") });
    await pagina.clock.runFor(1850);
    expect(await pagina.locator(".pilula.saindo").count()).toBe(1);
    expect((await chamadas()).filter((c) => c.nome === "barra_repousa")).toHaveLength(0);
    await pagina.clock.runFor(300);
    expect((await chamadas()).filter((c) => c.nome === "barra_repousa")).toHaveLength(1);
    expect(await pagina.locator("#barra .palco.oculto").count()).toBe(1);

    // A press outside adjust mode is no drag; inside it, the drag asks for the work area once.
    const area = async () => (await chamadas()).filter((c) => c.nome === "barra_area").length;
    await pagina.evaluate(() => {
      const w = window as unknown as { __ponte_falsa: { responder(n: string, r: unknown): void } };
      w.__ponte_falsa.responder("barra_area", { x: 0, y: 0, largura: 1920, altura: 1040 });
    });
    await pagina.mouse.move(100, 56);
    await pagina.mouse.down();
    await pagina.mouse.up();
    expect(await area()).toBe(0);
    await emitir("vozelo:barra-ajuste", true);
    await pagina.clock.runFor(50);
    await pagina.mouse.down();
    await pagina.mouse.move(140, 60, { steps: 3 });
    await pagina.mouse.up();
    await pagina.clock.runFor(50);
    expect(await area()).toBe(1);
    await emitir("vozelo:barra-ajuste", false);

    // With sempre the idle bar stays as the collapsed bubble.
    await emitir("vozelo:barra", { ...respostas.ler_perfil_barra, sempre: true });
    await pagina.clock.runFor(400);
    await pagina.waitForTimeout(500); // CSS transitions run on the real clock
    expect(await pagina.locator("#barra .palco.oculto").count()).toBe(0);
    await pagina.screenshot({ path: join(pasta, "ponte-parado-sempre.png") });
    expect((await chamadas()).filter((c) => c.nome === "barra_repousa")).toHaveLength(1);
    expect(erros).toEqual([]);
    await pagina.context().close();
  });
  // A text nothing in focus could take: the pill says where it is, with no check mark and no paste time.
  it.each(["escuro", "claro"] as const)("a result that was not pasted has no success mark nor time (%s)", async (tema) => {
    const erros: string[] = [];
    const pagina = await abrir(erros);
    await pagina.clock.install({ time: 0 });
    await abrirNaPonte(pagina, respostasDaPonte(tema));
    await pagina.clock.pauseAt(60_000);
    const emitir = (evento: string, dados: unknown) =>
      pagina.evaluate(
        ([e, d]) => (window as unknown as { __ponte_falsa: { emitir(e: string, d: unknown): void } }).__ponte_falsa.emitir(e, d),
        [evento, dados] as const,
      );
    await emitir("vozelo:estado", { estado: "gravando", texto: null, erro: null, ms: null, travado: false });
    await emitir("vozelo:ditado", { fora_do_app: true, palavras: 3, colado: false });
    await emitir("vozelo:estado", { estado: "ocioso", texto: "três palavras aqui", erro: null, ms: 1420, travado: false });
    await pagina.clock.runFor(100);
    await pagina.waitForTimeout(500); // CSS transitions run on the real clock
    expect(await pagina.locator(".pilula.fase-pronto .rotulo").textContent()).toBe("Nada em foco pra colar · está no histórico");
    expect(await pagina.locator(".pilula .relogio").count()).toBe(0);
    expect(await pagina.locator('.bolha path[d="M5 12.5l4.5 4.5L19 7.5"]').count()).toBe(0);
    await pagina.screenshot({ path: join(pasta, `ponte-nao-colado-${tema}.png`) });
    expect(erros).toEqual([]);
    await pagina.context().close();
  });
});
