import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, describe, expect, it } from "vitest";
import { criarLoja } from "../loja";
import { Barra } from "./Barra";
import { ESTADO_INICIAL, passo, type EstadoDaBarra } from "./logica";
import { estadoDePrevia } from "./previa";

let raiz: HTMLElement | null = null;
afterEach(() => {
  if (raiz) render(null, raiz);
  raiz?.remove();
  raiz = null;
});

function pintado(estado: EstadoDaBarra): string {
  raiz = document.createElement("div");
  document.body.append(raiz);
  act(() => render(<Barra loja={criarLoja(estado)} />, raiz!));
  return raiz.querySelector(".rotulo.falha")?.textContent ?? "";
}

const falhou = (erro: string | null) =>
  passo(ESTADO_INICIAL, { tipo: "estado", dados: { estado: "erro", texto: null, erro, ms: null, travado: false } }, 0).estado;

describe("the failure the bar paints", () => {
  it.each([
    ["the bar's own word when the program gives none", falhou(null), "deu ruim"],
    ["the preview's sample", estadoDePrevia("erro", 0), "microfone: nenhum microfone encontrado"],
    ["the program's text, as a sentence", falhou("sem conexão (o endereço não atende)"), "Sem conexão (o endereço não atende)"],
  ])("%s", (_, estado, texto) => {
    expect(pintado(estado)).toBe(texto);
  });
});

// The result of a text nothing could take: said so, with no check mark and no paste time; a pasted one has both.
describe("a result that was not pasted", () => {
  const CERTO = "M5 12.5l4.5 4.5L19 7.5";
  it.each([
    [true, "7 palavras coladas", true, "1.4s"],
    [false, "Nada em foco pra colar · está no histórico", false, null],
  ])("pasted %s", (colado, rotulo, certo, tempo) => {
    let e = passo(ESTADO_INICIAL, { tipo: "estado", dados: { estado: "gravando", texto: null, erro: null, ms: null, travado: false } }, 0).estado;
    e = passo(e, { tipo: "ditado", colado }, 10).estado;
    e = passo(e, { tipo: "estado", dados: { estado: "ocioso", texto: "um dois três quatro cinco seis sete", erro: null, ms: 1420, travado: false } }, 20).estado;
    pintado(e);
    expect(raiz!.querySelector(".pilula.fase-pronto .rotulo")?.textContent).toBe(rotulo);
    expect(!!raiz!.querySelector(`.bolha path[d="${CERTO}"]`)).toBe(certo);
    expect(raiz!.querySelector(".pilula .relogio")?.textContent ?? null).toBe(tempo);
  });
});
