// The program's own facilities that the panel uses: the application's version and start with the system
// (on, off, asked), the updater, the restart and the exit. They are commands of the table under the shell's names
// ("plugin:FACILIDADE|OPERACAO"); a call the native side does not answer rejects, which the panel reads as
// "version unknown" and "off". Outside the program in a development build the version is "demo" and start
// with the system is off.
import type { MensagemDoShell, Ponte } from "../ponte";
import { FACILIDADES } from "../comandos.gerado";

// What the updater's check answers: null when there is nothing newer.
export interface AtualizacaoOferecida {
  versao: string;
  notas: string;
  pelo_sistema?: boolean;
}

export interface Casca {
  versao(): Promise<string>;
  inicioAutomaticoLigado(): Promise<boolean>;
  ligarInicioAutomatico(ligar: boolean): Promise<void>;
  // The updater and the process restart; a shell without them offers no updates.
  verificarAtualizacao?(): Promise<AtualizacaoOferecida | null>;
  instalarAtualizacao?(versao: string): Promise<void>;
  reiniciar?(): Promise<void>;
  // Ends the program (the tray's "Sair", for a session without a tray).
  sair?(): Promise<void>;
}

type Postar = (nome: MensagemDoShell, args?: object) => Promise<unknown>;

export function criarCasca(ponte: Ponte, desenvolvimento: boolean): Casca {
  // The bridge's own door for these names where it has one; the wire format is the same either way.
  const comShell = ponte as Ponte & { shell?: Postar };
  const postar: Postar = comShell.shell ? (n, a) => comShell.shell!(n, a) : (ponte.invoke as unknown as Postar);
  const fora = () => !ponte.dentroDoPrograma() && desenvolvimento;
  return {
    versao: async () => {
      if (fora()) return "demo";
      const v = await postar(FACILIDADES.app.versao);
      if (typeof v !== "string") throw new Error("versão ilegível");
      return v;
    },
    inicioAutomaticoLigado: async () => (fora() ? false : (await postar(FACILIDADES.inicio_automatico.ligado)) === true),
    ligarInicioAutomatico: async (ligar) => {
      if (fora()) return;
      await postar(ligar ? FACILIDADES.inicio_automatico.ligar : FACILIDADES.inicio_automatico.desligar);
    },
    verificarAtualizacao: async () => {
      if (fora()) return null;
      const a = (await postar(FACILIDADES.atualizador.verificar)) as Partial<AtualizacaoOferecida> | null;
      if (a === null || typeof a !== "object" || typeof a.versao !== "string") return null;
      return { versao: a.versao, notas: typeof a.notas === "string" ? a.notas : "", pelo_sistema: a.pelo_sistema === true };
    },
    instalarAtualizacao: async (versao) => {
      if (fora()) return;
      await postar(FACILIDADES.atualizador.baixar_e_instalar, { versao });
    },
    reiniciar: async () => {
      if (fora()) return;
      await postar(FACILIDADES.processo.reiniciar);
    },
    sair: async () => {
      if (fora()) return;
      await postar(FACILIDADES.processo.sair, {});
    },
  };
}
