// The records the page commands carry, by the names the command table's result types use
// (src/lib/resultados_dos_comandos.hpp, web/src/comandos.gerado.ts).
//
// Each is an open record for now: its fields are given here, exactly as the native record's declared keys,
// when the page that reads it lands. Until then a page can pass one along but must narrow what it reads.
export type Registro = { readonly [chave: string]: unknown };

export type AppDoModo = Registro;
export type Atalho = Registro;
export type Config = Registro;
export type Cota = Registro;
export type DadosDoPerfil = Registro;
export type Dicionario = Registro;
export type EstadoDaConta = Registro;
export interface EstadoDoDitado {
  readonly estado: "ocioso" | "gravando" | "transcrevendo" | "colando" | "erro";
  readonly texto: string | null;
  readonly erro: string | null;
  readonly ms: number | null;
  readonly travado: boolean;
}
export type EstatisticasLidas = Registro;
export type Estilo = Registro;
export type Item = Registro;
export type LugarVisto = Registro;
// One note of the notepad and of the panel's Rascunho tab, keys in the native record's order (the pages
// compare whole-list JSON texts, so every note they build keeps this order).
export interface Nota {
  id: string;
  titulo: string;
  corpo: string;
  fixada: boolean;
  criada_em: string;
  atualizada_em: string;
}
export type NotaDeVersao = Registro;
export type PacoteListado = Registro;
export type PainelAdmin = Registro;
export interface PerfilBarra {
  readonly atalho: string;
  readonly modo: string;
  readonly modo_rotulo: string;
  readonly sempre: boolean;
  readonly tema: string;
}

// The payload of "vozelo:modo-do-ditado" (or null): the app in front and the mode chosen for it.
export interface ModoDoDitado {
  readonly app: string;
  readonly modo_rotulo: string;
}
