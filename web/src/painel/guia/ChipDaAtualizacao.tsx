// The update chip in the side bar's footer: runs the update step (atualizacao.ts) over the shell's updater.
// It ticks the step once a second with the page's clock; checks, installs, the log line and the restart
// are the step's effects, carried out here. A failed check reads as "nothing new"; every other failure is
// the step's to show. Main thread only, like every page script.
import { useEffect, useRef, useState } from "preact/hooks";
import { usePainel } from "../contexto";
import {
  chipDaAtualizacao,
  estadoInicialDaAtualizacao,
  passoDaAtualizacao,
  type EfeitoDaAtualizacao,
  type EventoDaAtualizacao,
} from "./atualizacao";

export const PASSO_DO_RELOGIO = 1000;

export function ChipDaAtualizacao() {
  const { casca, chamar } = usePainel();
  const estado = useRef(estadoInicialDaAtualizacao());
  const [, redesenhar] = useState(0);

  useEffect(() => {
    let vivo = true;
    const enviar = (ev: EventoDaAtualizacao) => {
      if (!vivo) return;
      const r = passoDaAtualizacao(estado.current, ev, Date.now());
      const mudou = r.estado !== estado.current;
      estado.current = r.estado;
      if (mudou) redesenhar((n) => n + 1);
      for (const ef of r.efeitos) executar(ef);
    };
    const executar = (ef: EfeitoDaAtualizacao) => {
      switch (ef.tipo) {
        case "verificar": {
          const verificar = casca.verificarAtualizacao;
          const pedido = verificar ? verificar() : Promise.resolve(null);
          pedido.then(
            (atualizacao) => enviar({ tipo: "verificado", motivo: ef.motivo, atualizacao }),
            () => enviar({ tipo: "verificado", motivo: ef.motivo, atualizacao: null }),
          );
          break;
        }
        case "instalar": {
          const instalar = casca.instalarAtualizacao;
          const pedido = instalar ? instalar(ef.versao) : Promise.reject("o programa não instala atualizações");
          pedido.then(
            () => enviar({ tipo: "instalada" }),
            (erro: unknown) => enviar({ tipo: "falhou", erro: typeof erro === "string" ? erro : String(erro) }),
          );
          break;
        }
        case "anotar":
          chamar("anota_no_diario", { texto: ef.texto }).catch(() => {});
          break;
        case "reiniciar":
          casca.reiniciar?.().catch(() => {});
          break;
      }
    };
    enviarClique.current = () => enviar({ tipo: "clique" });
    enviar({ tipo: "carregou" });
    const relogio = setInterval(() => enviar({ tipo: "tempo" }), PASSO_DO_RELOGIO);
    return () => {
      vivo = false;
      clearInterval(relogio);
    };
  }, [casca, chamar]);

  const enviarClique = useRef<() => void>(() => {});
  const chip = chipDaAtualizacao(estado.current);
  if (!chip) return null;
  return (
    <button
      type="button"
      class={`chip-da-atualizacao fase-${estado.current.fase}`}
      title={chip.dica ?? undefined}
      disabled={chip.desativado}
      onClick={() => enviarClique.current()}
    >
      <span class="chip-rotulo">{chip.rotulo}</span>
      {chip.botao && <span class="chip-botao">{chip.botao}</span>}
    </button>
  );
}
