// The Atalhos tab's rules, apart from the screen: reading the shortcuts as the program sends them and
// creating one (a trigger of at least three characters, not already used, ignoring letter case). Pure.
import type { Atalho } from "../../../comandos.gerado";

export type AtalhoDaPagina = Atalho;

// Shorter triggers would fire in the middle of ordinary sentences.
export const MINIMO_DO_GATILHO = 3;

export function lerAtalhos(v: unknown): AtalhoDaPagina[] {
  return (Array.isArray(v) ? v : [])
    .filter(
      (a): a is Record<string, unknown> =>
        typeof a === "object" && a !== null && typeof a.gatilho === "string" && typeof a.texto === "string",
    )
    .map((a) => ({ gatilho: a.gatilho as string, texto: a.texto as string, ligado: a.ligado !== false }));
}

export type ResultadoDoAtalho =
  | { tipo: "nada" }
  | { tipo: "erro"; nota: string }
  | { tipo: "novo"; lista: AtalhoDaPagina[] };

export function criarAtalho(gatilhoBruto: string, textoBruto: string, lista: AtalhoDaPagina[]): ResultadoDoAtalho {
  const gatilho = gatilhoBruto.trim();
  const texto = textoBruto.trim();
  if (!gatilho || !texto) return { tipo: "nada" };
  // Characters, not UTF-16 units: "ção" is three.
  if ([...gatilho].length < MINIMO_DO_GATILHO)
    return {
      tipo: "erro",
      nota: `Gatilho curto demais. Use pelo menos ${MINIMO_DO_GATILHO} letras, senão ele dispara no meio de qualquer frase.`,
    };
  const chave = gatilho.toLocaleLowerCase("pt-BR");
  if (lista.some((a) => a.gatilho.trim().toLocaleLowerCase("pt-BR") === chave))
    return { tipo: "erro", nota: `Já existe um atalho para "${gatilho}".` };
  return { tipo: "novo", lista: [...lista, { gatilho, texto, ligado: true }] };
}

export const alternarAtalho = (lista: AtalhoDaPagina[], indice: number) =>
  lista.map((a, i) => (i === indice ? { ...a, ligado: !a.ligado } : a));

export const tirarAtalho = (lista: AtalhoDaPagina[], indice: number) => lista.filter((_, i) => i !== indice);
