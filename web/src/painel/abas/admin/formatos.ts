// How the administrator's tab writes its figures: counts with a point between thousands, percents and
// minutes to the nearest whole number (halves up), money in reais, durations, day/month dates in local time
// and the "last use" distance in days. Pure functions of their arguments (and of the local time zone).

// A whole count in the pt-BR style, written by hand so it never depends on the locale data at hand.
export function numero(n: number): string {
  if (!Number.isFinite(n)) return "—";
  const inteiro = Math.round(n);
  // Through BigInt, so a count beyond 1e21 keeps its digits instead of turning into an exponent.
  const digitos = BigInt(Math.abs(inteiro)).toString().replace(/\B(?=(\d{3})+(?!\d))/g, ".");
  return inteiro < 0 ? `-${digitos}` : digitos;
}

// The share a / b in whole percent, halves up. The caller makes sure b is not 0; a quotient of two whole
// numbers that lies exactly on a half is exact in floating point, so the half always goes up.
export function porcento(a: number, b: number): number {
  return Math.floor((a * 100) / b + 0.5);
}

const reais = new Intl.NumberFormat("pt-BR", { style: "currency", currency: "BRL" });

// Cents (fractions of a cent included) as reais. The cents are rounded first, so 19870.5 cents reads
// R$ 198,71 rather than falling to the binary neighbour of 198.705 below it.
export function dinheiro(centavos: number | null): string {
  if (centavos === null || !Number.isFinite(centavos)) return "—";
  return reais.format(Math.floor(centavos + 0.5) / 100);
}

const horas = new Intl.NumberFormat("pt-BR", { maximumFractionDigits: 1 });

export function duracao(segundos: number): string {
  if (!Number.isFinite(segundos)) return "—";
  if (segundos < 3600) return `${Math.floor(segundos / 60 + 0.5)} min`;
  return `${horas.format(segundos / 3600)} h`;
}

const doisDigitos = (n: number) => String(n).padStart(2, "0");

// Day and month of a timestamp in local time; "nunca" without one. A text that is no date is shown as it
// came rather than as a made-up date.
export function data(iso: string | null): string {
  if (iso === null) return "nunca";
  const t = new Date(iso);
  if (Number.isNaN(t.getTime())) return iso;
  return `${doisDigitos(t.getDate())}/${doisDigitos(t.getMonth() + 1)}`;
}

// Days between the local midnight of the last dictation and today's.
export function ultimoUso(iso: string | null, agora: Date): string {
  if (iso === null) return "nunca ditou";
  const t = new Date(iso);
  if (Number.isNaN(t.getTime())) return iso;
  const meiaNoite = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  // Rounded, because a day across a daylight-saving change is an hour shorter or longer.
  const dias = Math.round((meiaNoite(agora) - meiaNoite(t)) / 86_400_000);
  if (dias <= 0) return "hoje";
  if (dias === 1) return "ontem";
  return `${dias} dias`;
}
