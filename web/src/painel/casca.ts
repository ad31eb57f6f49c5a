// The program's own facilities that the panel uses beside the command table: the application's version
// and start with the system (on, off, asked). They travel the same bridge under the shell's names
// ("plugin:FACILIDADE|OPERACAO"); a call the native side does not answer rejects, which the panel reads as
// "version unknown" and "off". Outside the program in a development build the version is "demo" and start
// with the system is off.
import type { Ponte } from "../ponte";

export const NOMES_DA_CASCA = {
  versao: "plugin:app|versao",
  inicioLigado: "plugin:inicio_automatico|ligado",
  inicioLigar: "plugin:inicio_automatico|ligar",
  inicioDesligar: "plugin:inicio_automatico|desligar",
} as const;

export interface Casca {
  versao(): Promise<string>;
  inicioAutomaticoLigado(): Promise<boolean>;
  ligarInicioAutomatico(ligar: boolean): Promise<void>;
}

type Postar = (nome: string, args?: object) => Promise<unknown>;

export function criarCasca(ponte: Ponte, desenvolvimento: boolean): Casca {
  // The bridge's own door for these names where it has one; the wire format is the same either way.
  const comShell = ponte as Ponte & { shell?: Postar };
  const postar: Postar = comShell.shell ? (n, a) => comShell.shell!(n, a) : (ponte.invoke as unknown as Postar);
  const fora = () => !ponte.dentroDoPrograma() && desenvolvimento;
  return {
    versao: async () => {
      if (fora()) return "demo";
      const v = await postar(NOMES_DA_CASCA.versao);
      if (typeof v !== "string") throw new Error("versão ilegível");
      return v;
    },
    inicioAutomaticoLigado: async () => (fora() ? false : (await postar(NOMES_DA_CASCA.inicioLigado)) === true),
    ligarInicioAutomatico: async (ligar) => {
      if (fora()) return;
      await postar(ligar ? NOMES_DA_CASCA.inicioLigar : NOMES_DA_CASCA.inicioDesligar);
    },
  };
}
