import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CONFIG_PADRAO } from "../../config_padrao";
import { criarPonte, type JanelaDaPonte } from "../../ponte";
import { instalarPonteFalsa, type PonteFalsa } from "../../teste/ponte_falsa";
import { criarControleDoPainel } from "../controle";
import { Painel } from "../Painel";

let raiz: HTMLElement;
let falsa: PonteFalsa;
const reduzido = (sim: boolean) =>
  vi.stubGlobal("matchMedia", (q: string) => ({ matches: sim && q.includes("reduce"), media: q }) as MediaQueryList);

const abrir = () => {
  const janela: JanelaDaPonte = {};
  falsa = instalarPonteFalsa(janela, { tocar_som: null });
  const painel = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false });
  painel.loja.definir({ config: { ...CONFIG_PADRAO, instalacao: "x" }, conta: { entrou: false, email: "", cota: null, confirmar: false } });
  act(() => render(<Painel painel={painel} />, raiz));
};

beforeEach(() => {
  raiz = document.createElement("div");
  document.body.append(raiz);
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
  vi.unstubAllGlobals();
});

describe("sign-in intro", () => {
  it("plays the opening cue and moves the mark into place", async () => {
    reduzido(false);
    abrir();
    await vi.waitFor(() => expect(falsa.chamadasDe("tocar_som")).toEqual([{ nome: "abertura" }]));
    await vi.waitFor(() => expect(raiz.querySelector(".entrada.fase-intro")).not.toBeNull());
  });

  it("with reduced motion: ready at once, no cue", async () => {
    reduzido(true);
    abrir();
    expect(raiz.querySelector(".entrada.fase-pronto")).not.toBeNull();
    await new Promise((r) => setTimeout(r, 0));
    expect(falsa.chamadasDe("tocar_som")).toEqual([]);
  });
});
