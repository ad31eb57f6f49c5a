// The program's own facilities that the panel uses beside the command table: the application's version
// and start with the system (on, off, asked). They travel the same bridge under their own names; until
// the native side answers them a call rejects, which the panel reads as "version unknown" and "off".
// Outside the program in a development build the version is "demo" and start with the system is off.
import type { Ponte } from "../ponte";

export const NOMES_DA_CASCA = {
  versao: "app_versao",
  inicioLigado: "inicio_automatico_ligado",
  inicioLigar: "inicio_automatico_ligar",
  inicioDesligar: "inicio_automatico_desligar",
} as const;

export interface Casca {
  versao(): Promise<string>;
  inicioAutomaticoLigado(): Promise<boolean>;
  ligarInicioAutomatico(ligar: boolean): Promise<void>;
}

export function criarCasca(ponte: Ponte, desenvolvimento: boolean): Casca {
  // The bridge's wire format takes any name; the typed door only knows the command table.
  const postar = ponte.invoke as unknown as (nome: string) => Promise<unknown>;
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
