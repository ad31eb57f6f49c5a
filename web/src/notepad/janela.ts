// The requests the notepad makes of its own frameless window, through the shell's window facility. A request
// that fails (outside the program, a window manager that refuses) changes nothing and the page stays usable.
import { shell, type MensagemDoShell } from "../ponte";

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
    minimizar: () => mandar("plugin:janela|minimizar"),
    alternarMaximizado: () => mandar("plugin:janela|alternar_maximizada"),
    esconder: () => mandar("plugin:janela|esconder"),
    arrastar: () => mandar("plugin:janela|arrastar"),
  };
}
