// What the Rascunho tab derives: a row's title and preview, the search over titles and plain texts, the word
// count, and a rewrite's answer as editor HTML (paragraphs of escaped text). Pure functions, save for what
// they keep of a note's plain text: reading a body costs a parse, and a list may hold 10,000 of them.
import { ordenarNotas, previaDaNota, primeiros, textoPlano, TITULO_SEM_NOME } from "../../../editor/notas";
import type { Nota } from "../../../comandos.gerado";

export const TITULO_NA_LISTA = 60;

// A row's texts, per note record: a list the program sends makes new records, a change here makes one.
const linhas = new WeakMap<Nota, { titulo: string; previa: string }>();

export function linhaDaNota(n: Nota): { titulo: string; previa: string } {
  let l = linhas.get(n);
  if (!l) {
    const previa = previaDaNota(n, "Vazia");
    const titulo = n.titulo.trim() || (previa === "Vazia" ? TITULO_SEM_NOME : primeiros(previa, TITULO_NA_LISTA));
    l = { titulo, previa };
    linhas.set(n, l);
  }
  return l;
}

// The lower-cased plain text of each note the search has read, by id, with the body it was read from: a
// list the program sends again holds the same bodies in new records, and they are not read again.
const lidos = new Map<string, { corpo: string; texto: string }>();

function textoDeBusca(n: Nota): string {
  const lido = lidos.get(n.id);
  if (lido && lido.corpo === n.corpo) {
    lido.corpo = n.corpo; // the arriving list's copy, so the old list's can go
    return lido.texto;
  }
  const texto = textoPlano(n.corpo).toLowerCase();
  lidos.set(n.id, { corpo: n.corpo, texto });
  return texto;
}

// `ordenadas` in the list's order already (ordenarNotas).
export function filtrarNotas(ordenadas: readonly Nota[], busca: string): readonly Nota[] {
  const termo = busca.trim().toLowerCase();
  if (!termo) return ordenadas;
  // Notes gone from the list leave what was read of them.
  if (lidos.size > ordenadas.length * 2) {
    const ids = new Set(ordenadas.map((n) => n.id));
    for (const id of lidos.keys()) if (!ids.has(id)) lidos.delete(id);
  }
  return ordenadas.filter((n) => {
    const texto = textoDeBusca(n);
    // An untitled note's title is the start of its text, or "Nota sem título" when it has none.
    const titulo = n.titulo.trim() ? n.titulo.trim().toLowerCase() : texto ? "" : TITULO_SEM_NOME.toLowerCase();
    return titulo.includes(termo) || texto.includes(termo);
  });
}

export function notasDaBusca(notas: readonly Nota[], busca: string): Nota[] {
  return [...filtrarNotas(ordenarNotas(notas), busca)];
}

export const contarPalavras = (texto: string) => texto.split(/\s+/).filter(Boolean).length;

const escapar = (t: string) => t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

export const htmlDaReescrita = (texto: string) =>
  texto
    .split("\n")
    .map((linha) => {
      const l = escapar(linha);
      return l.trim() === "" ? "<p><br></p>" : `<p>${l}</p>`;
    })
    .join("");

export const REESCRITAS = [
  { tipo: "revisar", rotulo: "Revisar", descricao: "Gramática, pontuação e clareza, sem mudar o tom." },
  { tipo: "profissional", rotulo: "Profissional", descricao: "Tom de trabalho, direto, sem enrolação." },
  { tipo: "conciso", rotulo: "Mais conciso", descricao: "Corta o excesso e vai ao ponto." },
] as const;
