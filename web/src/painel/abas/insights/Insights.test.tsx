// The Insights tab's two cards: the page's tells the all-time saving with the words and the speed, the share
// dialog's its own figure, each with its own footer.
import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, expect, it } from "vitest";
import type { EstatisticasLidas } from "../../../comandos.gerado";
import { Insights } from "./Insights";

const hoje = 20_000;
// A week of 400 words a day, at twice the keyboard's speed.
const NUMEROS: EstatisticasLidas = {
  ditados: 7, palavras: 2800, segundos_falados: 700, ms_ciclo: 0, dia: hoje, ditados_hoje: 1, palavras_hoje: 400, dias_seguidos: 7,
  dias: Array.from({ length: 7 }, (_, i) => ({ dia: hoje - 6 + i, ditados: 1, palavras: 400, segundos_falados: 100 })),
  horas: Array.from({ length: 24 }, (_, h) => (h === 9 ? 7 : 0)),
  segundos_economizados: 3500, media_ms: 1200, palavras_por_minuto: 80, ppm_teclado: 40,
};

let raiz: HTMLElement | null = null;
afterEach(() => {
  if (raiz) render(null, raiz);
  raiz?.remove();
  raiz = null;
});

const textos = (seletor: string) =>
  ["numero", "frase", "rodape"].map((c) => raiz!.querySelector(`${seletor} .${c}`)?.textContent?.replace(/\s+/g, " ").trim());

it("the page's card and the share dialog's each tell their own figure", () => {
  raiz = document.createElement("div");
  document.body.append(raiz);
  act(() => render(<Insights estatisticas={NUMEROS} />, raiz!));
  expect(textos(".previa-do-cartao")).toEqual([
    "58min 20s",
    "é o tempo que eu não passei digitando. Falei 2,8 mil palavras a 80 por minuto, enquanto o teclado faz 40.",
    "Só nos últimos 30 dias, seriam 1,2h no teclado.",
  ]);
  const compartilhar = [...raiz.querySelectorAll("button")].find((b) => b.textContent === "Compartilhar")!;
  act(() => compartilhar.click());
  // 2,800 words take 70 min at the keyboard, said in 700 s: 3,500 s saved this week.
  expect(textos(".cartao-para-postar")).toEqual([
    "58 min",
    "que eu não passei digitando essa semana.",
    "Ditei com a minha voz, usando o Vozelo.vozelo.app", // a line break between them
  ]);
});
