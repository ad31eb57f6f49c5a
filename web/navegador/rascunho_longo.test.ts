// The Rascunho tab of a user with 10,000 notes, in Chromium with the fake bridge: the list keeps in the page
// only the rows in view (plus a small margin), scrolling shows the right ones, the open note stays selected
// and in view, the keys move the selection, and the search still finds any note (build/artefatos/rascunho/).
import { join } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { ambienteDeTeste, respostasComNotas } from "./comum";

const ambiente = ambienteDeTeste("rascunho");

type Nota = { id: string; titulo: string; corpo: string; fixada: boolean; criada_em: string; atualizada_em: string };

const TOTAL = 10_000;
// Note i changed i minutes before the first, so the sorted list is n0, n1, n2, … (one pinned note aside).
const inicio = Date.UTC(2026, 11, 17, 12, 0, 0);
// Note 3's body also carries markup that would run if a row's preview read it in the live page.
const corpo = (i: number) => `${i === 3 ? '<img src=x onerror="window.__xss=1">' : ""}<p>Linha da nota ${i} com <b>negrito</b> e acentuação, ${"bastante texto. ".repeat(40)}</p>`;
const NOTAS: Nota[] = Array.from({ length: TOTAL }, (_, i) => ({
  id: `n${i}`,
  titulo: i % 3 === 0 ? "" : `Nota ${i}`,
  corpo: corpo(i),
  fixada: i === 7000,
  criada_em: new Date(inicio - i * 60_000).toISOString(),
  atualizada_em: new Date(inicio - i * 60_000).toISOString(),
}));


async function abrir(notas: Nota[]) {
  const contexto = await ambiente.browser.newContext({ viewport: { width: 1200, height: 800 }, reducedMotion: "reduce" });
  const p = await contexto.newPage();
  const erros: string[] = [];
  p.on("pageerror", (e) => erros.push(e.message));
  await p.addInitScript({ content: `window.__respostas_falsas = ${JSON.stringify(respostasComNotas(notas))};\n${ambiente.injetar}` });
  await p.goto(`${ambiente.endereco}/index.html`);
  await p.waitForSelector(".painel");
  await p.keyboard.press("Shift");
  await p.waitForSelector(".abertura", { state: "detached" });
  const antes = Date.now();
  await p.locator('.item-da-aba[data-aba="rascunho"]').click();
  await p.waitForSelector(".nota-da-lista", { timeout: 30_000 });
  const ms = Date.now() - antes;
  return { contexto, p, erros, ms };
}

const titulos = (p: Page) => p.locator(".nota-da-lista .nota-titulo").allTextContents();
const linhas = (p: Page) => p.locator(".nota-da-lista").count();
const atual = (p: Page) => p.locator(".nota-da-lista.atual .nota-titulo").allTextContents();
const rolagem = ".lista-de-notas .rolagem-das-notas";
// The titles of the rows whose middle lies inside the list's visible box.
const titulosAVista = (p: Page) =>
  p.evaluate((sel) => {
    const caixa = document.querySelector(sel)!.getBoundingClientRect();
    return [...document.querySelectorAll(".nota-da-lista")]
      .filter((li) => {
        const r = li.getBoundingClientRect();
        const meio = r.top + r.height / 2;
        return meio > caixa.top && meio < caixa.bottom;
      })
      .map((li) => (li.querySelector(".nota-titulo")?.textContent ?? "").trim());
  }, rolagem);
// A note without a title shows the first 60 characters of its plain text.
const tituloDe = (i: number) =>
  i % 3 === 0 ? Array.from(`Linha da nota ${i} com negrito e acentuação, ${"bastante texto. ".repeat(40)}`).slice(0, 60).join("").trimEnd() : `Nota ${i}`;

describe("Rascunho with 10,000 notes", () => {
  it("keeps only the rows in view in the page, and scrolling, the keys and the search show the right ones", async () => {
    const { contexto, p, erros, ms } = await abrir(NOTAS);
    console.log(`rascunho: ${TOTAL} notas, lista em ${ms} ms`);
    // The pinned note first, then by age; only a window of the 10,000 is in the page.
    expect((await titulos(p)).slice(0, 3)).toEqual(["• Nota 7000", tituloDe(0), "Nota 1"]);
    expect(await linhas(p)).toBeLessThan(60);
    expect(await atual(p)).toEqual(["• Nota 7000"]);
    // The list still scrolls over all of them: its height is that of 10,000 rows.
    const { altura, linha } = await p.evaluate((sel) => {
      const el = document.querySelector(sel)!;
      return { altura: el.scrollHeight, linha: document.querySelector(".nota-da-lista")!.getBoundingClientRect().height };
    }, rolagem);
    expect(altura).toBeGreaterThanOrEqual(TOTAL * linha - 1);
    await p.screenshot({ path: join(ambiente.artefatos, "dez-mil-topo.png") });

    // Scrolled to the middle: the rows there, in order, and still a window of them.
    await p.evaluate(({ sel, linha }) => { document.querySelector(sel)!.scrollTop = 5000 * linha; }, { sel: rolagem, linha });
    await expect.poll(() => titulosAVista(p).then((t) => t[0])).toBe(tituloDe(4999));
    const aVista = await titulosAVista(p);
    expect(aVista.length).toBeGreaterThan(5);
    expect(aVista).toEqual(aVista.map((_, k) => tituloDe(4999 + k)));
    expect(await linhas(p)).toBeLessThan(60);
    await p.screenshot({ path: join(ambiente.artefatos, "dez-mil-rolado.png") });

    // A click there selects that note; the editor shows it and it stays the selected row.
    await p.locator(".nota-da-lista", { hasText: "Nota 5002" }).first().click();
    await expect.poll(() => p.locator(".titulo-da-nota").inputValue()).toBe("Nota 5002");
    expect(await atual(p)).toEqual(["Nota 5002"]);
    // The click left the keys to the list: the arrows move the selection along it, the row kept in view.
    await p.keyboard.press("ArrowDown");
    await expect.poll(() => p.locator(".titulo-da-nota").inputValue()).toBe("Nota 5003");
    await p.keyboard.press("ArrowUp");
    await p.keyboard.press("ArrowUp");
    await expect.poll(() => atual(p)).toEqual([tituloDe(5001)]);
    expect(await p.locator(".titulo-da-nota").inputValue()).toBe("");
    await p.keyboard.press("End");
    await expect.poll(() => atual(p)).toEqual([tituloDe(TOTAL - 1)]);
    expect(await titulosAVista(p)).toContain(tituloDe(TOTAL - 1));
    await p.keyboard.press("Home");
    await expect.poll(() => atual(p)).toEqual(["• Nota 7000"]);
    expect(await titulosAVista(p)).toContain("• Nota 7000");

    // A search that leaves the open note out keeps it open; cleared, the list shows that note in view
    // wherever the list had been scrolled.
    await p.evaluate(({ sel, linha }) => { document.querySelector(sel)!.scrollTop = 8000 * linha; }, { sel: rolagem, linha });
    await p.locator(".nota-da-lista", { hasText: "Nota 7999" }).first().click();
    await p.locator(".lista-de-notas .busca").fill("nota 43");
    await expect.poll(() => titulos(p).then((t) => t[0])).toBe("Nota 43");
    expect(await atual(p)).toEqual([]);
    expect(await p.locator(".titulo-da-nota").inputValue()).toBe("Nota 7999");
    await p.locator(".lista-de-notas .busca").fill("");
    await expect.poll(() => atual(p)).toEqual(["Nota 7999"]);
    await expect.poll(() => titulosAVista(p)).toContain("Nota 7999");

    // The search reaches every note, the bodies included, and what it finds is windowed too.
    await p.locator(".lista-de-notas .busca").fill("linha da nota 9999");
    await expect.poll(() => titulos(p)).toEqual([tituloDe(9999)]);
    await p.locator(".lista-de-notas .busca").fill("nota 1");
    await expect.poll(() => titulos(p).then((t) => t[0])).toBe("Nota 1");
    expect(await linhas(p)).toBeLessThan(60);
    await p.screenshot({ path: join(ambiente.artefatos, "dez-mil-busca.png") });
    expect(await p.evaluate(() => (window as { __xss?: number }).__xss)).toBeUndefined();
    expect(erros).toEqual([]);
    await contexto.close();
  });
});
