// What the Rascunho tab derives: the search over titles and plain texts, the word count, and a rewrite's
// answer as editor HTML (paragraphs of escaped text). Pure functions.
import { ordenarNotas, textoPlano, tituloDaNota } from "../../../editor/notas";
import type { Nota } from "../../../comandos.gerado";

export const TITULO_NA_LISTA = 60;

export function notasDaBusca(notas: readonly Nota[], busca: string): Nota[] {
  const termo = busca.trim().toLowerCase();
  const ordenadas = ordenarNotas(notas);
  if (!termo) return ordenadas;
  return ordenadas.filter(
    (n) => tituloDaNota(n, TITULO_NA_LISTA).toLowerCase().includes(termo) || textoPlano(n.corpo).toLowerCase().includes(termo),
  );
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
