// How the Dicionário, Estilos and Atalhos tabs save a whole record: the tab shows its new copy at once, but
// says "Salvo" only when the command resolved. A rejection shows the command's own text, and once no save
// of the tab is still on its way the tab reads the stored record again, so the screen never keeps a copy the
// program did not keep (it would vanish at the next start). Single-threaded, like every page script.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";

export type EstadoDoSalvamento =
  | { fase: "parado" }
  | { fase: "salvando" }
  | { fase: "salvo" }
  | { fase: "recusado"; texto: string };

export interface Salvamento<T> {
  estado: EstadoDoSalvamento;
  salvar(valor: T): Promise<boolean>;
}

export function textoDaRecusa(motivo: unknown): string {
  if (typeof motivo === "string" && motivo.trim() !== "") return motivo;
  if (motivo instanceof Error && motivo.message) return motivo.message;
  return "o Vozelo não disse o motivo";
}

// The logic apart from Preact, so it can be tested without a DOM.
export function criarSalvador<T>(
  enviar: (valor: T) => Promise<unknown>,
  recarregar: () => Promise<unknown>,
  avisar: (estado: EstadoDoSalvamento) => void,
): (valor: T) => Promise<boolean> {
  let ultimo = 0;
  let pendentes = 0;
  let recarregarNoFim = false;

  const terminar = () => {
    pendentes -= 1;
    if (pendentes > 0 || !recarregarNoFim) return;
    recarregarNoFim = false;
    recarregar().catch(() => {});
  };

  return async (valor: T) => {
    const meu = ++ultimo;
    pendentes += 1;
    avisar({ fase: "salvando" });
    try {
      await enviar(valor);
      // Only the newest save speaks for the screen: it carried every change made before it.
      if (meu === ultimo) avisar({ fase: "salvo" });
      return true;
    } catch (motivo) {
      recarregarNoFim = true;
      avisar({ fase: "recusado", texto: textoDaRecusa(motivo) });
      return false;
    } finally {
      terminar();
    }
  };
}

export function useSalvamento<T>(
  enviar: (valor: T) => Promise<unknown>,
  recarregar: () => Promise<unknown>,
): Salvamento<T> {
  const [estado, definirEstado] = useState<EstadoDoSalvamento>({ fase: "parado" });
  const vivo = useRef(true);
  useEffect(() => {
    vivo.current = true;
    return () => {
      vivo.current = false;
    };
  }, []);
  const funcoes = useRef({ enviar, recarregar });
  funcoes.current = { enviar, recarregar };
  const salvador = useRef<((valor: T) => Promise<boolean>) | null>(null);
  salvador.current ??= criarSalvador<T>(
    (v) => funcoes.current.enviar(v),
    () => funcoes.current.recarregar(),
    (e) => {
      if (vivo.current) definirEstado(e);
    },
  );
  const salvar = useCallback((valor: T) => salvador.current!(valor), []);
  return { estado, salvar };
}
