// What the notepad and the Rascunho tab derive from a note list: the order, the plain text, the title and
// preview, and the new note. Lengths count characters (code points), so an emoji is never cut in half.
import type { Nota } from "../comandos.gerado";

export const TITULO_SEM_NOME = "Nota sem título";

// Pinned first; within each group the most recently changed first (ISO texts compare as dates; an empty
// one sorts last). The sort is stable, so equal notes keep the list's order.
export function ordenarNotas(notas: readonly Nota[]): Nota[] {
  return [...notas].sort((a, b) => {
    if (a.fixada !== b.fixada) return a.fixada ? -1 : 1;
    if (a.atualizada_em === b.atualizada_em) return 0;
    return a.atualizada_em > b.atualizada_em ? -1 : 1;
  });
}

// Whether a list the program sent holds the same notes as one the page has, field by field: what the page
// compares an arriving list with, instead of keeping the text of a list that may run to megabytes.
export function mesmasNotas(a: readonly Nota[], b: unknown): boolean {
  return mesmoValor(a, b);
}

function mesmoValor(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const l = b as unknown[];
    return a.length === l.length && a.every((x, i) => mesmoValor(x, l[i]));
  }
  const ca = Object.keys(a), cb = Object.keys(b);
  return (
    ca.length === cb.length &&
    ca.every((k) => Object.prototype.hasOwnProperty.call(b, k) && mesmoValor((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k]))
  );
}

// Read in an inert document (one without a window: nothing in it runs or loads), so a body is never loaded
// into the live page just to count its words. One such document serves every call: making a document per
// body cost a list of 10,000 notes seconds and hundreds of MiB.
let inerte: Document | null = null;

export function textoPlano(html: string): string {
  if (!html) return "";
  inerte ??= document.implementation.createHTMLDocument("");
  const corpo = inerte.body;
  corpo.innerHTML = html;
  for (const el of [...corpo.querySelectorAll("script, style, template")]) el.remove();
  // Blocks and line breaks part words, as they do on screen ("<h2>A</h2><p>B</p>" reads "A B").
  for (const el of [...corpo.querySelectorAll("p, div, h1, h2, h3, h4, h5, h6, li, blockquote, pre, br")]) el.after(" ");
  const texto = (corpo.textContent ?? "").replace(/\s+/g, " ").trim();
  corpo.textContent = "";
  return texto;
}

export function primeiros(texto: string, n: number): string {
  return Array.from(texto).slice(0, n).join("");
}

export function tituloDaNota(nota: Nota, tamanho = 40): string {
  const t = nota.titulo.trim();
  if (t) return t;
  return primeiros(textoPlano(nota.corpo), tamanho) || TITULO_SEM_NOME;
}

export function previaDaNota(nota: Nota, vazia = "vazia"): string {
  return primeiros(textoPlano(nota.corpo), 60) || vazia;
}

export function agoraIso(agora: () => Date = () => new Date()): string {
  return agora().toISOString();
}

export function novoId(): string {
  const c = globalThis.crypto as Crypto | undefined;
  if (c && typeof c.randomUUID === "function") return c.randomUUID();
  return `n-${Date.now()}`;
}

// Keys in the native record's order: the pages compare whole-list JSON texts, so every note they build keeps it.
export function novaNota(quando: string): Nota {
  return { id: novoId(), titulo: "", corpo: "", fixada: false, criada_em: quando, atualizada_em: quando };
}
