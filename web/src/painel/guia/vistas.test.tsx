// The update chip and the release-notes dialog mounted in the panel, over the fake bridge and a scripted
// shell: what the user sees at each phase and what reaches the program.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CONFIG_PADRAO } from "../../config_padrao";
import { criarPonte, type JanelaDaPonte } from "../../ponte";
import type { Config } from "../../comandos.gerado";
import { instalarPonteFalsa, type PonteFalsa } from "../../teste/ponte_falsa";
import type { AtualizacaoOferecida, Casca } from "../casca";
import { criarControleDoPainel, type ControleDoPainel } from "../controle";
import { Painel } from "../Painel";
import { TOURS } from "./tours";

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
  vi.useRealTimers();
});

const conta = { entrou: true, email: "a@b.com", cota: null, confirmar: false };

interface CascaRoteirizada extends Casca {
  verificacoes: AtualizacaoOferecida | null;
  instalacoes: string[];
  recusaDaInstalacao: string | null;
  reinicios: number;
}

function cascaRoteirizada(): CascaRoteirizada {
  const c: CascaRoteirizada = {
    verificacoes: null,
    instalacoes: [],
    recusaDaInstalacao: null,
    reinicios: 0,
    versao: async () => "0.2.0",
    inicioAutomaticoLigado: async () => false,
    ligarInicioAutomatico: async () => {},
    verificarAtualizacao: async () => c.verificacoes,
    instalarAtualizacao: async (v) => {
      c.instalacoes.push(v);
      if (c.recusaDaInstalacao !== null) throw c.recusaDaInstalacao;
    },
    reiniciar: async () => {
      c.reinicios++;
    },
  };
  return c;
}

function montar(casca: Casca, config: Partial<Config> = {}): ControleDoPainel {
  const p = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false, casca });
  p.loja.definir({ config: { ...CONFIG_PADRAO, onboarding_visto: true, nota_vista: "0.2.0", ...config }, conta, versao: "0.2.0" });
  act(() => render(<Painel painel={p} />, raiz));
  return p;
}

const passar = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
const assentar = () => act(() => new Promise<void>((fim) => setTimeout(fim, 0)));
const chip = () => raiz.querySelector<HTMLButtonElement>(".chip-da-atualizacao");
const botao = (texto: string) =>
  [...raiz.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent?.trim() === texto);

describe("update chip", () => {
  it("installs what the first check finds, retries once, then offers to try again", async () => {
    vi.useFakeTimers();
    falsa.responder("anota_no_diario", null);
    const casca = cascaRoteirizada();
    casca.verificacoes = { versao: "0.3.0", notas: "Mais rápido" };
    casca.recusaDaInstalacao = "o pacote não confere";
    montar(casca);
    expect(chip()).toBeNull();
    await passar(7000);
    expect(casca.instalacoes).toEqual([]);
    await passar(2000);
    expect(casca.instalacoes).toEqual(["0.3.0", "0.3.0"]);
    expect(chip()?.textContent).toBe("Não consegui atualizarTentar de novo");
    expect(chip()?.disabled).toBe(false);
    expect(falsa.chamadasDe("anota_no_diario").map((a) => a.texto)).toEqual([
      "atualização para 0.3.0 falhou: o pacote não confere",
      "atualização para 0.3.0 falhou: o pacote não confere",
    ]);
    casca.recusaDaInstalacao = null;
    await act(() => chip()!.click());
    await passar(0);
    expect(casca.instalacoes).toHaveLength(3);
    expect(chip()?.textContent).toBe("Instalando… o app reabre sozinho");
    expect(chip()?.disabled).toBe(true);
    expect(casca.reinicios).toBe(1);
  });

  it("shows no chip when the check fails or finds nothing, and says who updates a system install", async () => {
    vi.useFakeTimers();
    const casca = cascaRoteirizada();
    casca.verificarAtualizacao = async () => {
      throw "sem rede";
    };
    montar(casca);
    await passar(9000);
    expect(chip()).toBeNull();
    casca.verificarAtualizacao = async () => ({ versao: "0.3.0", notas: "", pelo_sistema: true });
    await passar(2 * 60 * 60 * 1000);
    expect(chip()?.textContent).toBe("Versão 0.3.0 pelo sistema");
    expect(chip()?.disabled).toBe(true);
    expect(chip()?.title).toContain("gerenciador de pacotes");
    expect(casca.instalacoes).toEqual([]);
  });
});

const NOTAS = [
  { versao: "0.2.0", data: "2026-03-03", texto: "Ditado mais rápido.\n\nNovo tema escuro." },
  { versao: "0.1.9", data: "2026-02-10", texto: "Correções." },
];

describe("release notes", () => {
  it("opens the running version's note once, and closing it stores it as seen", async () => {
    falsa.responder("novidades", NOTAS);
    falsa.responder("ler_config", { ...CONFIG_PADRAO, onboarding_visto: true });
    falsa.responder("salvar_config", null);
    montar(cascaRoteirizada(), { nota_vista: "0.1.9" });
    await assentar();
    expect(raiz.querySelector(".dialogo-das-novidades h2")?.textContent).toBe("O que mudou na 0.2.0");
    expect([...raiz.querySelectorAll(".dialogo-das-novidades p")].map((p) => p.textContent)).toEqual([
      "Ditado mais rápido.",
      "Novo tema escuro.",
    ]);
    await act(() => botao("Entendi")!.click());
    await assentar();
    expect(raiz.querySelector(".dialogo-das-novidades")).toBeNull();
    expect(falsa.chamadasDe("salvar_config").map((a) => (a.nova as Config).nota_vista)).toEqual(["0.2.0"]);
  });

  it("going to the full list and closing there stores nothing", async () => {
    falsa.responder("novidades", NOTAS);
    montar(cascaRoteirizada(), { nota_vista: "0.1.9" });
    await assentar();
    await act(() => botao("Ver o que mudou antes")!.click());
    expect(raiz.querySelector(".dialogo-das-novidades h2")?.textContent).toBe("Tudo que mudou no app");
    expect([...raiz.querySelectorAll(".cabeca-da-entrada")].map((c) => c.textContent)).toEqual([
      "0.2.03 de marçoa sua",
      "0.1.910 de fevereiro",
    ]);
    await act(() => raiz.querySelector<HTMLElement>(".veu-das-novidades")!.click());
    expect(raiz.querySelector(".dialogo-das-novidades")).toBeNull();
    expect(falsa.chamadasDe("salvar_config")).toEqual([]);
  });

  it("the side bar's version button fetches the list, and an unreadable feed says so", async () => {
    falsa.recusar("novidades", "sem rede");
    const p = montar(cascaRoteirizada());
    expect(falsa.chamadasDe("novidades")).toEqual([]);
    await act(() => botao("Versão 0.2.0")!.click());
    await assentar();
    expect(p.loja.ler().novidades).toBeNull();
    expect(falsa.chamadasDe("novidades")).toHaveLength(1);
    expect(raiz.querySelector(".dialogo-das-novidades .dica")?.textContent).toBe(
      "Não consegui buscar a lista agora. Tenta de novo daqui a pouco.",
    );
    await act(() => raiz.querySelector<HTMLButtonElement>("[aria-label=Fechar]")!.click());
    expect(raiz.querySelector(".dialogo-das-novidades")).toBeNull();
  });
});

describe("guided tours", () => {
  it("a tab's tour starts once after the delay, walks its steps, and Escape marks the tab seen", async () => {
    vi.useFakeTimers();
    falsa.responder("ler_config", { ...CONFIG_PADRAO, onboarding_visto: true, abas_vistas: ["rascunho"] });
    falsa.responder("salvar_config", null);
    const p = montar(cascaRoteirizada(), { abas_vistas: ["rascunho"] });
    expect(raiz.querySelector(".balao-do-tour")).toBeNull();
    await passar(420);
    expect(raiz.querySelector(".contador-do-tour")?.textContent).toBe(`1 de ${TOURS.ditado!.length}`);
    expect(raiz.querySelector(".balao-do-tour h3")?.textContent).toBe("A tela que você mais vai ver");
    expect(raiz.querySelector(".veu-do-tour")).not.toBeNull();
    expect(botao("Voltar")).toBeUndefined();
    await act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight" }));
    });
    expect(raiz.querySelector(".balao-do-tour h3")?.textContent).toBe("Dois jeitos de ditar");
    expect(raiz.querySelector(".balao-do-tour p b")?.textContent).toBe("Segure");
    expect(raiz.querySelectorAll(".pontos-do-tour .marcado")).toHaveLength(2);
    await act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    });
    await passar(0);
    expect(raiz.querySelector(".balao-do-tour")).toBeNull();
    expect(falsa.chamadasDe("salvar_config").map((a) => (a.nova as Config).abas_vistas)).toEqual([["rascunho", "ditado"]]);
    // Leaving and coming back in the same load does not start it again; the "?" does.
    await act(() => p.loja.definir({ aba: "perfil" }));
    await act(() => p.loja.definir({ aba: "ditado" }));
    await passar(1000);
    expect(raiz.querySelector(".balao-do-tour")).toBeNull();
    const ajuda = raiz.querySelector<HTMLButtonElement>(".botao-do-tour")!;
    expect(ajuda.title).toBe("Como funciona a aba Ditado");
    await act(() => ajuda.click());
    expect(raiz.querySelector(".contador-do-tour")?.textContent).toBe(`1 de ${TOURS.ditado!.length}`);
  });

  it("a tab already seen starts no tour, and switching away before the delay cancels it", async () => {
    vi.useFakeTimers();
    const p = montar(cascaRoteirizada(), { abas_vistas: ["ditado"] });
    await passar(1000);
    expect(raiz.querySelector(".balao-do-tour")).toBeNull();
    await act(() => p.loja.definir({ aba: "estilos" }));
    await passar(200);
    await act(() => p.loja.definir({ aba: "ditado" }));
    await passar(1000);
    expect(raiz.querySelector(".balao-do-tour")).toBeNull();
  });
});
