// The Estilos tab's rules, apart from the screen: reading styles, apps per style and places seen as the
// program sends them; editing, creating and deleting a style; forgetting a learned rule; and the
// before-and-after examples of the built-in styles. Pure functions.

import type { AppDoModo, Estilo, LugarVisto } from "../../../comandos.gerado";

// The records as the program writes them; the readers below still narrow whatever arrives.
export type EstiloDaPagina = Estilo;
export type AppDoModoDaPagina = AppDoModo;
export type LugarDaPagina = LugarVisto;

// The style the program falls back to, and the one made active when the active style is deleted.
export const ESTILO_PADRAO = "prompt";
// The raw style: no clean-up, so no application is ever pointed at it here.
export const ESTILO_CRU = "cru";

const registro = (v: unknown): Record<string, unknown> | null =>
  typeof v === "object" && v !== null && !Array.isArray(v) ? (v as Record<string, unknown>) : null;
const texto = (v: unknown) => (typeof v === "string" ? v : "");

export function lerEstilos(v: unknown): EstiloDaPagina[] {
  return (Array.isArray(v) ? v : [])
    .map(registro)
    .filter((e): e is Record<string, unknown> => e !== null && typeof e.id === "string")
    .map((e) => ({
      id: e.id as string,
      nome: texto(e.nome),
      instrucao: texto(e.instrucao),
      embutido: e.embutido === true,
      quando: texto(e.quando),
      aprendidos: Array.isArray(e.aprendidos) ? e.aprendidos.filter((r): r is string => typeof r === "string") : [],
    }));
}

export function lerAppsPorModo(v: unknown): Record<string, AppDoModoDaPagina[]> {
  const r = registro(v);
  const saida: Record<string, AppDoModoDaPagina[]> = {};
  if (!r) return saida;
  for (const [modo, lista] of Object.entries(r)) {
    if (!Array.isArray(lista)) continue;
    saida[modo] = lista
      .map(registro)
      .filter((a): a is Record<string, unknown> => a !== null && typeof a.chave === "string")
      .map((a) => ({ chave: a.chave as string, nome: texto(a.nome) || (a.chave as string), embutido: a.embutido === true }));
  }
  return saida;
}

export function lerLugares(v: unknown): LugarDaPagina[] {
  return (Array.isArray(v) ? v : [])
    .map(registro)
    .filter((l): l is Record<string, unknown> => l !== null && typeof l.chave === "string")
    .map((l) => ({
      chave: l.chave as string,
      nome: texto(l.nome) || (l.chave as string),
      modo_hoje: typeof l.modo_hoje === "string" && l.modo_hoje !== "" ? l.modo_hoje : null,
    }));
}

export const substituirEstilo = (lista: EstiloDaPagina[], copia: EstiloDaPagina) =>
  lista.map((e) => (e.id === copia.id ? copia : e));

// The list without the style and the mode to make active: "prompt" when the deleted one was active.
// Built-in styles are never deleted from here.
export function apagarEstilo(
  lista: EstiloDaPagina[],
  id: string,
  modoAtivo: string,
): { lista: EstiloDaPagina[]; novoModo: string | null } {
  const alvo = lista.find((e) => e.id === id);
  if (!alvo || alvo.embutido) return { lista, novoModo: null };
  return { lista: lista.filter((e) => e.id !== id), novoModo: modoAtivo === id ? ESTILO_PADRAO : null };
}

export const NOME_DO_ESTILO_NOVO = "Estilo novo";

export const estiloNovo = (id: string): EstiloDaPagina => ({
  id,
  nome: NOME_DO_ESTILO_NOVO,
  instrucao: "",
  embutido: false,
  quando: "",
  aprendidos: [],
});

export const esquecerRegra = (lista: EstiloDaPagina[], id: string, indice: number) =>
  lista.map((e) => (e.id === id ? { ...e, aprendidos: e.aprendidos.filter((_, i) => i !== indice) } : e));

// The places seen with one now taken to a style (its name shown as the style it uses today).
export const levarLugar = (lugares: LugarDaPagina[], chave: string, nomeDoEstilo: string) =>
  lugares.map((l) => (l.chave === chave ? { ...l, modo_hoje: nomeDoEstilo } : l));

export const FALA_DE_EXEMPLO =
  "é… deixa eu ver, precisa arrumar o botão de salvar que tá quebrado, tipo, quando clica não acontece nada, e também mudar a cor do menu né";

export const EXEMPLOS: Readonly<Record<string, readonly string[]>> = {
  prompt: ["Corrigir o botão de salvar que está quebrado: ao clicar, não acontece nada.", "Mudar a cor do menu."],
  whatsapp: [
    "Precisa arrumar o botão de salvar que tá quebrado, quando clica não acontece nada, e também mudar a cor do menu, né?",
  ],
  email: [
    "Precisa arrumar o botão de salvar que está quebrado, pois, ao clicar, não acontece nada. Também é necessário mudar a cor do menu.",
  ],
  legenda: [
    "Precisa arrumar o botão de salvar que tá quebrado,",
    "quando clica não acontece nada,",
    "e também mudar a cor do menu, né?",
  ],
};
