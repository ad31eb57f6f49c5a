// The panel's tabs in side-bar order: each has its folder here (abas/<chave>/), its title and its group. The
// administrator's tab belongs to no group and shows only for an administrator account.
//
// The contract of a tab (kept small on purpose):
// - A tab is a component `(props: { loja: LojaDoPainel }) => JSX` (it may also take no props). The frame
//   renders only the current tab, under the header that already shows the tab's title; the tab's root is
//   `<section class="aba" data-aba={chave}>` with no title of its own.
// - Shared state: read it from `loja` with `useLoja(loja, (e) => e.estilos)`; the members are in
//   ../estado.ts (settings `config`, account `conta`, the lists `dicionario`, `pacotes`, `estilos`,
//   `appsDosModos`, `lugares`, `atalhos`, `estatisticas`, `historico`, `notas`, ...). The frame fills them at
//   start and on "vozelo:sincronizou", but `notas` only once a tab asks for it (`painel.lerNotas()`, which the
//   Rascunho tab calls when it first opens); a tab does not write them directly except after its own save.
// - The bridge and the frame's operations: `const painel = usePainel()` (../contexto.ts) gives
//   `painel.chamar(nome, args)` (typed like ponte.ts, with the sample answer outside the program in
//   development builds), `painel.salvarAgora({chave: valor})` for settings (resolves true only once saved;
//   a rejection shows in the frame and the stored settings are read back), `painel.recarregar("estilos",
//   ...)` and `painel.recarregarHistorico()` to read lists again, and `painel.casca` for the program's own
//   facilities. After a save of a list that the command rejects, show the text and call `recarregar`.
// - A tab that can also run alone takes the frame's copy through a small adapter (noQuadro.tsx).
// - Outside text (server replies, list entries) is rendered as JSX text, never as HTML.
import type { ComponentType } from "preact";
import type { ChaveDaAba } from "./chave";
import type { PropsDaAba } from "./props";
import { Ditado } from "./ditado/Ditado";
import { Rascunho } from "./rascunho/Rascunho";
import { Dicionario } from "./dicionario/Dicionario";
import { Atalhos } from "./atalhos/Atalhos";
import { Perfil } from "./perfil/Perfil";
import { Admin } from "./admin/Admin";
import { EstilosDoQuadro, InsightsDoQuadro } from "./noQuadro";

export type { ChaveDaAba, PropsDaAba };

export interface Aba {
  chave: ChaveDaAba;
  titulo: string;
  grupo: "Escrever" | "Ajustar" | "Acompanhar" | null;
  Componente: ComponentType<PropsDaAba>;
}

export const ABAS: readonly Aba[] = [
  { chave: "ditado", titulo: "Ditado", grupo: "Escrever", Componente: Ditado },
  { chave: "rascunho", titulo: "Rascunho", grupo: "Escrever", Componente: Rascunho },
  { chave: "dicionario", titulo: "Dicionário", grupo: "Ajustar", Componente: Dicionario },
  { chave: "estilos", titulo: "Estilos", grupo: "Ajustar", Componente: EstilosDoQuadro },
  { chave: "atalhos", titulo: "Atalhos", grupo: "Ajustar", Componente: Atalhos },
  { chave: "insights", titulo: "Insights", grupo: "Acompanhar", Componente: InsightsDoQuadro },
  { chave: "perfil", titulo: "Perfil", grupo: "Acompanhar", Componente: Perfil },
  { chave: "admin", titulo: "Painel", grupo: null, Componente: Admin },
];
