// How the tabs reach the frame: `usePainel()` gives the frame's control (controle.ts) — its store, the
// command wrapper `chamar`, the settings saves and the reloads. Rendered by the frame, so every tab and
// screen under it has it.
import { createContext } from "preact";
import { useContext } from "preact/hooks";
import type { ControleDoPainel } from "./controle";

export const ContextoDoPainel = createContext<ControleDoPainel | null>(null);

export function usePainel(): ControleDoPainel {
  const c = useContext(ContextoDoPainel);
  if (!c) throw new Error("usePainel fora do painel");
  return c;
}
