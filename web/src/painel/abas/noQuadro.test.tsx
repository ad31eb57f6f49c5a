// The Estilos and Insights tabs inside the frame: they work on the frame's copy (the settings, the styles
// the header's switcher lists, the statistics) instead of one of their own.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { CONFIG_PADRAO } from "../../config_padrao";
import * as ponte from "../../ponte";
import type { Config, EstatisticasLidas, Estilo } from "../../comandos.gerado";
import { instalarPonteFalsa, type PonteFalsa } from "../../teste/ponte_falsa";
import { criarControleDoPainel, type ControleDoPainel } from "../controle";
import { Painel } from "../Painel";

const estilo = (id: string, nome: string, embutido = true): Estilo => ({
  id,
  nome,
  instrucao: `Contexto: ${nome}.`,
  embutido,
  quando: "",
  aprendidos: [],
});

let raiz: HTMLElement;
let falsa: PonteFalsa;
let painel: ControleDoPainel;
let guardada: Config;
let estilosGuardados: Estilo[];

// Lets every answer already given travel through the bridge and the tabs draw it.
const assentar = async () => {
  for (let i = 0; i < 6; i++) await act(() => new Promise<void>((pronto) => setTimeout(pronto, 0)));
};
const ativo = () => raiz.querySelector(".cartao-estilo.ativo")?.getAttribute("data-estilo");
const noSeletor = () => raiz.querySelector(".troca-de-estilo-botao b")?.textContent;
const abrirSeletor = () => act(() => raiz.querySelector<HTMLButtonElement>(".troca-de-estilo-botao")!.click());
const opcoesDoSeletor = () => [...raiz.querySelectorAll(".linha-de-estilo b")].map((b) => b.textContent);

beforeEach(() => {
  raiz = document.createElement("div");
  document.body.append(raiz);
  guardada = { ...CONFIG_PADRAO, onboarding_visto: true, modo: "email", modo_automatico: false };
  estilosGuardados = [estilo("email", "E-mail"), estilo("prompt", "Prompt")];
  falsa = instalarPonteFalsa(globalThis as unknown as ponte.JanelaDaPonte, {
    ler_config: () => structuredClone(guardada),
    salvar_config: ({ nova }) => {
      guardada = structuredClone(nova);
      return null;
    },
    ler_estilos: () => structuredClone(estilosGuardados),
    salvar_estilos: ({ novos }) => {
      estilosGuardados = structuredClone(novos);
      return null;
    },
    novo_id_de_estilo: "estilo-novo-1",
    apps_dos_modos: {},
    lugares_vistos: [],
  });
  painel = criarControleDoPainel({ ponte, desenvolvimento: false });
  painel.loja.definir({
    config: structuredClone(guardada),
    conta: { entrou: true, email: "a@b.com", cota: null, confirmar: false },
    estilos: structuredClone(estilosGuardados),
    aba: "estilos",
  });
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
  falsa.desinstalar();
});

describe("Estilos in the frame", () => {
  it("a style chosen in the header's switcher is the tab's active one at once, and the other way round", async () => {
    act(() => render(<Painel painel={painel} />, raiz));
    await assentar();
    expect([ativo(), noSeletor()]).toEqual(["email", "E-mail"]);

    abrirSeletor();
    act(() => [...raiz.querySelectorAll<HTMLButtonElement>(".linha-de-estilo")][1]!.click());
    expect([ativo(), noSeletor()]).toEqual(["prompt", "Prompt"]);
    await assentar();
    expect(guardada.modo).toBe("prompt");

    // A value the program changed by itself since the page read the settings survives the tab's save.
    guardada = { ...guardada, atalho_modo: "Ctrl+Shift+M" };
    act(() => raiz.querySelector<HTMLElement>('.cartao-estilo[data-estilo="email"]')!.click());
    expect([ativo(), noSeletor()]).toEqual(["email", "E-mail"]);
    await assentar();
    expect(falsa.chamadasDe("salvar_config").map((a) => a.nova.modo)).toEqual(["prompt", "email"]);
    expect(guardada.atalho_modo).toBe("Ctrl+Shift+M");
  });

  it("a style the tab creates is listed by the header's switcher once the program kept it", async () => {
    act(() => render(<Painel painel={painel} />, raiz));
    await assentar();
    act(() => [...raiz.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === "Novo estilo")!.click());
    await assentar();
    expect(falsa.chamadasDe("salvar_estilos")).toHaveLength(1);
    abrirSeletor();
    expect(opcoesDoSeletor()).toEqual(["E-mail", "Prompt", "Estilo novo"]);
  });
});

describe("Insights in the frame", () => {
  it("shows the frame's statistics without reading its own", async () => {
    const estatisticas: EstatisticasLidas = {
      ditados: 3, palavras: 1500, segundos_falados: 60, ms_ciclo: 0, dia: 20_400, ditados_hoje: 3, palavras_hoje: 1500,
      dias_seguidos: 1, dias: [{ dia: 20_400, ditados: 3, palavras: 1500, segundos_falados: 60 }], horas: new Array(24).fill(0),
      segundos_economizados: 2200, media_ms: 1200, palavras_por_minuto: 150, ppm_teclado: 40,
    };
    painel.loja.definir({ aba: "insights", estatisticas });
    act(() => render(<Painel painel={painel} />, raiz));
    await assentar();
    expect(raiz.querySelector(".aba-insights .cartao-numero:nth-child(2) strong")?.textContent).toBe("1,5 mil");
    expect(falsa.chamadasDe("ler_estatisticas")).toEqual([]);
  });
});
