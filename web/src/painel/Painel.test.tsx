import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ABAS } from "./abas";
import { criarLojaDoPainel } from "./estado";
import { Painel } from "./Painel";

let raiz: HTMLElement;
beforeEach(() => {
  raiz = document.createElement("div");
  document.body.append(raiz);
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
});

const itens = () => [...raiz.querySelectorAll(".item-da-aba")].map((b) => b.textContent);
const titulo = () => raiz.querySelector(".conteudo h1")?.textContent;

describe("Painel", () => {
  it("lists the tabs by group and opens on Ditado", () => {
    act(() => render(<Painel loja={criarLojaDoPainel()} />, raiz));
    expect([...raiz.querySelectorAll(".grupo h2")].map((h) => h.textContent)).toEqual([
      "Escrever",
      "Ajustar",
      "Acompanhar",
    ]);
    expect(itens()).toEqual(["Ditado", "Rascunho", "Dicionário", "Estilos", "Atalhos", "Insights", "Perfil"]);
    expect(titulo()).toBe("Ditado");
  });

  it("a click and a change of the store both switch the tab", () => {
    const loja = criarLojaDoPainel();
    act(() => render(<Painel loja={loja} />, raiz));
    const estilos = [...raiz.querySelectorAll<HTMLButtonElement>(".item-da-aba")].find((b) => b.textContent === "Estilos")!;
    act(() => estilos.click());
    expect(loja.ler().aba).toBe("estilos");
    expect(titulo()).toBe("Estilos");
    expect(estilos.getAttribute("aria-current")).toBe("page");
    act(() => loja.definir({ aba: "perfil" }));
    expect(titulo()).toBe("Perfil");
  });

  it("shows the administrator's tab only for an administrator", () => {
    const loja = criarLojaDoPainel();
    loja.definir({ aba: "admin" });
    act(() => render(<Painel loja={loja} />, raiz));
    expect(itens()).not.toContain("Painel");
    expect(titulo()).toBe("Ditado");
    act(() => loja.definir({ administrador: true }));
    expect(itens()).toContain("Painel");
    expect(titulo()).toBe("Painel");
  });

  it.each(ABAS.map((a) => [a.chave, a.titulo]))("the %s tab renders its title", (chave, t) => {
    const loja = criarLojaDoPainel();
    loja.definir({ aba: chave, administrador: true });
    act(() => render(<Painel loja={loja} />, raiz));
    expect(raiz.querySelector(`.aba[data-aba="${chave}"] h1`)?.textContent).toBe(t);
  });
});
