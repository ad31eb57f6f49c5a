// The display formats every tab shares: numbers in the pt-BR style (decimal comma, dot grouping), durations,
// plurals, day numbers of the statistics, the quota's renewal countdown and a note's age. Pure functions.

const MS_POR_DIA = 86_400_000;

// One decimal with a comma, cut rather than rounded so 9,999 never shows as "10,0 mil".
const umaCasa = (x: number) => (Math.floor(x * 10) / 10).toFixed(1).replace(".", ",");

export function numeroCurto(n: number): string {
  if (n < 1000) return String(n);
  if (n < 1_000_000) {
    const mil = n / 1000;
    return `${mil < 10 ? umaCasa(mil) : Math.floor(mil)} mil`;
  }
  return `${umaCasa(n / 1_000_000)} mi`;
}

// Whole numbers with pt-BR digit grouping ("18.420"), without depending on the engine's locale data.
export function milhares(n: number): string {
  const inteiro = Math.trunc(n);
  const sinal = inteiro < 0 ? "-" : "";
  return sinal + String(Math.abs(inteiro)).replace(/\B(?=(\d{3})+(?!\d))/g, ".");
}

export function duracao(segundos: number): string {
  const s = Math.max(0, Math.round(Number.isFinite(segundos) ? segundos : 0));
  if (s < 60) return `${s}s`;
  if (s < 3600) {
    const m = Math.floor(s / 60);
    const resto = s % 60;
    return resto ? `${m}min ${resto}s` : `${m}min`;
  }
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return m ? `${h}h ${m}min` : `${h}h`;
}

export { conforme, plural } from "../plural";

// A statistics day number as the date at 03:00 UTC of that day (its midnight at UTC-3).
export const dataDoDia = (dia: number) => new Date(dia * MS_POR_DIA + 3 * 3_600_000);

// The quota's time left, from whole minutes rounded up: "40min", "5h 3min", "2d 4h". None when it is past.
export function tempoParaRenovar(restanteMs: number): string | null {
  if (!(restanteMs > 0)) return null;
  const m = Math.ceil(restanteMs / 60_000);
  if (m < 60) return `${m}min`;
  const h = Math.floor(m / 60);
  if (h < 24) return `${h}h ${m % 60}min`;
  return `${Math.floor(h / 24)}d ${h % 24}h`;
}

const MESES = ["janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"];
const MESES_CURTOS = ["jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"];
const DIAS_DA_SEMANA = ["domingo", "segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado"];

const doisDigitos = (n: number) => String(n).padStart(2, "0");

// "terça-feira, 05 de março"
export const dataComMes = (d: Date) => `${DIAS_DA_SEMANA[d.getDay()]}, ${doisDigitos(d.getDate())} de ${MESES[d.getMonth()]}`;
// "terça-feira, 05 mar"
export const dataCurta = (d: Date) => `${DIAS_DA_SEMANA[d.getDay()]}, ${doisDigitos(d.getDate())} ${MESES_CURTOS[d.getMonth()]}`;
// "05 de março de 2025"
export const dataComAno = (d: Date) => `${doisDigitos(d.getDate())} de ${MESES[d.getMonth()]} de ${d.getFullYear()}`;
export const horaMinuto = (d: Date) => `${doisDigitos(d.getHours())}:${doisDigitos(d.getMinutes())}`;

export function saudacao(d: Date): string {
  const h = d.getHours();
  return h < 12 ? "Bom dia" : h < 18 ? "Boa tarde" : "Boa noite";
}

// Whether two instants fall on the same local calendar day.
export const mesmoDia = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

// A history day's label: "Hoje", "Ontem" or the short date.
export function rotuloDoDia(d: Date, agora: Date): string {
  if (mesmoDia(d, agora)) return "Hoje";
  const ontem = new Date(agora.getFullYear(), agora.getMonth(), agora.getDate() - 1);
  if (mesmoDia(d, ontem)) return "Ontem";
  return dataCurta(d);
}

// The age of a note's ISO time: nothing when unreadable, then "agora", "há 5 min", "há 3h", "ontem",
// "há 4 dias", or the day and short month.
export function idade(iso: string, agora: Date): string {
  const t = iso ? Date.parse(iso) : NaN;
  if (Number.isNaN(t)) return "";
  const s = Math.max(0, (agora.getTime() - t) / 1000);
  if (s < 60) return "agora";
  if (s < 3600) return `há ${Math.floor(s / 60)} min`;
  if (s < 86_400) return `há ${Math.floor(s / 3600)}h`;
  const dias = Math.floor(s / 86_400);
  if (dias === 1) return "ontem";
  if (dias < 7) return `há ${dias} dias`;
  const d = new Date(t);
  return `${doisDigitos(d.getDate())} ${MESES_CURTOS[d.getMonth()]}`;
}

// Seconds with one decimal written with a decimal point, as the cycle times show ("1.4").
export const segundosComPonto = (ms: number) => (ms / 1000).toFixed(1);
