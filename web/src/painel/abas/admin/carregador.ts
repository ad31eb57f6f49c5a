// The dashboard's loading: every request supersedes the ones before it, so only the newest call's reply or
// failure reaches the screen, and a closed loader (the tab left) drops whatever still arrives. The previous
// reply stays while a newer call runs. Single-threaded, like the page.
import type { PainelAdmin } from "./tipos";

export interface EstadoDoCarregamento {
  resposta: PainelAdmin | null;
  erro: string;
  carregando: boolean;
}

export interface Filtros {
  dias: 7 | 30 | 90;
  // The applied search; empty means none.
  busca: string;
}

export type Buscar = (filtros: Filtros) => Promise<PainelAdmin>;

export interface Carregador {
  ler(): EstadoDoCarregamento;
  pedir(filtros: Filtros): void;
  encerrar(): void;
}

function textoDaFalha(motivo: unknown): string {
  if (typeof motivo === "string") return motivo;
  if (motivo instanceof Error) return motivo.message;
  return String(motivo);
}

export function criarCarregador(buscar: Buscar, aoMudar: (estado: EstadoDoCarregamento) => void): Carregador {
  let estado: EstadoDoCarregamento = { resposta: null, erro: "", carregando: true };
  let vez = 0;
  let encerrado = false;

  const mudar = (parcial: Partial<EstadoDoCarregamento>) => {
    estado = { ...estado, ...parcial };
    aoMudar(estado);
  };

  const pedir = (filtros: Filtros) => {
    if (encerrado) return;
    const minha = ++vez;
    const valeAinda = () => !encerrado && minha === vez;
    mudar({ carregando: true });
    let promessa: Promise<PainelAdmin>;
    try {
      promessa = buscar(filtros);
    } catch (erro) {
      promessa = Promise.reject(erro);
    }
    promessa.then(
      (resposta) => {
        if (valeAinda()) mudar({ resposta, erro: "", carregando: false });
      },
      (motivo) => {
        if (valeAinda()) mudar({ erro: textoDaFalha(motivo), carregando: false });
      },
    );
  };

  return {
    ler: () => estado,
    pedir,
    encerrar: () => {
      encerrado = true;
    },
  };
}
