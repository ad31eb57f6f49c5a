import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CONFIG_PADRAO } from "../../../config_padrao";
import { criarPonte, type JanelaDaPonte } from "../../../ponte";
import { instalarPonteFalsa, type PonteFalsa } from "../../../teste/ponte_falsa";
import { criarControleDoPainel, type ControleDoPainel } from "../../controle";
import { Painel } from "../../Painel";

let raiz: HTMLElement;
let falsa: PonteFalsa;
let painel: ControleDoPainel;
const agora = Math.floor(Date.now() / 1000);
const historico = [
  { texto: "primeiro", ms: 1000, em: agora - 10 },
  { texto: "segundo texto", ms: 1000, em: agora - 20 },
];

beforeEach(() => {
  raiz = document.createElement("div");
  document.body.append(raiz);
  const janela: JanelaDaPonte = {};
  falsa = instalarPonteFalsa(janela, { o_que_aprendi: "uma regra" });
  painel = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false });
  painel.loja.definir({
    config: { ...CONFIG_PADRAO, onboarding_visto: true, modo: "email" },
    conta: { entrou: true, email: "a@b.com", cota: null, confirmar: false },
    historico,
  });
  act(() => render(<Painel painel={painel} />, raiz));
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
});

const abrirCorrecao = (texto: string) => {
  const botao = [...raiz.querySelectorAll<HTMLButtonElement>(".texto-do-ditado")].find((b) => b.textContent === texto)!;
  act(() => botao.click());
  return raiz.querySelector<HTMLTextAreaElement>("textarea.correcao")!;
};
const escrever = (area: HTMLTextAreaElement, texto: string) =>
  act(() => {
    area.value = texto;
    area.dispatchEvent(new Event("input", { bubbles: true }));
  });
const salvar = () =>
  act(() => [...raiz.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === "Salvar correção")!.click());

describe("correcting a dictation", () => {
  it.each([["unchanged", "segundo texto"], ["emptied", "   "]])("%s closes the editor and calls nothing", (_, texto) => {
    escrever(abrirCorrecao("segundo texto"), texto);
    salvar();
    expect(raiz.querySelector("textarea.correcao")).toBeNull();
    expect(falsa.chamadasDe("corrigir_ditado")).toEqual([]);
  });

  it("a search still corrects that very item of the history", async () => {
    falsa.responder("corrigir_ditado", true);
    const busca = raiz.querySelector<HTMLInputElement>(".busca")!;
    act(() => {
      busca.value = "SEGUNDO";
      busca.dispatchEvent(new Event("input", { bubbles: true }));
    });
    escrever(abrirCorrecao("segundo texto"), "  segundo, corrigido ");
    salvar();
    await vi.waitFor(() => expect(painel.loja.ler().propostaDeRegra).toEqual({ regra: "uma regra", modo: "email" }));
    expect(falsa.chamadasDe("corrigir_ditado")).toEqual([{ indice: 1, antes: "segundo texto", depois: "segundo, corrigido" }]);
    expect(painel.loja.ler().historico[1]!.texto).toBe("segundo, corrigido");
  });

  it("when the history moved on (false), no rule is asked for and the row keeps its text", async () => {
    falsa.responder("corrigir_ditado", false);
    escrever(abrirCorrecao("primeiro"), "outro");
    salvar();
    await vi.waitFor(() => expect(raiz.querySelector("textarea.correcao")).toBeNull());
    expect(falsa.chamadasDe("o_que_aprendi")).toEqual([]);
    expect(painel.loja.ler().historico[0]!.texto).toBe("primeiro");
  });

  it("a failed save keeps the editor open with the text", async () => {
    falsa.recusar("corrigir_ditado", "não consegui gravar o histórico");
    escrever(abrirCorrecao("primeiro"), "outro");
    salvar();
    await vi.waitFor(() => expect(raiz.querySelector(".linha.editando .erro")?.textContent).toBe("Não consegui gravar o histórico"));
    expect(raiz.querySelector<HTMLTextAreaElement>("textarea.correcao")!.value).toBe("outro");
  });
});

// A dictation nothing could take is in the history but was never pasted: neither the stage nor its row gives
// it a time to paste; a pasted one keeps its time.
describe("a text that was not pasted", () => {
  it.each([
    [true, " 1.4s do soltar até colar", "1.4s"],
    [false, null, null],
  ])("pasted %s: the stage's time %s, the row's %s", (colado, doPalco, daLinha) => {
    act(() =>
      painel.loja.definir({
        historico: [{ texto: "sem destino", ms: 1420, em: agora - 5, ...(colado ? {} : { colado: false }) }],
        ultimoTexto: "sem destino",
        ultimoMs: 1420,
        ditadoConcluido: { n: 1, texto: "sem destino", fora: true, colado },
      }),
    );
    expect(raiz.querySelector(".palco .ultimo-texto")?.firstChild?.textContent).toBe("sem destino");
    expect(raiz.querySelector(".palco .ultimo-texto .tempo")?.textContent ?? null).toBe(doPalco);
    const linha = raiz.querySelector(".historico .linha")!;
    expect(linha.classList.contains("nao-colada")).toBe(!colado);
    expect(linha.querySelector(".tempo")?.textContent ?? null).toBe(daLinha);
  });
});
