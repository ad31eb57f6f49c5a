// A stand-in for the program's side of the bridge, for page tests (Vitest with a DOM, and the browser smoke
// test, where it is bundled and injected before the page's own scripts). It installs the WebKit message
// handler `vozelo` on a window, so pages talk to it through the real ponte.ts, byte for byte as to the
// program:
// - every call is recorded (`chamadas`, `chamadasDe`) before it is answered;
// - a call is answered with the value scripted for its name (`responder`), or by a function of its arguments
//   (which may return a promise, or throw to reject), or rejected with a text (`recusar`);
// - like the dispatcher, a name outside the command table, and a table name nothing was scripted for, are
//   rejected with "Command {} not found", and a missing required key with the dispatcher's own text;
// - like the program's bridge, a message over 16 MiB is refused unread, with the bridge's text;
// - `emitir` delivers an event as the program does, through window.__vozelo_evento.
// Single-threaded; answers come back asynchronously, as the program's do.
import { COMANDOS, eComando, type ArgumentosDe, type NomeDeComando, type ResultadoDe } from "../comandos.gerado";
import type { JanelaDaPonte } from "../ponte";

export interface ChamadaFeita {
  nome: string;
  args: Record<string, unknown>;
}

export type RespostaFalsa<N extends NomeDeComando> =
  | ResultadoDe<N>
  | ((args: ArgumentosDe<N>) => ResultadoDe<N> | Promise<ResultadoDe<N>>);

export type RespostasFalsas = { [N in NomeDeComando]?: RespostaFalsa<N> };

export interface PonteFalsa {
  readonly chamadas: readonly ChamadaFeita[];
  chamadasDe<N extends NomeDeComando>(nome: N): ArgumentosDe<N>[];
  responder<N extends NomeDeComando>(nome: N, resposta: RespostaFalsa<N>): PonteFalsa;
  recusar(nome: NomeDeComando, texto: string): PonteFalsa;
  emitir(evento: string, dados: unknown): void;
  // Takes the handler away again (the window is back to "outside the program").
  desinstalar(): void;
}

type Entrada = { tipo: "ok"; resposta: unknown } | { tipo: "erro"; texto: string };

export function instalarPonteFalsa(
  janela: JanelaDaPonte = globalThis as unknown as JanelaDaPonte,
  respostas: RespostasFalsas = {},
): PonteFalsa {
  const chamadas: ChamadaFeita[] = [];
  const roteiro = new Map<string, Entrada>();
  for (const [nome, resposta] of Object.entries(respostas)) roteiro.set(nome, { tipo: "ok", resposta });

  const envelopeDeErro = (texto: string) => JSON.stringify({ erro: texto });

  const atender = async (nome: string, args: Record<string, unknown>): Promise<string> => {
    if (!eComando(nome)) return envelopeDeErro(`Command ${nome} not found`);
    for (const a of COMANDOS[nome].argumentos) {
      if (!a.opcional && !Object.prototype.hasOwnProperty.call(args, a.chave))
        return envelopeDeErro(
          `invalid args \`${a.chave}\` for command \`${nome}\`: command ${nome} missing required key ${a.chave}`,
        );
    }
    const entrada = roteiro.get(nome);
    if (!entrada) return envelopeDeErro(`Command ${nome} not found`);
    if (entrada.tipo === "erro") return envelopeDeErro(entrada.texto);
    try {
      const r = entrada.resposta;
      const valor = typeof r === "function" ? await (r as (a: unknown) => unknown)(args) : r;
      return JSON.stringify({ ok: valor === undefined ? null : valor });
    } catch (erro) {
      return envelopeDeErro(typeof erro === "string" ? erro : erro instanceof Error ? erro.message : String(erro));
    }
  };

  const MAIOR_MENSAGEM = 16 * 1024 * 1024;
  // Each UTF-16 unit is one to three bytes of UTF-8: only a message near the bound is measured.
  const grandeDemais = (m: string) =>
    m.length > MAIOR_MENSAGEM || (m.length * 3 > MAIOR_MENSAGEM && new TextEncoder().encode(m).length > MAIOR_MENSAGEM);

  const manipulador = {
    postMessage(mensagem: string): Promise<string> {
      if (grandeDemais(mensagem)) return Promise.resolve(envelopeDeErro("mensagem da página grande demais (mais de 16 MiB)"));
      const pedido = JSON.parse(mensagem) as { cmd: string; args?: Record<string, unknown> };
      const args = pedido.args ?? {};
      chamadas.push({ nome: pedido.cmd, args });
      return Promise.resolve().then(() => atender(pedido.cmd, args));
    },
  };
  janela.webkit ??= {};
  janela.webkit.messageHandlers ??= {};
  janela.webkit.messageHandlers.vozelo = manipulador;

  const ponte: PonteFalsa = {
    chamadas,
    chamadasDe: <N extends NomeDeComando>(nome: N) =>
      chamadas.filter((c) => c.nome === nome).map((c) => c.args as ArgumentosDe<N>),
    responder: (nome, resposta) => {
      roteiro.set(nome, { tipo: "ok", resposta });
      return ponte;
    },
    recusar: (nome, texto) => {
      roteiro.set(nome, { tipo: "erro", texto });
      return ponte;
    },
    emitir: (evento, dados) => {
      const entregar = janela.__vozelo_evento;
      if (entregar) entregar(evento, JSON.parse(JSON.stringify(dados ?? null)));
    },
    desinstalar: () => {
      if (janela.webkit?.messageHandlers?.vozelo === manipulador) delete janela.webkit.messageHandlers.vozelo;
    },
  };
  return ponte;
}
