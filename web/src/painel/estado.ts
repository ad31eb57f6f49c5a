// The panel's shared state, one store every tab reads (`useLoja(loja, e => e.historico)`). It holds what
// the frame keeps for several tabs: the settings and account as last read or saved, the live dictation,
// the lists each tab shows, and the frame's own flags. Only the frame's control (controle.ts) and the
// tabs' own actions change it; single-threaded like every page script.
import { criarLoja, type Loja } from "../loja";
import type {
  AppDoModo,
  Atalho,
  Config,
  Dicionario,
  EstadoDaConta,
  EstadoDoDitado,
  EstatisticasLidas,
  Estilo,
  Item,
  LugarVisto,
  Nota,
  PacoteListado,
} from "../comandos.gerado";
import type { ChaveDaAba } from "./abas/chave";

export const TRACOS_DA_ONDA = 97;

export interface DitadoConcluido {
  n: number;
  texto: string;
  fora: boolean;
  colado: boolean; // false: nothing in focus could take the text
}

export interface PropostaDeRegra {
  regra: string;
  modo: string;
}

export type SecaoDosAjustes = "geral" | "privacidade";

export interface EstadoDoPainel {
  aba: ChaveDaAba;
  // An administrator account also sees the administrator's tab (the quota's `admin` flag).
  administrador: boolean;
  // null until the first answer arrives
  config: Config | null;
  conta: EstadoDaConta | null;
  // the live dictation
  estado: EstadoDoDitado["estado"];
  travado: boolean;
  ultimoTexto: string;
  ultimoErro: string;
  ultimoMs: number | null;
  nivel: number;
  ondas: readonly number[];
  ditadoConcluido: DitadoConcluido;
  // the microphone test
  testeOuvido: readonly string[];
  testeErro: string | null;
  // keys of the configured combinations now held
  teclas: readonly string[];
  // lists
  estatisticas: EstatisticasLidas | null;
  historico: readonly Item[];
  dicionario: Dicionario | null;
  pacotes: readonly PacoteListado[];
  estilos: readonly Estilo[];
  appsDosModos: Readonly<Record<string, AppDoModo[]>>;
  lugares: readonly LugarVisto[];
  atalhos: readonly Atalho[];
  notas: readonly Nota[];
  // Whether `notas` holds the program's list yet: it is read when the Rascunho tab first opens.
  notasLidas: boolean;
  ancoras: readonly [string, string][];
  microfones: readonly string[];
  // other
  versao: string | null;
  foto: string | null;
  inicioAutomatico: boolean;
  // A tray host shows the icon with "Abrir" and "Sair"; without one the panel names the way back and out.
  bandeja: boolean;
  // the settings modal, open at a section, or closed
  ajustes: SecaoDosAjustes | null;
  // banners: the learned-rule proposal, the automatic-mode suggestion and the manual-choice notice
  propostaDeRegra: PropostaDeRegra | null;
  sugestaoAutomatica: boolean;
  excecaoAutomatica: boolean;
  // the release-notes dialog the side bar's "Versão" asks for (the guidance shows it)
  novidades: "novas" | "todas" | null;
  // The last failed save of the settings, shown until the next one succeeds.
  erroDeAjustes: string | null;
  // The files the program could read neither in place nor from its backup, as it says each at start: until
  // they read, what the pages show of them is the defaults and every save of them is refused.
  retidos: readonly string[];
  // Bumped every minute so relative times on screen move.
  minuto: number;
}

export const estadoInicial = (): EstadoDoPainel => ({
  aba: "ditado",
  administrador: false,
  config: null,
  conta: null,
  estado: "ocioso",
  travado: false,
  ultimoTexto: "",
  ultimoErro: "",
  ultimoMs: null,
  nivel: 0,
  ondas: new Array<number>(TRACOS_DA_ONDA).fill(0),
  ditadoConcluido: { n: 0, texto: "", fora: false, colado: true },
  testeOuvido: [],
  testeErro: null,
  teclas: [],
  estatisticas: null,
  historico: [],
  dicionario: null,
  pacotes: [],
  estilos: [],
  appsDosModos: {},
  lugares: [],
  atalhos: [],
  notas: [],
  notasLidas: false,
  ancoras: [],
  microfones: [],
  versao: null,
  foto: null,
  inicioAutomatico: false,
  bandeja: true,
  ajustes: null,
  propostaDeRegra: null,
  sugestaoAutomatica: false,
  excecaoAutomatica: false,
  novidades: null,
  erroDeAjustes: null,
  retidos: [],
  minuto: 0,
});

export type LojaDoPainel = Loja<EstadoDoPainel>;

export const criarLojaDoPainel = (): LojaDoPainel => criarLoja(estadoInicial());
