// The update chip and the timing of the update checks as a pure step: (state, event, now) -> (state,
// effects). The frame (inside the program only) feeds it the page load, a timer tick, the shell's answers
// and the chip's clicks, and carries out the effects through the shell's updater (check, download and
// install), the log (`anota_no_diario`) and the process restart. Timers are state (`verificarEm`,
// `periodicaEm`), so every delay is testable with a fake clock.

// "sistema": a newer version exists, but this installation is the system's packages' to update.
export type Fase = "tem" | "baixando" | "pronta" | "falhou" | "sistema";

export interface Atualizacao {
  versao: string;
  notas: string;
  pelo_sistema?: boolean; // as the shell's check answers it
}

export const TEXTO_PELO_SISTEMA =
  "Esta instalação do Vozelo é atualizada pelo sistema: instale a nova versão pelo gerenciador de pacotes.";

// Why a check was made: its answer is handled by that reason.
export type Motivo = "inicio" | "periodica" | "repeticao";

export const ESPERA_DA_PRIMEIRA = 8_000;
export const INTERVALO_DAS_VERIFICACOES = 2 * 60 * 60 * 1000;

export interface EstadoDaAtualizacao {
  fase: Fase | null; // null: no chip
  pendente: Atualizacao | null;
  repeticao: boolean; // the install running is the retry
  verificarEm: number | null; // the check 8 s after the load
  periodicaEm: number | null;
}

export const estadoInicialDaAtualizacao = (): EstadoDaAtualizacao => ({
  fase: null,
  pendente: null,
  repeticao: false,
  verificarEm: null,
  periodicaEm: null,
});

export type EventoDaAtualizacao =
  | { tipo: "carregou" }
  | { tipo: "tempo" }
  | { tipo: "verificado"; motivo: Motivo; atualizacao: Atualizacao | null } // a failed check is null too
  | { tipo: "instalada" }
  | { tipo: "falhou"; erro: string }
  | { tipo: "clique" };

export type EfeitoDaAtualizacao =
  | { tipo: "verificar"; motivo: Motivo }
  | { tipo: "instalar"; versao: string }
  | { tipo: "anotar"; texto: string }
  | { tipo: "reiniciar" };

export function passoDaAtualizacao(
  e: EstadoDaAtualizacao,
  ev: EventoDaAtualizacao,
  agora: number,
): { estado: EstadoDaAtualizacao; efeitos: EfeitoDaAtualizacao[] } {
  const efeitos: EfeitoDaAtualizacao[] = [];
  const instalar = (s: EstadoDaAtualizacao, a: Atualizacao, repeticao: boolean): EstadoDaAtualizacao => {
    efeitos.push({ tipo: "instalar", versao: a.versao });
    return { ...s, pendente: a, fase: "baixando", repeticao };
  };
  let s = e;
  switch (ev.tipo) {
    case "carregou":
      s = { ...s, verificarEm: agora + ESPERA_DA_PRIMEIRA, periodicaEm: agora + INTERVALO_DAS_VERIFICACOES };
      break;
    case "tempo":
      if (s.verificarEm !== null && agora >= s.verificarEm) {
        s = { ...s, verificarEm: null };
        efeitos.push({ tipo: "verificar", motivo: "inicio" });
      }
      if (s.periodicaEm !== null && agora >= s.periodicaEm) {
        s = { ...s, periodicaEm: s.periodicaEm + INTERVALO_DAS_VERIFICACOES };
        if (s.pendente === null) efeitos.push({ tipo: "verificar", motivo: "periodica" });
      }
      break;
    case "verificado": {
      const a = ev.atualizacao;
      if (ev.motivo === "repeticao") {
        s = a ? instalar(s, a, true) : { ...s, fase: "falhou" };
      } else if (a && s.fase !== "baixando" && s.fase !== "pronta") {
        // Nothing to download where the user may not replace the program: the chip says who updates it.
        if (a.pelo_sistema) s = { ...s, pendente: a, fase: "sistema" };
        else if (ev.motivo === "inicio") s = instalar(s, a, false);
        else if (s.pendente === null) s = { ...s, pendente: a, fase: "tem" };
      }
      break;
    }
    case "instalada":
      if (s.fase !== "baixando") break;
      s = { ...s, fase: "pronta" };
      efeitos.push({ tipo: "reiniciar" });
      break;
    case "falhou": {
      if (s.fase !== "baixando") break;
      const versao = s.pendente?.versao ?? "";
      efeitos.push({ tipo: "anotar", texto: `atualização para ${versao} falhou: ${ev.erro}` });
      if (s.repeticao) {
        s = { ...s, fase: "falhou", repeticao: false };
      } else {
        efeitos.push({ tipo: "verificar", motivo: "repeticao" });
        // Stays downloading-looking until the retry's check answers.
      }
      break;
    }
    case "clique":
      if ((s.fase === "tem" || s.fase === "falhou") && s.pendente) s = instalar(s, s.pendente, false);
      break;
  }
  return { estado: s, efeitos };
}

export interface Chip {
  rotulo: string;
  botao: string | null;
  dica: string | null;
  desativado: boolean;
}

export function chipDaAtualizacao(e: EstadoDaAtualizacao): Chip | null {
  switch (e.fase) {
    case null:
      return null;
    case "tem":
      return { rotulo: `Versão ${e.pendente?.versao ?? ""} pronta`, botao: "Atualizar", dica: e.pendente?.notas ?? null, desativado: false };
    case "baixando":
      return { rotulo: "Atualizando o Vozelo…", botao: null, dica: null, desativado: true };
    case "pronta":
      return { rotulo: "Instalando… o app reabre sozinho", botao: null, dica: null, desativado: true };
    case "falhou":
      return { rotulo: "Não consegui atualizar", botao: "Tentar de novo", dica: null, desativado: false };
    case "sistema":
      return { rotulo: `Versão ${e.pendente?.versao ?? ""} pelo sistema`, botao: null, dica: TEXTO_PELO_SISTEMA, desativado: true };
  }
}
