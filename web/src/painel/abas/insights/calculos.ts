// What the Insights tab derives from the usage statistics: the saved-time milestones, the last 30 and 7 days,
// the peak hour and the share card's figure. Pure functions over `EstatisticasLidas`.
import { duracao, numeroCurto, plural, umaDecimal } from "./formatos";

export interface DiaLido {
  dia: number;
  ditados: number;
  palavras: number;
  segundos_falados: number;
}

export interface Numeros {
  ditados: number;
  palavras: number;
  segundos_falados: number;
  dias: DiaLido[];
  horas: number[];
  segundos_economizados: number;
  media_ms: number;
  palavras_por_minuto: number;
  ppm_teclado: number;
}

export interface Marco {
  horas: number;
  nome: string;
  comparacao: string;
}

export const MARCOS: readonly Marco[] = [
  { horas: 1, nome: "1 hora", comparacao: "um filme inteiro que você não passou digitando" },
  { horas: 3, nome: "3 horas", comparacao: "uma tarde de trabalho de volta" },
  { horas: 8, nome: "8 horas", comparacao: "um expediente inteiro" },
  { horas: 24, nome: "24 horas", comparacao: "um dia inteiro, sem dormir" },
  { horas: 72, nome: "3 dias", comparacao: "um feriado prolongado" },
  { horas: 168, nome: "1 semana", comparacao: "uma semana inteira, corrida" },
  { horas: 720, nome: "1 mês", comparacao: "um mês de vida que voltou pra você" },
];

const numero = (v: unknown, padrao = 0) => (typeof v === "number" && Number.isFinite(v) ? v : padrao);

// The statistics as the page reads them; anything missing or of the wrong kind counts as zero, so a
// malformed reply shows the empty state instead of breaking the tab.
export function lerNumeros(v: unknown): Numeros | null {
  if (typeof v !== "object" || v === null || Array.isArray(v)) return null;
  const r = v as Record<string, unknown>;
  const dias = Array.isArray(r.dias)
    ? r.dias
        .filter((d): d is Record<string, unknown> => typeof d === "object" && d !== null)
        .map((d) => ({
          dia: numero(d.dia),
          ditados: numero(d.ditados),
          palavras: numero(d.palavras),
          segundos_falados: numero(d.segundos_falados),
        }))
    : [];
  const horas = Array.from({ length: 24 }, (_, i) => (Array.isArray(r.horas) ? numero(r.horas[i]) : 0));
  return {
    ditados: numero(r.ditados),
    palavras: numero(r.palavras),
    segundos_falados: numero(r.segundos_falados),
    dias,
    horas,
    segundos_economizados: numero(r.segundos_economizados),
    media_ms: numero(r.media_ms),
    palavras_por_minuto: numero(r.palavras_por_minuto),
    ppm_teclado: numero(r.ppm_teclado, 40),
  };
}

export interface Progresso {
  alcancado: Marco | null;
  proximo: Marco | null;
  fracao: number;
}

export function progresso(s: number): Progresso {
  let alcancado: Marco | null = null;
  for (const m of MARCOS) if (m.horas * 3600 <= s) alcancado = m;
  const proximo = MARCOS.find((m) => m.horas * 3600 > s) ?? null;
  if (!proximo) return { alcancado, proximo, fracao: 1 };
  const base = (alcancado?.horas ?? 0) * 3600;
  const fracao = (s - base) / (proximo.horas * 3600 - base);
  return { alcancado, proximo, fracao: Math.min(1, Math.max(0, fracao)) };
}

const somaDe = (dias: DiaLido[], chave: "palavras" | "segundos_falados") => dias.reduce((t, d) => t + d[chave], 0);

export interface Periodos {
  ultimos30: DiaLido[];
  palavras30: number;
  horasNoTeclado30: number;
  economiaDaSemana: number;
}

export function periodos(n: Numeros): Periodos {
  const ultimos30 = n.dias.slice(-30);
  const ultimos7 = n.dias.slice(-7);
  const palavras30 = somaDe(ultimos30, "palavras");
  const ppm = n.ppm_teclado > 0 ? n.ppm_teclado : 0;
  const horasNoTeclado30 = ppm ? palavras30 / ppm / 60 : 0;
  const economiaDaSemana = ppm
    ? Math.max(0, (somaDe(ultimos7, "palavras") / ppm) * 60 - somaDe(ultimos7, "segundos_falados"))
    : 0;
  return { ultimos30, palavras30, horasNoTeclado30, economiaDaSemana };
}

export function linhaDoMarco(s: number, p: Progresso): { rotulo: string; manchete: string; proximo: string } {
  const rotulo = p.alcancado ? `Marco: ${p.alcancado.nome}` : "Primeiro marco a caminho";
  const manchete = p.alcancado
    ? `Você já poupou ${duracao(s)}. Isso é ${p.alcancado.comparacao}.`
    : s < 60
      ? "Cada ditado é tempo que volta pra você."
      : `Você já poupou ${duracao(s)}. A primeira hora vem aí.`;
  const proximo = p.proximo
    ? `Próximo marco: ${p.proximo.nome}, ${p.proximo.comparacao}. Faltam ${duracao(p.proximo.horas * 3600 - s)}.`
    : "Você passou de todos os marcos que eu tinha. Vou inventar mais.";
  return { rotulo, manchete, proximo };
}

// The first hour holding the highest count, or null when every count is zero.
export function horaDePico(horas: number[]): number | null {
  let pico = -1;
  let maior = 0;
  horas.forEach((c, h) => {
    if (c > maior) {
      maior = c;
      pico = h;
    }
  });
  return pico < 0 ? null : pico;
}

// The figure and sentence of the share card: the week's saving when it passes two minutes, else the total.
export function figuraDoCartao(s: number, economiaDaSemana: number): { numero: string; frase: string } {
  const semana = economiaDaSemana > 120;
  const segundos = semana ? economiaDaSemana : s;
  const numero = segundos >= 3600 ? duracao(segundos) : `${Math.round(segundos / 60)} min`;
  return {
    numero,
    frase: semana ? "que eu não passei digitando essa semana." : "que eu já economizei sem digitar.",
  };
}

// The page's own card: the all-time saving, what was said and how fast against the keyboard, and the hours
// the last 30 days would have taken at the keyboard (or, below one hour, the product's address). The share
// dialog's card tells its own figure (`figuraDoCartao`).
export function cartaoDaPagina(n: Numeros, horasNoTeclado30: number, site: string): { numero: string; frase: string; rodape: string } {
  const palavras = plural(n.palavras, "palavra", "palavras", numeroCurto(n.palavras));
  return {
    numero: duracao(n.segundos_economizados),
    frase: `é o tempo que eu não passei digitando. Falei ${palavras} a ${Math.round(n.palavras_por_minuto)} por minuto, enquanto o teclado faz ${n.ppm_teclado}.`,
    rodape: horasNoTeclado30 >= 1 ? `Só nos últimos 30 dias, seriam ${umaDecimal(horasNoTeclado30)}h no teclado.` : site,
  };
}

// Bar heights in percent, never below 2 so an empty day still shows.
export const alturas = (valores: number[]) => {
  const maior = Math.max(1, ...valores);
  return valores.map((v) => Math.max(2, (v / maior) * 100));
};
