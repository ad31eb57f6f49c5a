// The Dicionário tab's rules, apart from the screen: reading the dictionary and the packs as the program
// sends them, adding a term or a correction, switching a pack, and the word count against the limit per
// dictation. Pure functions.
import type { Correcao } from "../../../comandos.gerado";

export type { Correcao };

// `pacotes` absent means "the default packs", which is not the same as an empty list (no pack at all).
export type DicionarioDaPagina = { termos: string[]; correcoes: Correcao[]; pacotes?: string[] };

export type Pacote = { id: string; nome: string; sobre: string; termos: string[]; ligado: boolean };

// The program cuts the vocabulary of one dictation at this many words; the tab only warns.
export const MAXIMO_DE_PALAVRAS = 96;

const texto = (v: unknown) => (typeof v === "string" ? v : "");
const textos = (v: unknown) => (Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : []);
const registro = (v: unknown): Record<string, unknown> | null =>
  typeof v === "object" && v !== null && !Array.isArray(v) ? (v as Record<string, unknown>) : null;

export function lerDicionario(v: unknown): DicionarioDaPagina {
  const r = registro(v) ?? {};
  const correcoes = (Array.isArray(r.correcoes) ? r.correcoes : [])
    .map(registro)
    .filter((c): c is Record<string, unknown> => c !== null && typeof c.de === "string" && typeof c.para === "string")
    .map((c) => ({ de: c.de as string, para: c.para as string }));
  const d: DicionarioDaPagina = { termos: textos(r.termos), correcoes };
  if (Array.isArray(r.pacotes)) d.pacotes = textos(r.pacotes);
  return d;
}

export function lerPacotes(v: unknown): Pacote[] {
  return (Array.isArray(v) ? v : [])
    .map(registro)
    .filter((p): p is Record<string, unknown> => p !== null && typeof p.id === "string")
    .map((p) => ({
      id: p.id as string,
      nome: texto(p.nome),
      sobre: texto(p.sobre),
      termos: textos(p.termos),
      ligado: p.ligado === true,
    }));
}

const igualSemCaixa = (a: string, b: string) => a.trim().toLocaleLowerCase("pt-BR") === b.trim().toLocaleLowerCase("pt-BR");

export type ResultadoDoTermo =
  | { tipo: "nada" }
  | { tipo: "nota"; nota: string }
  | { tipo: "novo"; dicionario: DicionarioDaPagina };

export function adicionarTermo(bruto: string, d: DicionarioDaPagina, pacotes: Pacote[]): ResultadoDoTermo {
  const termo = bruto.trim();
  if (!termo) return { tipo: "nada" };
  if (d.termos.some((t) => igualSemCaixa(t, termo))) return { tipo: "nota", nota: `"${termo}" já está no dicionário.` };
  const pacote = pacotes.find((p) => p.ligado && p.termos.some((t) => igualSemCaixa(t, termo)));
  if (pacote)
    return { tipo: "nota", nota: `"${termo}" já vem no pacote ${pacote.nome}, o Vozelo acerta sem cadastrar.` };
  return { tipo: "novo", dicionario: { ...d, termos: [...d.termos, termo] } };
}

export const tirarTermo = (d: DicionarioDaPagina, indice: number): DicionarioDaPagina => ({
  ...d,
  termos: d.termos.filter((_, i) => i !== indice),
});

export function adicionarCorrecao(de: string, para: string, d: DicionarioDaPagina): DicionarioDaPagina | null {
  const a = de.trim();
  const b = para.trim();
  if (!a || !b) return null;
  return { ...d, correcoes: [...d.correcoes, { de: a, para: b }] };
}

export const tirarCorrecao = (d: DicionarioDaPagina, indice: number): DicionarioDaPagina => ({
  ...d,
  correcoes: d.correcoes.filter((_, i) => i !== indice),
});

// The packs with one switched, and the dictionary's new `pacotes`: the ids that are on, in the packs' order
// (an empty list when the last one went off).
export function alternarPacote(
  pacotes: Pacote[],
  id: string,
  d: DicionarioDaPagina,
): { pacotes: Pacote[]; dicionario: DicionarioDaPagina } {
  const novos = pacotes.map((p) => (p.id === id ? { ...p, ligado: !p.ligado } : p));
  return { pacotes: novos, dicionario: { ...d, pacotes: novos.filter((p) => p.ligado).map((p) => p.id) } };
}

export const palavrasPorDitado = (d: DicionarioDaPagina, pacotes: Pacote[]) =>
  d.termos.length + pacotes.filter((p) => p.ligado).reduce((t, p) => t + p.termos.length, 0);

export function notaDoLimite(d: DicionarioDaPagina, pacotes: Pacote[]): string | null {
  const total = palavrasPorDitado(d, pacotes);
  if (total <= MAXIMO_DE_PALAVRAS) return null;
  return (
    `Cabem ${MAXIMO_DE_PALAVRAS} palavras por ditado e você está em ${total}. Os seus termos vão na frente: ` +
    "quem fica de fora é o fim dos pacotes, nunca o que você cadastrou. Desligue um pacote que não é do seu " +
    "dia a dia pra abrir espaço."
  );
}
