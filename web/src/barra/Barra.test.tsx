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
