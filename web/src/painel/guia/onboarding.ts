// The first run's step machine as a pure step: (state, event, now) -> (state, effects). The onboarding's
// view feeds it the frame's dictation state, levels, snippets, pressed keys, completed dictations, the
// user's presses and a timer tick, all stamped with one clock (ms); it only carries out the effects
// (commands, cues, settings) and draws the state with the text helpers below. Timers are state
// (`religarEm`), so every delay is testable with a fake clock.
import type { ArgumentosDe, NomeDeComando } from "../../ponte";

export const PASSOS = ["abertura", "mic", "atalho", "treino", "travar", "fora", "recursos", "pronto"] as const;
export type Passo = (typeof PASSOS)[number];

export const LIMIAR_DO_NIVEL = 0.3;
export const NIVEIS_PARA_OUVIR = 4;
export const ESPERA_RELIGAR_TESTE = 250;
export const ESPERA_TROCA_DE_MICROFONE = 200;
export const ESPERA_DA_DICA = 12_000;

export type Chamada = { [N in NomeDeComando]: { nome: N; args: ArgumentosDe<N> } }[NomeDeComando];

export type Efeito =
  | { tipo: "comando"; chamada: Chamada }
  // Settings to store at once (the frame's `salvar_agora`).
  | { tipo: "salvar"; campos: { microfone?: string; onboarding_visto?: boolean; nota_vista?: string } }
  // The onboarding is over: the frame shows the panel, on `aba` when given.
  | { tipo: "fim"; aba: string | null };

export interface EstadoDoOnboarding {
  passo: Passo;
  pronto: boolean; // Enter may advance
  entrouEm: number; // when the current step began
  versao: string; // the running version, stored as `nota_vista` at the end
  terminado: boolean;
  fora: boolean; // the release outside was asked for (or restored) in this run
  estadoDoDitado: string;
  travado: boolean;
  concluidos: number; // the frame's `ditado_concluido` as last seen
  // "mic"
  acima: number; // level updates in a row above the threshold
  ouvido: boolean;
  trechos: string[][]; // snippet batches heard during this step
  ditadoNoMic: boolean; // a real dictation runs while the test is on
  religarEm: number | null; // the test goes on again at this time
  // "atalho", "treino", "travar"
  teclas: Record<string, number>;
  resultado: string | null;
  travou: boolean;
  avisoSegurado: boolean;
  // "fora"
  deuCerto: boolean;
  semDestino: boolean; // the latest dictation outside found nothing in focus to take it
  // "pronto"
  origem: string | null;
}

export type EventoDoOnboarding =
  | { tipo: "entrar"; versao: string; concluidos: number; movimentoReduzido: boolean }
  | { tipo: "nivel"; nivel: number }
  | { tipo: "trechos"; palavras: string[] }
  | { tipo: "estado"; estado: string; travado: boolean }
  | { tipo: "concluido"; contador: number; texto: string; fora: boolean; colado?: boolean }
  | { tipo: "tecla"; tecla: string; atalho: string }
  | { tipo: "enter"; repeticao: boolean; emBotao: boolean }
  | { tipo: "continuar" } // "Continuar", "Bora ver", "Pular", "Depois", "Não tenho microfone agora"
  | { tipo: "microfone"; nome: string }
  | { tipo: "testar_de_novo" }
  | { tipo: "origem"; canal: string }
  | { tipo: "terminar"; aba: string | null }
  | { tipo: "sair" } // the panel closed or the user went elsewhere before the end
  | { tipo: "tempo" };

export interface Resultado {
  estado: EstadoDoOnboarding;
  efeitos: Efeito[];
}

export const ORIGENS: ReadonlyArray<{ rotulo: string; canal: string }> = [
  { rotulo: "Instagram", canal: "instagram" },
  { rotulo: "TikTok", canal: "tiktok" },
  { rotulo: "YouTube", canal: "youtube" },
  { rotulo: "Um amigo", canal: "indicacao" },
  { rotulo: "Google", canal: "google" },
  { rotulo: "Outro", canal: "outro" },
];

export const estadoInicialDoOnboarding = (): EstadoDoOnboarding => ({
  passo: "abertura",
  pronto: true,
  entrouEm: 0,
  versao: "",
  terminado: false,
  fora: false,
  estadoDoDitado: "ocioso",
  travado: false,
  concluidos: 0,
  acima: 0,
  ouvido: false,
  trechos: [],
  ditadoNoMic: false,
  religarEm: null,
  teclas: {},
  resultado: null,
  travou: false,
  avisoSegurado: false,
  deuCerto: false,
  semDestino: false,
  origem: null,
});

const som = (nome: "abertura" | "tecla" | "certo"): Efeito => ({
  tipo: "comando",
  chamada: { nome: "tocar_som", args: { nome } },
});
const teste = (ligar: boolean): Efeito => ({ tipo: "comando", chamada: { nome: "mic_teste", args: { ligar } } });
const liberarFora: Efeito = { tipo: "comando", chamada: { nome: "onboarding_libera_fora", args: {} } };

// The steps whose goal must be met before Enter advances.
const comMeta = (p: Passo) => p !== "abertura" && p !== "recursos" && p !== "pronto";

function entrar(e: EstadoDoOnboarding, passo: Passo, agora: number, efeitos: Efeito[]): EstadoDoOnboarding {
  if (e.passo === "mic" && passo !== "mic") efeitos.push(teste(false));
  const novo: EstadoDoOnboarding = {
    ...e,
    passo,
    pronto: !comMeta(passo),
    entrouEm: agora,
    acima: 0,
    trechos: [],
    ditadoNoMic: false,
    religarEm: null,
    teclas: {},
    resultado: null,
    travou: false,
    avisoSegurado: false,
    deuCerto: false,
    semDestino: false,
  };
  if (passo === "mic") efeitos.push(teste(true));
  if (passo === "fora") {
    efeitos.push(liberarFora);
    novo.fora = true;
  }
  return novo;
}

function terminar(e: EstadoDoOnboarding, aba: string | null, efeitos: Efeito[]): EstadoDoOnboarding {
  if (e.passo === "mic") efeitos.push(teste(false));
  efeitos.push({ tipo: "salvar", campos: { onboarding_visto: true, nota_vista: e.versao } }, { tipo: "fim", aba });
  return { ...e, terminado: true, religarEm: null };
}

function avancar(e: EstadoDoOnboarding, agora: number, efeitos: Efeito[]): EstadoDoOnboarding {
  const i = PASSOS.indexOf(e.passo);
  if (i === PASSOS.length - 1) return terminar(e, null, efeitos);
  return entrar(e, PASSOS[i + 1], agora, efeitos);
}

const partesDoAtalho = (atalho: string) =>
  atalho
    .split("+")
    .map((p) => p.trim())
    .filter((p) => p !== "");

export function passoDoOnboarding(e: EstadoDoOnboarding, ev: EventoDoOnboarding, agora: number): Resultado {
  const efeitos: Efeito[] = [];
  if (e.terminado) return { estado: e, efeitos };
  let s = e;
  switch (ev.tipo) {
    case "entrar":
      s = { ...estadoInicialDoOnboarding(), versao: ev.versao, concluidos: ev.concluidos, entrouEm: agora };
      if (!ev.movimentoReduzido) efeitos.push(som("abertura"));
      break;
    case "nivel":
      if (s.passo !== "mic") break;
      s = { ...s, acima: ev.nivel > LIMIAR_DO_NIVEL ? s.acima + 1 : 0 };
      if (!s.ouvido && s.acima >= NIVEIS_PARA_OUVIR) {
        s = { ...s, ouvido: true, pronto: true };
        efeitos.push(som("certo"));
      }
      break;
    case "trechos":
      if (s.passo === "mic" && ev.palavras.length > 0) s = { ...s, trechos: [...s.trechos, ev.palavras] };
      break;
    case "estado": {
      const ativo = ev.estado === "gravando" || ev.estado === "transcrevendo";
      const terminou = ev.estado === "ocioso" || ev.estado === "erro";
      if (s.passo === "mic") {
        if (ativo) s = { ...s, ditadoNoMic: true };
        else if (terminou && s.ditadoNoMic) s = { ...s, ditadoNoMic: false, religarEm: agora + ESPERA_RELIGAR_TESTE };
      }
      if (s.passo === "travar" && ev.travado && !s.travado) {
        s = { ...s, travou: true, avisoSegurado: false };
        efeitos.push(som("tecla"));
      }
      s = { ...s, estadoDoDitado: ev.estado, travado: ev.travado };
      break;
    }
    case "concluido": {
      if (ev.contador <= s.concluidos) break;
      s = { ...s, concluidos: ev.contador };
      const temTexto = ev.texto.trim() !== "";
      if ((s.passo === "atalho" || s.passo === "treino") && temTexto && s.resultado === null) {
        s = { ...s, resultado: ev.texto, pronto: true };
        efeitos.push(som("certo"));
      } else if (s.passo === "travar" && s.resultado === null) {
        if (s.travou && temTexto) {
          s = { ...s, resultado: ev.texto, pronto: true, avisoSegurado: false };
          efeitos.push(som("certo"));
        } else if (!s.travou) {
          s = { ...s, avisoSegurado: true };
        }
      } else if (s.passo === "fora" && !s.deuCerto && ev.colado === false) {
        // Nothing in focus took the text: it did not work yet, and the step says why.
        s = { ...s, semDestino: true };
      } else if (s.passo === "fora" && ev.fora && !s.deuCerto) {
        s = { ...s, deuCerto: true, pronto: true, semDestino: false };
        efeitos.push(som("certo"));
      }
      break;
    }
    case "tecla": {
      if (s.passo !== "atalho" && s.passo !== "treino") break;
      if (!partesDoAtalho(ev.atalho).includes(ev.tecla)) break;
      s = { ...s, teclas: { ...s.teclas, [ev.tecla]: (s.teclas[ev.tecla] ?? 0) + 1 } };
      if (s.resultado === null) efeitos.push(som("tecla"));
      break;
    }
    case "enter":
      if (!s.pronto || ev.repeticao || ev.emBotao) break;
      s = avancar(s, agora, efeitos);
      break;
    case "continuar":
      s = avancar(s, agora, efeitos);
      break;
    case "microfone":
      efeitos.push({ tipo: "salvar", campos: { microfone: ev.nome } });
      if (s.passo === "mic") {
        efeitos.push(teste(false));
        s = { ...s, religarEm: agora + ESPERA_TROCA_DE_MICROFONE };
      }
      break;
    case "testar_de_novo":
      if (s.passo === "mic") efeitos.push(teste(true));
      break;
    case "origem":
      if (s.passo !== "pronto") break;
      s = { ...s, origem: ev.canal };
      efeitos.push({ tipo: "comando", chamada: { nome: "origem_declarar", args: { canal: ev.canal } } });
      break;
    case "terminar":
      s = terminar(s, ev.aba, efeitos);
      break;
    case "sair":
      // A replay left midway must not keep dictation out of the other programs: the release comes back.
      if (s.passo === "mic") efeitos.push(teste(false));
      efeitos.push(liberarFora);
      s = { ...s, fora: true, religarEm: null };
      break;
    case "tempo":
      if (s.religarEm !== null && agora >= s.religarEm) {
        s = { ...s, religarEm: null };
        if (s.passo === "mic") efeitos.push(teste(true));
      }
      break;
  }
  return { estado: s, efeitos };
}

// ---- Texts the view shows, chosen from the state.

export function tituloDoMic(e: EstadoDoOnboarding): string {
  if (e.trechos.length > 0) return "Te ouvi.";
  if (e.ouvido) return "Continua falando.";
  return "Fala qualquer coisa.";
}

export function linhaDoMic(e: EstadoDoOnboarding): string {
  return e.trechos.length > 0
    ? "É isso que o microfone ouviu, palavra por palavra."
    : "As barras sobem quando o microfone te ouve, e cada palavra aparece aqui embaixo.";
}

export const FRASES = {
  atalho: "Oi, tudo bem? Chego aí às oito.",
  treino: "Manda o relatório até quinta, ah não, até sexta.",
} as const;

// A spoken self-correction still in the text: "ah", an optional comma, spaces, then "não" or "nao".
const AUTOCORRECAO = /(^|[^\p{L}])ah,?\s*n[ãa]o(?![\p{L}])/iu;

export function tituloDoTreino(e: EstadoDoOnboarding, passo: "atalho" | "treino"): string {
  if (e.resultado === null) return passo === "atalho" ? "Segure e fale." : "Agora erra de propósito.";
  if (passo === "atalho") return "Isso. Viu como entra?";
  return AUTOCORRECAO.test(e.resultado)
    ? "Ficou como você falou. No dia a dia a limpeza pega a maioria."
    : "Viu? Ele entendeu o 'ah não'.";
}

export function notaDoTreino(e: EstadoDoOnboarding, agora: number): string {
  if (e.estadoDoDitado === "gravando") return "Ouvindo… solta quando terminar.";
  const base = "Solta, e o texto aparece aqui.";
  return agora - e.entrouEm >= ESPERA_DA_DICA
    ? base + " Nada aconteceu? Clica nesta janela primeiro, aí segura o atalho."
    : base;
}

// The key the system keeps from the program: some key of the hotkey came down twice or more while another
// never did. The view draws the key as a key cap between `antes` and `depois`; `sistema` names the system
// the program runs on.
export function avisoDeTecla(
  e: EstadoDoOnboarding,
  atalho: string,
  sistema: string,
): { tecla: string; antes: string; depois: string } | null {
  const partes = partesDoAtalho(atalho);
  if (!partes.some((p) => (e.teclas[p] ?? 0) >= 2)) return null;
  const faltando = partes.find((p) => (e.teclas[p] ?? 0) === 0);
  if (faltando === undefined) return null;
  const depois =
    faltando === "Win"
      ? '. Teclado em "modo jogo" (Logitech G HUB, Razer Synapse, tecla de trava do Win) bloqueia ela. Desliga o modo jogo e tenta de novo, ou troca o atalho em Ajustes depois.'
      : ". Confere se outro programa está capturando essa tecla.";
  return { tecla: faltando, antes: `O ${sistema} não está entregando a tecla `, depois };
}

export function tituloDoTravar(e: EstadoDoOnboarding): string {
  if (e.resultado !== null) return "É assim que se fala longo.";
  if (e.travado) return "Travado. Fala à vontade.";
  return "Agora sem segurar nada.";
}

export function notaDoTravar(e: EstadoDoOnboarding): "travado" | "segurado" | "comum" {
  if (e.travado) return "travado";
  if (e.avisoSegurado) return "segurado";
  return "comum";
}

// The interval of the typing effect for a text of `n` characters.
export const intervaloDaDigitacao = (n: number) => Math.max(12, Math.min(40, 1000 / Math.max(1, n)));

export interface PecaDeConfete {
  esquerda: number; // %
  atraso: number; // s
  queda: number; // s
  giro: number; // degrees
  largura: number; // px
  altura: number; // px
  cor: string;
}

const CORES_DO_CONFETE = ["#14c79a", "#63e6c3", "#e8f0ed", "#0e9e7a", "#14c79a"];

export const CONFETE: readonly PecaDeConfete[] = Array.from({ length: 40 }, (_, t) => {
  const m = 6 + ((t * 13) % 7);
  return {
    esquerda: (t * 37) % 100,
    atraso: ((t * 53) % 90) / 100,
    queda: 2.1 + ((t * 29) % 70) / 100,
    giro: (t * 97) % 360,
    largura: m - 2,
    altura: m + 4,
    cor: CORES_DO_CONFETE[t % CORES_DO_CONFETE.length],
  };
});
