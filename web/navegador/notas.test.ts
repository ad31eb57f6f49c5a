// The notes in Chromium with the fake bridge: the panel's Rascunho and the notepad open together, the
// program between them writing each saved list and sending "vozelo:notas" to both; and the keys of a note's
// title and body, which stay in the field they were typed into when a busy window hands the page a click
// before them (build/artefatos/notas/).
import { join } from "node:path";
import type { BrowserContext, CDPSession, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { ambienteDeTeste, respostasComNotas } from "./comum";

const ambiente = ambienteDeTeste("notas");

type Nota = { id: string; titulo: string; corpo: string; fixada: boolean; criada_em: string; atualizada_em: string };
type Janela = { __ponte_falsa: { emitir(e: string, d: unknown): void; responder(n: string, r: unknown): void } };

const NOTAS: Nota[] = [
  { id: "n1", titulo: "Roteiro", corpo: "<p>Abrir com a pergunta.</p>", fixada: false, criada_em: "2025-01-01T10:00:00.000Z", atualizada_em: "2025-01-02T10:00:00.000Z" },
];


async function pagina(contexto: BrowserContext, caminho: string, notas: Nota[]) {
  const p = await contexto.newPage();
  const erros: string[] = [];
  p.on("pageerror", (e) => erros.push(e.message));
  await p.addInitScript({ content: `window.__respostas_falsas = ${JSON.stringify(respostasComNotas(notas))};\n${ambiente.injetar}` });
  await p.goto(`${ambiente.endereco}/${caminho}`);
  return { p, erros };
}

async function noRascunho(p: Page) {
  await p.waitForSelector(".painel");
  await p.keyboard.press("Shift");
  await p.waitForSelector(".abertura", { state: "detached" });
  await p.locator('.item-da-aba[data-aba="rascunho"]').click();
  await p.waitForSelector(".editavel p");
}

describe("both pages", () => {
  it("a list saved by the panel while the notepad's body save waits is taken, and the body lands on it", async () => {
    const contexto = await ambiente.browser.newContext({ viewport: { width: 1200, height: 800 }, reducedMotion: "reduce" });
    // The program: each saved list becomes the file and goes to every window, as salvar_notas does.
    const arquivo: Nota[][] = [];
    let paginas: Page[] = [];
    await contexto.exposeBinding("__salvou", async (_fonte, lista: Nota[]) => {
      arquivo.push(lista);
      for (const p of paginas) await p.evaluate((l) => (window as unknown as Janela).__ponte_falsa.emitir("vozelo:notas", l), lista);
    });
    await contexto.addInitScript({
      content: `addEventListener("DOMContentLoaded", () => window.__ponte_falsa.responder("salvar_notas", (a) => window.__salvou(a.lista).then(() => null)));`,
    });
    const painel = await pagina(contexto, "index.html", NOTAS);
    const notepad = await pagina(contexto, "notepad.html", NOTAS);
    paginas = [painel.p, notepad.p];
    await noRascunho(painel.p);
    await notepad.p.waitForSelector(".editavel p");

    // The notepad's clock stands still, so its body save waits until the test lets it go.
    await notepad.p.clock.install();
    await notepad.p.clock.pauseAt((await notepad.p.evaluate(() => Date.now())) + 1000);
    await notepad.p.locator(".editavel p").click();
    await notepad.p.keyboard.press("End");
    await notepad.p.keyboard.type(" E fechar com o convite.");
    expect(arquivo).toHaveLength(0);

    // Meanwhile a new note is made in the panel; the notepad receives it while its own save still waits.
    await painel.p.locator('.lista-topo button[title="Nova nota"]').click();
    await expect.poll(() => arquivo.length).toBe(1);
    const nova = arquivo[0]!.find((n) => n.id !== "n1")!;
    await expect.poll(() => notepad.p.locator(".troca-titulo").count()).toBeGreaterThan(0);

    await notepad.p.clock.runFor(600);
    await expect.poll(() => arquivo.at(-1)?.find((n) => n.id === "n1")?.corpo).toBe("<p>Abrir com a pergunta. E fechar com o convite.</p>");
    expect(arquivo.at(-1)!.map((n) => n.id)).toEqual([nova.id, "n1"]);
    // The panel shows both notes, the body from the notepad included.
    await expect.poll(() => painel.p.locator(".nota-da-lista").count()).toBe(2);
    await expect.poll(() => painel.p.locator(".nota-da-lista", { hasText: "Roteiro" }).locator(".nota-previa").textContent())
      .toBe("Abrir com a pergunta. E fechar com o convite.");
    await painel.p.screenshot({ path: join(ambiente.artefatos, "duas-paginas-painel.png") });
    await notepad.p.screenshot({ path: join(ambiente.artefatos, "duas-paginas-notepad.png") });
    expect([...painel.erros, ...notepad.erros]).toEqual([]);
    await contexto.close();
  });
});

// Keys sent with the moment they were typed, 10 ms apart, the way a busy window delivers them: the first
// ones, then the click on the other field (typed after all of them), then the rest, late.
async function digitarComCliqueNoMeio(p: Page, cdp: CDPSession, texto: string, antesDoClique: number, alvo: string) {
  // Typed over the last moments (a page drops times from before it opened).
  const inicio = Date.now() / 1000 - texto.length * 0.01 - 0.2;
  const teclas = [...texto].map((c, i) => ({ c, quando: inicio + i * 0.01 }));
  const enviar = async ({ c, quando }: { c: string; quando: number }) => {
    const apagar = c === "\b";
    const base = apagar ? { key: "Backspace", code: "Backspace", windowsVirtualKeyCode: 8 } : { key: c, text: c };
    await cdp.send("Input.dispatchKeyEvent", { type: apagar ? "rawKeyDown" : "keyDown", ...base, timestamp: quando });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...base, timestamp: quando + 0.004 });
  };
  for (const t of teclas.slice(0, antesDoClique)) await enviar(t);
  // The click lands inside the field's first words: past the end of a short line it would put the caret
  // where the typing already is, and a change of typeface moves where that end is.
  const caixa = (await p.locator(alvo).boundingBox())!;
  const palavra = await p.locator(alvo).evaluate((el) => {
    const no = document.createTreeWalker(el, NodeFilter.SHOW_TEXT).nextNode();
    if (!no || (no.textContent ?? "").length < 5) return null;
    const r = document.createRange();
    r.setStart(no, 2);
    r.setEnd(no, 4);
    const q = r.getBoundingClientRect();
    return { x: q.x + q.width / 2, y: q.y + q.height / 2 };
  });
  const ponto = palavra ?? { x: caixa.x + caixa.width / 2, y: caixa.y + Math.min(12, caixa.height / 2) };
  const clique = { ...ponto, button: "left" as const, clickCount: 1 };
  const quando = inicio + texto.length * 0.01 + 0.005;
  await cdp.send("Input.dispatchMouseEvent", { type: "mousePressed", ...clique, timestamp: quando });
  await cdp.send("Input.dispatchMouseEvent", { type: "mouseReleased", ...clique, timestamp: quando + 0.002 });
  for (const t of teclas.slice(antesDoClique)) await enviar(t);
  return quando;
}

// The same keys, typed after the click: they belong to the field clicked.
async function digitarDepois(cdp: CDPSession, texto: string, depoisDe: number) {
  for (const [i, c] of [...texto].entries()) {
    const quando = depoisDe + 0.05 + i * 0.01;
    await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: c, text: c, timestamp: quando });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: c, timestamp: quando + 0.004 });
  }
}

const casos = [
  { pagina: "index.html", de: ".titulo-da-nota", para: ".editavel", nome: "Rascunho, title then body" },
  { pagina: "index.html", de: ".editavel", para: ".titulo-da-nota", nome: "Rascunho, body then title" },
  { pagina: "index.html", de: ".editavel", para: ".editavel", nome: "Rascunho, body then elsewhere in it" },
  { pagina: "notepad.html", de: ".titulo-da-nota", para: ".editavel", nome: "notepad, title then body" },
];

describe.each(casos)("typing at 10 ms a key: $nome", ({ pagina: caminho, de, para }) => {
  it("every key typed before the click stays in its field, the later ones go to the field clicked", async () => {
    const contexto = await ambiente.browser.newContext({ viewport: { width: 980, height: 700 }, reducedMotion: "reduce" });
    const { p, erros } = await pagina(contexto, caminho, [{ ...NOTAS[0]!, titulo: "" }]);
    if (caminho === "index.html") await noRascunho(p);
    else await p.waitForSelector(".editavel p");
    const texto = (sel: string) =>
      p.locator(sel).evaluate((el) => (el instanceof HTMLInputElement ? el.value : el.textContent ?? "").replace(/\u00a0/g, " "));
    const antesDe = await texto(de);
    const antesPara = await texto(para);
    await p.locator(de).click();
    await p.keyboard.press("End");
    const cdp = await contexto.newCDPSession(p);
    const clique = await digitarComCliqueNoMeio(p, cdp, " Roteiro da live de sextaa\b-feira", 12, para);
    await digitarDepois(cdp, "ok", clique);
    await p.waitForTimeout(100);
    const digitado = `${antesDe.trim()} Roteiro da live de sexta-feira`.trim();
    expect(await texto(para)).toContain("ok");
    if (de === para) {
      expect((await texto(de)).replace("ok", "").trim()).toBe(digitado);
      expect(await texto(de)).not.toMatch(/ok$/);
    } else {
      expect((await texto(de)).trim()).toBe(digitado);
      expect((await texto(para)).replace("ok", "").trim()).toBe(antesPara.trim());
    }
    await p.waitForTimeout(700);
    const nome = (sel: string) => (sel.includes("titulo") ? "titulo" : "corpo");
    await p.screenshot({ path: join(ambiente.artefatos, `teclas-${caminho.replace(".html", "")}-${nome(de)}-${nome(para)}.png`) });
    expect(erros).toEqual([]);
    await contexto.close();
  });
});
