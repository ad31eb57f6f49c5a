// The dialogs over the panel and the guided tours: a tour due while a dialog is open waits for it to close.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CONFIG_PADRAO } from "../config_padrao";
import { criarPonte, type JanelaDaPonte } from "../ponte";
import { instalarPonteFalsa, type PonteFalsa } from "../teste/ponte_falsa";
import { criarControleDoPainel, type ControleDoPainel } from "./controle";
import { Painel } from "./Painel";

let raiz: HTMLElement;
let falsa: PonteFalsa;
let painel: ControleDoPainel;
beforeEach(() => {
  vi.useFakeTimers();
  raiz = document.createElement("div");
  document.body.append(raiz);
  const janela: JanelaDaPonte = {};
  falsa = instalarPonteFalsa(janela, { salvar_config: null });
  painel = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false });
  painel.loja.definir({
    config: { ...CONFIG_PADRAO, onboarding_visto: true, abas_vistas: ["rascunho"] },
    conta: { entrou: true, email: "a@b.com", cota: null, confirmar: false },
  });
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
  vi.useRealTimers();
});

const passar = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const esc = () => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));

describe("a tour and the settings", () => {
  it("a tour that comes due while the settings are open starts once they close, and Escape closes the settings alone", async () => {
    act(() => render(<Painel painel={painel} />, raiz));
    act(() => painel.loja.definir({ ajustes: "geral" }));
    expect(raiz.querySelector(".modal-de-ajustes")?.contains(document.activeElement)).toBe(true);
    await passar(2000);
    expect(raiz.querySelector(".balao-do-tour")).toBeNull();

    await esc();
    expect(raiz.querySelector(".modal-de-ajustes")).toBeNull();
    await passar(0);
    expect(raiz.querySelector(".balao-do-tour h3")?.textContent).toBe("A tela que você mais vai ver");
    expect(falsa.chamadas.filter((c) => c.nome === "salvar_config")).toEqual([]);
  });
});
