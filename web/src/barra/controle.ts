// Runs the bar's pure step against the real world: stamps each event with the clock, keeps the state in a
// store for the components, carries out the effects (the two commands, failures ignored) and keeps exactly
// the timers the state asks for: one timeout for the pending exit, a 100 ms tick while recording, and an
// animation frame while a paint report is pending. Clock, timers and frames are injected, so a test can
// drive it with fake time. Single-threaded, like the page.
import { criarLoja, type Loja } from "../loja";
import { ESTADO_INICIAL, TIQUE_DO_RELOGIO, passo, type Efeito, type EstadoDaBarra, type EventoDaBarra } from "./logica";

export interface Ambiente {
  agora(): number;
  depois(ms: number, fn: () => void): () => void;
  proximoQuadro(fn: () => void): () => void;
  executar(efeito: Efeito): void;
}

export interface Controle {
  loja: Loja<EstadoDaBarra>;
  enviar(evento: EventoDaBarra): void;
  // Puts the state in place as it is (the preview), with no timer and no call.
  fixar(estado: EstadoDaBarra): void;
  parar(): void;
}

export function criarControle(ambiente: Ambiente, inicial: EstadoDaBarra = ESTADO_INICIAL): Controle {
  const loja = criarLoja<EstadoDaBarra>(inicial);
  let cancelarSaida: (() => void) | null = null;
  let saidaArmada: number | null = null;
  let cancelarTique: (() => void) | null = null;
  let cancelarQuadro: (() => void) | null = null;
  let parado = false;

  const rearmar = () => {
    const e = loja.ler();
    const em = parado ? null : (e.saida?.em ?? null);
    if (em !== saidaArmada) {
      cancelarSaida?.();
      cancelarSaida = null;
      saidaArmada = em;
      if (em !== null)
        cancelarSaida = ambiente.depois(Math.max(0, em - ambiente.agora()), () => {
          cancelarSaida = null;
          saidaArmada = null;
          enviar({ tipo: "tempo" });
        });
    }
    const relogio = !parado && e.fase === "gravando" && e.inicio > 0;
    if (relogio && !cancelarTique) {
      const tique = () => {
        cancelarTique = ambiente.depois(TIQUE_DO_RELOGIO, () => {
          cancelarTique = null;
          enviar({ tipo: "tempo" });
          if (!cancelarTique && loja.ler().fase === "gravando") tique();
        });
      };
      tique();
    } else if (!relogio && cancelarTique) {
      cancelarTique();
      cancelarTique = null;
    }
    if (!parado && e.pintura && !cancelarQuadro) {
      cancelarQuadro = ambiente.proximoQuadro(() => {
        cancelarQuadro = null;
        enviar({ tipo: "quadro" });
      });
    } else if ((parado || !e.pintura) && cancelarQuadro) {
      cancelarQuadro();
      cancelarQuadro = null;
    }
  };

  const enviar = (evento: EventoDaBarra) => {
    if (parado) return;
    const { estado, efeitos } = passo(loja.ler(), evento, ambiente.agora());
    loja.definir(() => estado);
    rearmar();
    for (const efeito of efeitos) ambiente.executar(efeito);
  };

  return {
    loja,
    enviar,
    fixar: (estado) => {
      loja.definir(() => estado);
    },
    parar: () => {
      parado = true;
      rearmar();
    },
  };
}
