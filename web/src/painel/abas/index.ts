// The panel's tabs in side-bar order: each has its folder here (abas/<chave>/), its title and its group. The
// administrator's tab belongs to no group and shows only for an administrator account.
import type { ComponentType } from "preact";
import { Ditado } from "./ditado/Ditado";
import { Rascunho } from "./rascunho/Rascunho";
import { Dicionario } from "./dicionario/Dicionario";
import { Estilos } from "./estilos/Estilos";
import { Atalhos } from "./atalhos/Atalhos";
import { Insights } from "./insights/Insights";
import { Perfil } from "./perfil/Perfil";
import { Admin } from "./admin/Admin";

export type ChaveDaAba = "ditado" | "rascunho" | "dicionario" | "estilos" | "atalhos" | "insights" | "perfil" | "admin";

export interface Aba {
  chave: ChaveDaAba;
  titulo: string;
  grupo: "Escrever" | "Ajustar" | "Acompanhar" | null;
  Componente: ComponentType;
}

export const ABAS: readonly Aba[] = [
  { chave: "ditado", titulo: "Ditado", grupo: "Escrever", Componente: Ditado },
  { chave: "rascunho", titulo: "Rascunho", grupo: "Escrever", Componente: Rascunho },
  { chave: "dicionario", titulo: "Dicionário", grupo: "Ajustar", Componente: Dicionario },
  { chave: "estilos", titulo: "Estilos", grupo: "Ajustar", Componente: Estilos },
  { chave: "atalhos", titulo: "Atalhos", grupo: "Ajustar", Componente: Atalhos },
  { chave: "insights", titulo: "Insights", grupo: "Acompanhar", Componente: Insights },
  { chave: "perfil", titulo: "Perfil", grupo: "Acompanhar", Componente: Perfil },
  { chave: "admin", titulo: "Painel", grupo: null, Componente: Admin },
];
