// The display formats the Insights tab writes its numbers with (pt-BR: decimal comma, dot grouping).
// Pure functions.

const virgula = (texto: string) => texto.replace(".", ",");

// With one decimal, decimal comma: 1.25 gives "1,3".
export const umaDecimal = (n: number) => virgula((Math.round(n * 10) / 10).toFixed(1));

// Thousands grouped the pt-BR way: 18420 gives "18.420".
export const agrupado = (n: number) => Math.round(n).toLocaleString("pt-BR");

// Short counts: 999, "1,5 mil", "18 mil", "2,3 mi". The decimal is decided after rounding, so 9,960 reads
// "10 mil" and 999,800 moves on to "1,0 mi" instead of "1000 mil".
export function numeroCurto(n: number): string {
  if (!Number.isFinite(n)) return "0";
  if (Math.abs(n) < 1000) return String(Math.round(n));
  const mil = n / 1000;
  const umaCasa = Math.round(mil * 10) / 10;
  if (Math.abs(umaCasa) < 10) return `${virgula(umaCasa.toFixed(1))} mil`;
  const inteiro = Math.round(mil);
  if (Math.abs(inteiro) < 1000) return `${inteiro} mil`;
  return `${umaDecimal(n / 1_000_000)} mi`;
}

// Rounded seconds, never negative: "45s", "1min 40s", "3min", "2h 5min", "1h".
export function duracao(segundos: number): string {
  const s = Number.isFinite(segundos) ? Math.max(0, Math.round(segundos)) : 0;
  if (s < 60) return `${s}s`;
  if (s < 3600) {
    const min = Math.floor(s / 60);
    const resto = s % 60;
    return resto ? `${min}min ${resto}s` : `${min}min`;
  }
  const h = Math.floor(s / 3600);
  const min = Math.floor((s % 3600) / 60);
  return min ? `${h}h ${min}min` : `${h}h`;
}

export { conforme, plural } from "../../../plural";

const MESES = ["jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"] as const;

// A statistics day number (days since 1970 at UTC-3) as its date at 03:00 UTC: "05 dez".
export function dataDoDia(dia: number): string {
  const d = new Date((dia * 86_400 + 3 * 3600) * 1000);
  return `${String(d.getUTCDate()).padStart(2, "0")} ${MESES[d.getUTCMonth()]}`;
}

export const horaComDoisDigitos = (h: number) => String(h).padStart(2, "0");
