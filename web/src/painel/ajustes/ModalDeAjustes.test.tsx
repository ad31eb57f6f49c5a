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
let casca: Casca & { ligado: boolean; falha: boolean; saidas: number };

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
    aplicar_atalho: true,
    suspender_atalhos: null,
    ler_historico: [],
    ler_estatisticas: {} as never,
  });
  casca = {
    ligado: false,
    falha: false,
    saidas: 0,
    sair: async () => void casca.saidas++,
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

  it("without a tray host the data note says how to come back, and its button quits", async () => {
    const nota = () => [...raiz.querySelectorAll(".modal-de-ajustes p.nota")].map((p) => p.textContent).find((t) => t?.startsWith("Fechar a janela"));
    expect(nota()).toContain("Pra sair de verdade, botão direito no ícone da bandeja.");
    expect(botao("Sair do Vozelo")).toBeUndefined();
    act(() => painel.loja.definir({ bandeja: false }));
    expect(nota()).toBe(
      "Fechar a janela não fecha o app: ele continua rodando e o atalho continua valendo. Pra voltar pra cá, abre o Vozelo de novo pelo menu de aplicativos. Pra sair de verdade, é neste botão.",
    );
    act(() => botao("Sair do Vozelo").click());
    await vi.waitFor(() => expect(casca.saidas).toBe(1));
  });
});

describe("hotkey capture", () => {
  const tecla = (tipo: "keydown" | "keyup", key: string, code: string) => {
    const ev = new KeyboardEvent(tipo, { key, code, bubbles: true, cancelable: true });
    act(() => void window.dispatchEvent(ev));
    return ev.defaultPrevented;
  };

  it("suspends the hotkeys while it listens, and keeps the keys it saw until they go up", async () => {
    const depois: string[] = [];
    const ouvinte = (ev: KeyboardEvent) => depois.push(`${ev.type} ${ev.code}`);
    window.addEventListener("keyup", ouvinte);
    window.addEventListener("keydown", ouvinte);
    try {
      act(() => raiz.querySelector<HTMLButtonElement>('.botao-atalho[data-alvo="fala"]')!.click());
      await vi.waitFor(() => expect(falsa.chamadasDe("suspender_atalhos")).toEqual([{ suspender: true }]));
      tecla("keydown", "Control", "ControlLeft");
      tecla("keydown", " ", "Space");
      // The first release ends the capture with Ctrl+Space; the hotkeys come back.
      tecla("keyup", "Control", "ControlLeft");
      await vi.waitFor(() => expect(falsa.chamadasDe("aplicar_atalho")).toEqual([{ combo: "Ctrl+Space" }]));
      await vi.waitFor(() => expect(falsa.chamadasDe("suspender_atalhos")).toEqual([{ suspender: true }, { suspender: false }]));
      // Space, still held, repeats and goes up afterwards: neither reaches the page, so no button is pressed.
      depois.length = 0;
      const repeticao = new KeyboardEvent("keydown", { key: " ", code: "Space", repeat: true, bubbles: true, cancelable: true });
      act(() => void window.dispatchEvent(repeticao));
      expect(repeticao.defaultPrevented).toBe(true);
      expect(tecla("keyup", " ", "Space")).toBe(true);
      expect(depois).toEqual([]);
      // Its next press is the page's again.
      expect(tecla("keydown", " ", "Space")).toBe(false);
      expect(depois).toEqual(["keydown Space"]);
    } finally {
      window.removeEventListener("keyup", ouvinte);
      window.removeEventListener("keydown", ouvinte);
    }
  });

  const capturarCtrlEspaco = () => {
    act(() => raiz.querySelector<HTMLButtonElement>('.botao-atalho[data-alvo="fala"]')!.click());
    tecla("keydown", "Control", "ControlLeft");
    tecla("keydown", " ", "Space");
    tecla("keyup", "Control", "ControlLeft");
    tecla("keyup", " ", "Space");
  };

  it("stores the combination it put in force, so closing with Escape keeps it for the next start", async () => {
    capturarCtrlEspaco();
    await vi.waitFor(() => expect(guardada.atalho).toBe("Ctrl+Space"));
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(painel.loja.ler().ajustes).toBeNull();
    expect([guardada.atalho, falsa.chamadasDe("aplicar_atalho")]).toEqual(["Ctrl+Space", [{ combo: "Ctrl+Space" }]]);
  });

  it("puts the stored combination back in force when the settings cannot be written", async () => {
    const antes = guardada.atalho;
    falsa.recusar("salvar_config", "disco cheio");
    capturarCtrlEspaco();
    await vi.waitFor(() => expect(falsa.chamadasDe("aplicar_atalho")).toEqual([{ combo: "Ctrl+Space" }, { combo: antes }]));
    expect([guardada.atalho, painel.loja.ler().config!.atalho]).toEqual([antes, antes]);
  });
});
