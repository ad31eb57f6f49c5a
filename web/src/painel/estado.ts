// The panel's shared state, one store every tab reads. It holds what the frame keeps for several tabs; each
// area adds its members when it lands.
import { criarLoja, type Loja } from "../loja";
import type { ChaveDaAba } from "./abas";

export interface EstadoDoPainel {
  aba: ChaveDaAba;
  // An administrator account also sees the administrator's tab.
  administrador: boolean;
}

export const estadoInicial = (): EstadoDoPainel => ({ aba: "ditado", administrador: false });

export type LojaDoPainel = Loja<EstadoDoPainel>;

export const criarLojaDoPainel = (): LojaDoPainel => criarLoja(estadoInicial());
