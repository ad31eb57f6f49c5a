// A count of one in the tabs: the words after the number agree with it.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { CONFIG_PADRAO } from "../../config_padrao";
import * as ponte from "../../ponte";
import type { EstatisticasLidas } from "../../comandos.gerado";
import { instalarPonteFalsa, type PonteFalsa } from "../../teste/ponte_falsa";
import { criarControleDoPainel, type ControleDoPainel } from "../controle";
import { Painel } from "../Painel";

const hoje = Math.floor((Date.now() / 1000 - 3 * 3600) / 86_400);
// One dictation of one word, today.
const UMA: EstatisticasLidas = {
  ditados: 1, palavras: 1, segundos_falados: 1, ms_ciclo: 0, dia: hoje, ditados_hoje: 1, palavras_hoje: 1, dias_seguidos: 1,
  dias: [{ dia: hoje, ditados: 1, palavras: 1, segundos_falados: 1 }],
  horas: Array.from({ length: 24 }, (_, h) => (h === 10 ? 1 : 0)),
  segundos_economizados: 1, media_ms: 900, palavras_por_minuto: 1, ppm_teclado: 40,
};

let raiz: HTMLElement;
let falsa: PonteFalsa;
let painel: ControleDoPainel;
const assentar = async () => {
  for (let i = 0; i < 6; i++) await act(() => new Promise<void>((pronto) => setTimeout(pronto, 0)));
};
const texto = (seletor: string) => [...raiz.querySelectorAll(seletor)].map((e) => e.textContent?.trim());

beforeEach(() => {
  raiz = document.createElement("div");
  document.body.append(raiz);
  falsa = instalarPonteFalsa(globalThis as unknown as ponte.JanelaDaPonte, {
    ler_atalhos: [{ gatilho: "meu pix", texto: "chave", ligado: true }, { gatilho: "minha assinatura", texto: "Ana", ligado: false }],
  });
  painel = criarControleDoPainel({ ponte, desenvolvimento: false });
  painel.loja.definir({
    config: { ...CONFIG_PADRAO, onboarding_visto: true, abas_vistas: ["ditado", "insights", "atalhos"] },
    conta: { entrou: true, email: "a@b.com", cota: null, confirmar: false },
    estatisticas: UMA,
  });
  act(() => render(<Painel painel={painel} />, raiz));
});
afterEach(() => {
  render(null, raiz);
  raiz.remove();
  falsa.desinstalar();
});

describe("a count of one", () => {
  it("Ditado: today's and the all-time numbers", async () => {
    await assentar();
    expect(texto(".numeros-de-hoje > div")).toEqual(expect.arrayContaining(["1ditado hoje", "1palavra hoje"]));
    expect(texto(".numeros .numero")).toEqual(expect.arrayContaining(["1palavra ditada", "1palavra por minuto", "1dia seguido"]));
  });

  it("Insights: the best day and a day's tooltip", async () => {
    act(() => painel.loja.definir({ aba: "insights" }));
    await assentar();
    expect(raiz.querySelector(".grafico-dias + .legenda")?.textContent).toContain("1 palavra no melhor dia");
    expect(raiz.querySelector(".grafico-dias .coluna:not(.vazia)")?.getAttribute("title")).toMatch(/: 1 palavra em 1 ditado$/);
  });

  it("Atalhos: one switched on", async () => {
    act(() => painel.loja.definir({ aba: "atalhos" }));
    await assentar();
    expect(raiz.querySelector(".aba .contador")?.textContent).toBe("1 ligado");
  });
});
