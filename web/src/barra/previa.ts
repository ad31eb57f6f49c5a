// The bar outside the program, for previews: "?fase=NAME" freezes a phase with sample data; without it the
// page loops through a dictation with a synthetic level. Nothing is called and nothing is listened to.
import { ESTADO_INICIAL, NIVEIS, empurrarNivel, type EstadoDaBarra, type Fase } from "./logica";

const FASES: readonly Fase[] = ["parado", "gravando", "transcrevendo", "colando", "pronto", "vazio", "erro", "modo", "ajuste"];

export const eFase = (t: string | null): t is Fase => t !== null && (FASES as readonly string[]).includes(t);

export function estadoDePrevia(fase: Fase, agora: number): EstadoDaBarra {
  const niveis = Array.from({ length: NIVEIS }, (_, i) => Math.abs(Math.sin(0.9 * i)) * (0.35 + 0.13 * (i % 5)));
  return {
    ...ESTADO_INICIAL,
    fase,
    niveis,
    inicio: agora - 7000,
    segundos: 7,
    erro: "microfone: nenhum microfone encontrado",
    resultado: { palavras: 23, ms: 1420 },
    modoNovo: "Prompt de IA",
  };
}

// The demo loop's phases and how long each lasts.
const ROTEIRO: ReadonlyArray<[Fase, number]> = [
  ["gravando", 4200],
  ["transcrevendo", 1400],
  ["colando", 500],
  ["pronto", 2200],
  ["parado", 1600],
];

export function rodarDemonstracao(
  fixar: (e: EstadoDaBarra) => void,
  ler: () => EstadoDaBarra,
  agora: () => number,
): () => void {
  let passo = 0;
  let nivel: ReturnType<typeof setInterval> | null = null;
  let proxima: ReturnType<typeof setTimeout> | null = null;
  const entrar = () => {
    const [fase, dura] = ROTEIRO[passo % ROTEIRO.length]!;
    passo += 1;
    if (nivel) clearInterval(nivel);
    nivel = null;
    const base = estadoDePrevia(fase, agora());
    fixar({ ...base, inicio: agora(), segundos: 0, niveis: fase === "gravando" ? ESTADO_INICIAL.niveis : base.niveis });
    if (fase === "gravando") {
      const inicio = agora();
      nivel = setInterval(() => {
        const t = agora();
        const f = (t % 1400) / 1400;
        const v = Math.abs(Math.sin(3 * Math.PI * f)) * (0.45 + 0.55 * Math.random());
        const e = ler();
        fixar({ ...e, niveis: empurrarNivel(e.niveis, v), segundos: (t - inicio) / 1000 });
      }, 45);
    }
    proxima = setTimeout(entrar, dura);
  };
  entrar();
  return () => {
    if (nivel) clearInterval(nivel);
    if (proxima) clearTimeout(proxima);
  };
}
