// The requests the notepad makes of its own frameless window, through the shell's window facility. A request
// that fails (outside the program, a window manager that refuses) changes nothing and the page stays usable.
import { shell, type MensagemDoShell } from "../ponte";
import { FACILIDADES } from "../comandos.gerado";

export interface JanelaDoNotepad {
  minimizar(): void;
  alternarMaximizado(): void;
  esconder(): void;
  arrastar(): void;
}

export function janelaPelaPonte(pedir: (nome: MensagemDoShell) => Promise<unknown> = shell): JanelaDoNotepad {
  const mandar = (nome: MensagemDoShell) => {
    pedir(nome).catch(() => {});
  };
  return {
    minimizar: () => mandar(FACILIDADES.janela.minimizar),
    alternarMaximizado: () => mandar(FACILIDADES.janela.alternar_maximizada),
    esconder: () => mandar(FACILIDADES.janela.esconder),
    arrastar: () => mandar(FACILIDADES.janela.arrastar),
  };
}
