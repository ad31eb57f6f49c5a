import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CONFIG_PADRAO } from "../config_padrao";
import { criarPonte, type JanelaDaPonte } from "../ponte";
import { instalarPonteFalsa, type PonteFalsa } from "../teste/ponte_falsa";
import { ABAS } from "./abas";
import { criarControleDoPainel, type ControleDoPainel } from "./controle";
import { AMOSTRAS } from "./demo";
import { Painel } from "./Painel";

let raiz: HTMLElement;
let janela: JanelaDaPonte;
let falsa: PonteFalsa;
beforeEach(() => {
  raiz = document.createElement("div");
  document.body.append(raiz);
  janela = {};
  falsa = instalarPonteFalsa(janela);
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
});

const conta = { entrou: true, email: "a@b.com", cota: null, confirmar: false };

// A control already past the start sequence: settings and account in, so the panel shows.
function painelPronto(): ControleDoPainel {
  const p = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false });
  p.loja.definir({ config: { ...CONFIG_PADRAO, onboarding_visto: true }, conta });
  return p;
}

const itens = () => [...raiz.querySelectorAll(".item-da-aba")].map((b) => b.textContent);
const titulo = () => raiz.querySelector(".cabecalho h1")?.textContent;

describe("Painel", () => {
  it("lists the tabs by group and opens on Ditado", () => {
    act(() => render(<Painel painel={painelPronto()} />, raiz));
    expect([...raiz.querySelectorAll(".grupo h2")].map((h) => h.textContent)).toEqual([
      "Escrever",
      "Ajustar",
      "Acompanhar",
    ]);
    expect(itens()).toEqual(["Ditado", "Rascunho", "Dicionário", "Estilos", "Atalhos", "Insights", "Perfil"]);
    expect(titulo()).toBe("Ditado");
  });

  it("says at mount which files could not be read, before any save is refused, until dismissed", async () => {
    const retido =
      "não consegui ler a cópia de config.json no resguardo e a deixei como está; não gravo config.json enquanto não conseguir lê-la, para não perder o que ela guarda";
    falsa.responder("arquivos_retidos", [retido]);
    const p = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false, definirIntervalo: () => 0 });
    await p.iniciar();
    await vi.waitFor(() => expect(p.loja.ler().retidos).toEqual([retido]));
    p.loja.definir({ config: { ...CONFIG_PADRAO, onboarding_visto: true }, conta });
    act(() => render(<Painel painel={p} />, raiz));
    const aviso = raiz.querySelector(".banners .arquivos-retidos")!;
    expect(aviso.getAttribute("role")).toBe("alert");
    expect(aviso.querySelector(".banner-titulo")!.textContent).toBe("Não consegui ler um arquivo seu.");
    expect([...aviso.querySelectorAll("li")].map((l) => l.textContent)).toEqual([
      "Não consegui ler a cópia de config.json no resguardo e a deixei como está; não gravo config.json enquanto não conseguir lê-la, para não perder o que ela guarda.",
    ]);
    expect(falsa.chamadasDe("salvar_config")).toEqual([]);
    act(() => aviso.querySelector<HTMLButtonElement>("button")!.click());
    expect(raiz.querySelector(".arquivos-retidos")).toBeNull();
  });

  it("with nothing held, or a program that does not answer, no such banner", async () => {
    const p = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false, definirIntervalo: () => 0 });
    await p.iniciar();
    p.loja.definir({ config: { ...CONFIG_PADRAO, onboarding_visto: true }, conta });
    act(() => render(<Painel painel={p} />, raiz));
    expect(p.loja.ler().retidos).toEqual([]);
    expect(raiz.querySelector(".arquivos-retidos")).toBeNull();
  });

  it("a click and a change of the store both switch the tab", () => {
    const p = painelPronto();
    act(() => render(<Painel painel={p} />, raiz));
    const estilos = [...raiz.querySelectorAll<HTMLButtonElement>(".item-da-aba")].find((b) => b.textContent === "Estilos")!;
    act(() => estilos.click());
    expect(p.loja.ler().aba).toBe("estilos");
    expect(titulo()).toBe("Estilos");
    expect(estilos.getAttribute("aria-current")).toBe("page");
    act(() => p.loja.definir({ aba: "perfil" }));
    expect(titulo()).toBe("Perfil");
  });

  it("shows the administrator's tab only for an administrator", () => {
    const p = painelPronto();
    p.loja.definir({ aba: "admin" });
    act(() => render(<Painel painel={p} />, raiz));
    expect(itens()).not.toContain("Painel");
    expect(titulo()).toBe("Ditado");
    act(() => p.loja.definir({ administrador: true }));
    expect(itens()).toContain("Painel");
    expect(titulo()).toBe("Painel");
  });

  it("in demo mode an address with \"admin\" in its query offers the tab, alone under a shield, with the sample", async () => {
    const abrir = async (consulta: string) => {
      const p = criarControleDoPainel({ ponte: criarPonte({}, true), desenvolvimento: true, amostras: AMOSTRAS, consulta });
      await p.iniciar();
      await vi.waitFor(() => expect(p.loja.ler().conta).not.toBeNull());
      return p;
    };
    expect((await abrir("?tema=claro")).loja.ler().administrador).toBe(false);
    const p = await abrir("?admin");
    expect(p.loja.ler().administrador).toBe(true);
    act(() => render(<Painel painel={p} />, raiz));
    const grupo = raiz.querySelector('.item-da-aba[data-aba="admin"]')!.closest("section")!;
    expect(grupo.className).toContain("lateral-grupo solto");
    expect(grupo.querySelector("h2")).toBeNull();
    // A shield (a closed outline) and a check mark inside it.
    expect(grupo.querySelector("path")!.getAttribute("d")).toMatch(/^M8 1\.5l5 2v4.*zM5\.5 8l1\.8 1\.8/);
    act(() => grupo.querySelector<HTMLButtonElement>(".item-da-aba")!.click());
    await vi.waitFor(() => expect(raiz.querySelector('.aba[data-aba="admin"]')?.textContent).toContain("1.284"), {
      timeout: 5000,
    });
  });

  it.each(ABAS.map((a) => [a.chave, a.titulo]))("the %s tab renders under its title", (chave, t) => {
    falsa.responder("perfil_dados", { nome: "", email: "", criado_em: "" }).responder("perfil_foto", null);
    const p = painelPronto();
    p.loja.definir({ aba: chave, administrador: true });
    act(() => render(<Painel painel={p} />, raiz));
    expect(titulo()).toBe(t);
    expect(raiz.querySelector(`.aba[data-aba="${chave}"]`)).not.toBeNull();
  });

  it("shows nothing but the opening until both settings and account have arrived", () => {
    const p = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false });
    act(() => render(<Painel painel={p} />, raiz));
    act(() => p.loja.definir({ conta }));
    expect(raiz.querySelector(".abertura")).not.toBeNull();
    expect(raiz.querySelector(".painel, .entrada")).toBeNull();
    act(() => p.loja.definir({ config: { ...CONFIG_PADRAO, onboarding_visto: true } }));
    expect(raiz.querySelector(".painel")).not.toBeNull();
  });

  it("signed out with the onboarding not seen: the sign-up screen, without the opening", () => {
    const p = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false });
    act(() => render(<Painel painel={p} />, raiz));
    act(() => p.loja.definir({ config: { ...CONFIG_PADRAO }, conta: { ...conta, entrou: false } }));
    expect(raiz.querySelector(".abertura")).toBeNull();
    expect(raiz.querySelector(".entrada h1")?.textContent).toBe("Cria sua conta.");
  });
});
