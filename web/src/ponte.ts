// The pages' one road to the native side: calling a command by name and listening to native events.
//
// Protocol with the program's window layer:
// - Call: the page posts one JSON text, {"cmd": NAME, "args": {...}}, to the WebKit script-message handler
//   named "vozelo" (window.webkit.messageHandlers.vozelo.postMessage), registered with a reply. The reply
//   value is the JSON text of an envelope: {"ok": VALUE} resolves the call with VALUE, {"erro": "TEXT"}
//   rejects it with TEXT, a plain string, unchanged. An envelope already given as an object is read the same.
// - Events: the native side runs window.__vozelo_evento(NAME, PAYLOAD) in every window, NAME a JSON string
//   and PAYLOAD any JSON value written as a script literal. Every listener of NAME gets PAYLOAD.
//
// Outside the program (a page opened in a plain browser) there is no handler: in a development build
// `chamar` resolves at once with the sample value it is given; in a release build every call rejects.
// Single-threaded like every page script; a listener that throws does not keep the others from running.
//
// Names, argument keys and result types come from the command table through the generated
// comandos.gerado.ts: `chamar("tocar_som", null, { nome: "inicio" })` type-checks, an unknown name, a
// missing key or an unknown key does not. Commands without arguments take none: `chamar("ler_config", amostra)`.
// Events come from the same module: `ouvir("vozelo:nivel", (n) => ...)` gets the payload's type (`number`), and
// a name the native side never sends does not compile.
import type { ArgumentosDe, CargaDe, NomeDeComando, NomeDeEvento, ResultadoDe } from "./comandos.gerado";

export type { ArgumentosDe, CargaDe, NomeDeComando, NomeDeEvento, ResultadoDe } from "./comandos.gerado";

// A call's trailing arguments object: optional when the command needs no key.
export type ArgumentosDaChamada<N extends NomeDeComando> =
  Record<string, never> extends ArgumentosDe<N> ? [args?: ArgumentosDe<N>] : [args: ArgumentosDe<N>];

export type Ouvinte<E extends NomeDeEvento = NomeDeEvento> = (dados: CargaDe<E>) => void;

// The shell's own facilities (the version, the window, the updater, ...) are commands of the table too, under
// names "plugin:FACILIDADE|OPERACAO"; `shell` takes only those. Outside the program they reject like any call.
export type MensagemDoShell = Extract<NomeDeComando, `plugin:${string}`>;

interface ManipuladorDeMensagens {
  postMessage(mensagem: string): Promise<unknown> | unknown;
}

// The part of `window` the bridge touches, so tests can hand it a stand-in.
export interface JanelaDaPonte {
  webkit?: { messageHandlers?: Record<string, ManipuladorDeMensagens | undefined> };
  __vozelo_evento?: (nome: string, dados: unknown) => void;
}

export const NOME_DO_MANIPULADOR = "vozelo";
export const FUNCAO_DE_EVENTO = "__vozelo_evento";

export const TEXTO_FORA_DO_PROGRAMA = "Esta página só fala com o Vozelo de dentro do programa.";
export const TEXTO_RESPOSTA_INVALIDA = "O Vozelo deu uma resposta que a página não entendeu.";

export interface Ponte {
  dentroDoPrograma(): boolean;
  invoke<N extends NomeDeComando>(nome: N, ...args: ArgumentosDaChamada<N>): Promise<ResultadoDe<N>>;
  chamar<N extends NomeDeComando>(
    nome: N,
    amostra: ResultadoDe<N>,
    ...args: ArgumentosDaChamada<N>
  ): Promise<ResultadoDe<N>>;
  ouvir<E extends NomeDeEvento>(evento: E, fn: Ouvinte<E>): () => void;
  shell<N extends MensagemDoShell>(nome: N, ...args: ArgumentosDaChamada<N>): Promise<ResultadoDe<N>>;
}

function desembrulhar(resposta: unknown): { ok: true; valor: unknown } | { ok: false; texto: string } {
  let envelope = resposta;
  if (typeof envelope === "string") {
    try {
      envelope = JSON.parse(envelope);
    } catch {
      return { ok: false, texto: TEXTO_RESPOSTA_INVALIDA };
    }
  }
  if (typeof envelope !== "object" || envelope === null || Array.isArray(envelope)) {
    return { ok: false, texto: TEXTO_RESPOSTA_INVALIDA };
  }
  const e = envelope as Record<string, unknown>;
  if (Object.prototype.hasOwnProperty.call(e, "ok")) return { ok: true, valor: e.ok };
  if (typeof e.erro === "string") return { ok: false, texto: e.erro };
  return { ok: false, texto: TEXTO_RESPOSTA_INVALIDA };
}

function textoDaFalha(motivo: unknown): string {
  if (typeof motivo === "string") return motivo;
  if (motivo instanceof Error && motivo.message) return motivo.message;
  return TEXTO_RESPOSTA_INVALIDA;
}

export function criarPonte(janela: JanelaDaPonte, desenvolvimento: boolean): Ponte {
  // Keyed by the name as sent: the native side's payload is handed on as it came.
  const ouvintes = new Map<string, Set<(dados: unknown) => void>>();

  janela.__vozelo_evento = (nome: string, dados: unknown) => {
    const lista = ouvintes.get(nome);
    if (!lista) return;
    // A copy, so a listener that unsubscribes (itself or another) does not disturb this delivery.
    for (const fn of [...lista]) {
      try {
        fn(dados);
      } catch (erro) {
        console.error(`ouvinte de ${nome} falhou`, erro);
      }
    }
  };

  const manipulador = () => janela.webkit?.messageHandlers?.[NOME_DO_MANIPULADOR];

  const dentroDoPrograma = () => manipulador() !== undefined;

  const postar = <T>(nome: string, args: object = {}): Promise<T> => {
    const m = manipulador();
    if (!m) return Promise.reject(TEXTO_FORA_DO_PROGRAMA);
    let pedido: string;
    try {
      pedido = JSON.stringify({ cmd: nome, args });
    } catch (erro) {
      return Promise.reject(textoDaFalha(erro));
    }
    return new Promise<T>((resolver, rejeitar) => {
      Promise.resolve()
        .then(() => m.postMessage(pedido))
        .then(
          (resposta) => {
            const r = desembrulhar(resposta);
            if (r.ok) resolver(r.valor as T);
            else rejeitar(r.texto);
          },
          (motivo) => rejeitar(textoDaFalha(motivo)),
        );
    });
  };

  const invoke = <N extends NomeDeComando>(nome: N, ...args: ArgumentosDaChamada<N>) =>
    postar<ResultadoDe<N>>(nome, args[0]);

  const chamar = <N extends NomeDeComando>(nome: N, amostra: ResultadoDe<N>, ...args: ArgumentosDaChamada<N>) => {
    if (!dentroDoPrograma() && desenvolvimento) return Promise.resolve(amostra);
    return postar<ResultadoDe<N>>(nome, args[0]);
  };

  const ouvir = <E extends NomeDeEvento>(evento: E, fn: Ouvinte<E>): (() => void) => {
    let lista = ouvintes.get(evento);
    if (!lista) {
      lista = new Set();
      ouvintes.set(evento, lista);
    }
    // Each subscription is its own entry, so the same function subscribed twice runs twice and each
    // unsubscribe removes only its own.
    const entrada = (dados: unknown) => fn(dados as CargaDe<E>);
    lista.add(entrada);
    return () => {
      lista.delete(entrada);
      if (lista.size === 0 && ouvintes.get(evento) === lista) ouvintes.delete(evento);
    };
  };

  const shell = <N extends MensagemDoShell>(nome: N, ...args: ArgumentosDaChamada<N>) =>
    postar<ResultadoDe<N>>(nome, args[0]);

  return { dentroDoPrograma, invoke, chamar, ouvir, shell };
}

const ponte = criarPonte(globalThis as unknown as JanelaDaPonte, import.meta.env.DEV);

export const dentroDoPrograma = ponte.dentroDoPrograma;
export const invoke = ponte.invoke;
export const chamar = ponte.chamar;
export const ouvir = ponte.ouvir;
export const shell = ponte.shell;
