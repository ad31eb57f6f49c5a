// The words that follow a count agree with it: one takes the singular ("1 palavra colada"), every other
// count the plural ("0 palavras coladas", "1,5 mil palavras"). `escrito` is the number as the page writes
// it (grouped, short), when not as it is. Pure.
export const conforme = (n: number, singular: string, plural: string) => (n === 1 ? singular : plural);

export const plural = (n: number, singular: string, plural: string, escrito: string = String(n)) =>
  `${escrito} ${conforme(n, singular, plural)}`;
