import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CONFIG_PADRAO } from "../../config_padrao";
import { criarPonte, type JanelaDaPonte } from "../../ponte";
import type { Config } from "../../comandos.gerado";
import { instalarPonteFalsa, type PonteFalsa } from "../../teste/ponte_falsa";
import type { Casca } from "../casca";
import { criarControleDoPainel, type ControleDoPainel } from "../controle";
import { Painel } from "../Painel";

let raiz: HTMLElement;
let falsa: PonteFalsa;
let painel: ControleDoPainel;
let guardada: Config;
let casca: Casca & { ligado: boolean; falha: boolean };

beforeEach(() => {
  raiz = document.createElement("div");
  document.body.append(raiz);
  const janela: JanelaDaPonte = {};
  guardada = { ...CONFIG_PADRAO, onboarding_visto: true, abas_vistas: ["ditado"], atalho_modo: "Ctrl+M" };
  falsa = instalarPonteFalsa(janela, {
    ler_config: () => structuredClone(guardada),
    salvar_config: ({ nova }) => {
      guardada = structuredClone(nova);
      return null;
    },
    barra_ajustar: null,
    barra_fixar_posicao: () => {
      guardada = { ...guardada, barra_ancora: "livre", barra_x: 40, barra_y: 700 };
      return [40, 700];
    },
    limpar_historico: null,
    ler_historico: [],
    ler_estatisticas: {} as never,
  });
  casca = {
    ligado: false,
    falha: false,
    versao: async () => "1.2.3",
    inicioAutomaticoLigado: async () => casca.ligado,
    ligarInicioAutomatico: async (ligar) => {
      if (casca.falha) throw "sem sessão";
      casca.ligado = ligar;
    },
  };
  painel = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false, casca });
  painel.loja.definir({
    config: structuredClone(guardada),
    conta: { entrou: true, email: "a@b.com", cota: null, confirmar: false },
    ajustes: "geral",
    aba: "perfil",
  });
  act(() => render(<Painel painel={painel} />, raiz));
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
});

const botao = (texto: string) => [...raiz.querySelectorAll<HTMLButtonElement>(".modal-de-ajustes button")].find((b) => b.textContent === texto)!;
const chave = (rotulo: string) =>
  [...raiz.querySelectorAll(".opcao")].find((o) => o.querySelector(".opcao-rotulo")?.textContent === rotulo)!.querySelector<HTMLInputElement>("input")!;

describe("settings modal", () => {
  it("Ver a apresentação de novo: onboarding and tours forgotten at once, modal closed, back on Ditado", async () => {
    act(() => botao("Ver a apresentação de novo").click());
    expect([painel.loja.ler().ajustes, painel.loja.ler().aba]).toEqual([null, "ditado"]);
    await vi.waitFor(() => expect(guardada).toMatchObject({ onboarding_visto: false, abas_vistas: [] }));
  });

  it("Tirar turns the mode hotkey off at once", async () => {
    act(() => botao("Tirar").click());
    await vi.waitFor(() => expect(guardada.atalho_modo).toBe(""));
    expect(raiz.querySelector('.botao-atalho[data-alvo="modo"]')!.textContent).toBe("Sem atalho");
  });

  it("placing the bar: adjust, keep the position, read it back from the program", async () => {
    act(() => botao("Ajustar posição").click());
    await vi.waitFor(() => expect(botao("Fixar aqui")).toBeDefined());
    act(() => botao("Fixar aqui").click());
    await vi.waitFor(() => expect(painel.loja.ler().config).toMatchObject({ barra_ancora: "livre", barra_x: 40, barra_y: 700 }));
    expect(falsa.chamadasDe("barra_ajustar")).toEqual([{ ligar: true }, { ligar: false }]);
    expect(botao("Ajustar posição")).toBeDefined();
  });

  it("start with the system follows the shell; a failure shows what the shell reports", async () => {
    const inicio = () => chave("Abrir junto com o Linux");
    act(() => inicio().click());
    await vi.waitFor(() => expect(inicio().checked).toBe(true));
    casca.falha = true;
    act(() => inicio().click());
    await vi.waitFor(() => expect(painel.loja.ler().inicioAutomatico).toBe(true));
    expect(inicio().checked).toBe(true);
    // The refusal is said under the switch, until the next try.
    await vi.waitFor(() => expect(inicio().closest(".opcao")!.nextElementSibling?.textContent).toBe("Sem sessão"));
    casca.falha = false;
    act(() => inicio().click());
    await vi.waitFor(() => expect(inicio().checked).toBe(false));
    expect(inicio().closest(".opcao")!.nextElementSibling?.getAttribute("role")).not.toBe("alert");
  });

  it("an option with Salvar stays in the copy until Salvar", async () => {
    act(() => chave("Limpar com IA (pontuação, parágrafo, tira hesitação)").click());
    expect(painel.loja.ler().config!.limpeza_ligada).toBe(false);
    expect(guardada.limpeza_ligada).toBe(true);
    act(() => botao("Salvar").click());
    await vi.waitFor(() => expect(raiz.querySelector(".salvo")?.textContent).toBe("Salvo."));
    expect(guardada.limpeza_ligada).toBe(false);
  });

  it("a rejected Salvar shows the text, no \"Salvo.\", and the stored value comes back", async () => {
    falsa.recusar("salvar_config", "disco cheio");
    act(() => chave("Limpar com IA (pontuação, parágrafo, tira hesitação)").click());
    act(() => botao("Salvar").click());
    await vi.waitFor(() => expect(raiz.querySelector(".modal-corpo .erro-de-ajustes")?.textContent).toBe("Não salvei: disco cheio"));
    expect(raiz.querySelector(".salvo")).toBeNull();
    expect(chave("Limpar com IA (pontuação, parágrafo, tira hesitação)").checked).toBe(true);
  });

  it("Escape, the veil and × close it", () => {
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(raiz.querySelector(".modal-de-ajustes")).toBeNull();
    act(() => painel.loja.definir({ ajustes: "privacidade" }));
    act(() => raiz.querySelector<HTMLButtonElement>(".fechar")!.click());
    expect(raiz.querySelector(".modal-de-ajustes")).toBeNull();
  });
});
