// The floating bar's logic as a pure step: (state, event, now) -> (state, effects). The renderer feeds it the
// program's events, its timers and its animation frames, all stamped with one monotonic clock (ms), and only
// carries out the effects (the two commands) and draws the state. So every delay here is testable with a
// fake clock, and the renderer holds no rule of its own.
//
// Timers are state, not effects: `saida` is the one pending exit (its deadline and whether the fade has
// begun), `pintura` the pending paint report (its start and frames seen). The renderer arms a timeout for
// `saida.em`, a 100 ms tick while recording, and an animation frame while `pintura` is set, each sending
// `tempo` or `quadro` back here.
import type { EstadoDoDitado, ModoDoDitado, PerfilBarra } from "../comandos.gerado";
import { comoFrase } from "../frase";
import { plural } from "../plural";

export type Fase = "parado" | "gravando" | "transcrevendo" | "colando" | "pronto" | "vazio" | "erro" | "modo" | "ajuste";

export const NIVEIS = 97;
export const ESPERA_SUMIR = 240;
export const TIQUE_DO_RELOGIO = 100;
export const ESPERAS = { pronto: 1900, prontoComBonus: 3800, vazio: 1300, erro: 5000, modo: 1400 } as const;
export const TEXTO_BONUS_PADRAO = "bônus até renovar";

export interface Resultado {
  palavras: number;
  ms: number;
}

export interface EstadoDaBarra {
  fase: Fase;
  perfil: PerfilBarra;
  modoDoDitado: ModoDoDitado | null;
  modoRecebido: boolean; // a dictation mode came since the last recording started
  modoNovo: string;
  niveis: readonly number[];
  inicio: number; // 0: the clock has not started
  segundos: number;
  resultado: Resultado | null;
  erro: string;
  travado: boolean;
  saindo: boolean;
  semLimpeza: boolean;
  bonusNovo: boolean;
  resultadoCru: boolean;
  comBonus: boolean; // the result shown carries the bonus message
  semDestino: boolean; // the latest text was not pasted: nothing in focus could take it
  textoBonus: string;
  saida: { em: number; sumindo: boolean } | null;
  pintura: { inicio: number; quadros: number } | null;
}

export type EventoDaBarra =
  | { tipo: "estado"; dados: EstadoDoDitado }
  | { tipo: "estado_inicial"; dados: EstadoDoDitado }
  | { tipo: "cota"; dados: unknown }
  | { tipo: "nivel"; valor: number }
  | { tipo: "perfil"; perfil: PerfilBarra }
  | { tipo: "modo_do_ditado"; modo: ModoDoDitado | null }
  | { tipo: "modo_trocado"; texto: string }
  | { tipo: "ditado"; colado: boolean }
  | { tipo: "ajuste"; ligar: boolean }
  | { tipo: "tempo" }
  | { tipo: "quadro" };

export type Efeito = { comando: "barra_repousa" } | { comando: "barra_pintou"; ms: number };

export const PERFIL_INICIAL: PerfilBarra = {
  atalho: "F8",
  modo: "prompt",
  modo_rotulo: "Prompt de IA",
  sempre: false,
  tema: "escuro",
};

const zeros = (): number[] => new Array<number>(NIVEIS).fill(0);

export const ESTADO_INICIAL: EstadoDaBarra = {
  fase: "parado",
  perfil: PERFIL_INICIAL,
  modoDoDitado: null,
  modoRecebido: false,
  modoNovo: "",
  niveis: zeros(),
  inicio: 0,
  segundos: 0,
  resultado: null,
  erro: "",
  travado: false,
  saindo: false,
  semLimpeza: false,
  bonusNovo: false,
  resultadoCru: false,
  semDestino: false,
  comBonus: false,
  textoBonus: TEXTO_BONUS_PADRAO,
  saida: null,
  pintura: null,
};

export function contarPalavras(texto: string | null | undefined): number {
  const t = (texto ?? "").trim();
  return t === "" ? 0 : t.split(/\s+/).length;
}

export function textoDoRelogio(segundos: number): string {
  const s = Math.max(0, Math.floor(Number.isFinite(segundos) ? segundos : 0));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

// 1420 ms reads "1.4s": one decimal, a point, whatever the locale.
export function textoDaDuracao(ms: number): string {
  return `${(ms / 1000).toFixed(1)}s`;
}

// Brazilian grouping, a point every three digits, without leaning on the runtime's locale data.
export function agruparPtBr(n: number): string {
  const inteiro = Math.trunc(n);
  const sinal = inteiro < 0 ? "-" : "";
  return sinal + String(Math.abs(inteiro)).replace(/\B(?=(\d{3})+(?!\d))/g, ".");
}

export function empurrarNivel(niveis: readonly number[], v: number): number[] {
  const valor = Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0;
  return [...niveis.slice(1), valor];
}

export const oculto = (e: EstadoDaBarra) => e.fase === "parado" && !e.perfil.sempre;
export const ativo = (e: EstadoDaBarra) => e.fase !== "parado" && e.fase !== "ajuste";

function cancelarSaida(e: EstadoDaBarra): EstadoDaBarra {
  return { ...e, saida: null, saindo: false };
}

function sairDepois(e: EstadoDaBarra, agora: number, ms: number): EstadoDaBarra {
  return { ...e, saida: { em: agora + ms, sumindo: false }, saindo: false };
}

function repousar(e: EstadoDaBarra): EstadoDaBarra {
  return { ...e, fase: "parado", saindo: false, travado: false, niveis: zeros(), saida: null };
}

function aoEstado(e0: EstadoDaBarra, d: EstadoDoDitado, agora: number): EstadoDaBarra {
  const e = cancelarSaida(e0);
  switch (d.estado) {
    case "gravando":
      if (d.travado && e.fase === "gravando") return { ...e, travado: true };
      return {
        ...e,
        inicio: agora,
        segundos: 0,
        erro: "",
        resultado: null,
        comBonus: false,
        semDestino: false,
        // The program sends the mode before the recording starts, and sends none at all with automatic
        // mode off: a mode that did not come for this dictation belongs to an earlier one.
        modoDoDitado: e.modoRecebido ? e.modoDoDitado : null,
        modoRecebido: false,
        travado: !!d.travado,
        fase: "gravando",
      };
    case "transcrevendo":
      return { ...e, fase: "transcrevendo" };
    case "colando":
      return {
        ...e,
        fase: "colando",
        resultado: d.texto ? { palavras: contarPalavras(d.texto), ms: 0 } : e.resultado,
      };
    case "erro":
      // The program's failure text is written to follow a prefix, so alone it gets its capital; the bar's own
      // word for a failure without one is shown as it is written.
      return sairDepois({ ...e, erro: d.erro == null ? "deu ruim" : comoFrase(d.erro), fase: "erro" }, agora, ESPERAS.erro);
    case "ocioso":
      if (d.ms !== null && d.ms !== undefined) {
        const espera = e.bonusNovo ? ESPERAS.prontoComBonus : ESPERAS.pronto;
        const pronto: EstadoDaBarra = {
          ...e,
          resultado: { palavras: contarPalavras(d.texto), ms: d.ms },
          resultadoCru: e.semLimpeza,
          fase: "pronto",
        };
        // The bonus flag is spent by the one result that carries its message.
        return sairDepois({ ...pronto, comBonus: e.bonusNovo, bonusNovo: false }, agora, espera);
      }
      return sairDepois({ ...e, fase: "vazio" }, agora, ESPERAS.vazio);
    default:
      return e0;
  }
}

function aoCota(e: EstadoDaBarra, dados: unknown): EstadoDaBarra {
  const c = typeof dados === "object" && dados !== null ? (dados as Record<string, unknown>) : {};
  const semLimpeza = c.sem_limpeza === true;
  if (!semLimpeza || e.semLimpeza) return { ...e, semLimpeza };
  const { teto, teto_duro: tetoDuro } = c;
  const textoBonus =
    typeof teto === "number" && typeof tetoDuro === "number" && tetoDuro > teto
      ? `${plural(tetoDuro - teto, "palavra", "palavras", "+" + agruparPtBr(tetoDuro - teto))} até renovar`
      : TEXTO_BONUS_PADRAO;
  return { ...e, semLimpeza, bonusNovo: true, textoBonus };
}

function aoTempo(e: EstadoDaBarra, agora: number): [EstadoDaBarra, Efeito[]] {
  let s = e;
  if (s.fase === "gravando" && s.inicio > 0) s = { ...s, segundos: (agora - s.inicio) / 1000 };
  if (!s.saida || agora < s.saida.em) return [s, []];
  if (s.saida.sumindo || s.perfil.sempre) return [repousar(s), [{ comando: "barra_repousa" }]];
  return [{ ...s, saindo: true, saida: { em: agora + ESPERA_SUMIR, sumindo: true } }, []];
}

function aplicar(e: EstadoDaBarra, ev: EventoDaBarra, agora: number): [EstadoDaBarra, Efeito[]] {
  switch (ev.tipo) {
    case "estado":
      return [aoEstado(e, ev.dados, agora), []];
    case "estado_inicial":
      // An event that came in while the question was out is newer than its answer.
      if (ev.dados.estado !== "gravando" || e.fase !== "parado") return [e, []];
      return [{ ...cancelarSaida(e), inicio: agora, travado: !!ev.dados.travado, fase: "gravando" }, []];
    case "cota":
      return [aoCota(e, ev.dados), []];
    case "nivel":
      return [{ ...e, niveis: empurrarNivel(e.niveis, ev.valor) }, []];
    case "perfil":
      return [{ ...e, perfil: ev.perfil }, []];
    case "modo_do_ditado":
      return [{ ...e, modoDoDitado: ev.modo, modoRecebido: true }, []];
    case "ditado":
      // Sent just before the final idle state of the same dictation.
      return [{ ...e, semDestino: !ev.colado }, []];
    case "modo_trocado":
      return [sairDepois({ ...cancelarSaida(e), modoNovo: ev.texto, fase: "modo" }, agora, ESPERAS.modo), []];
    case "ajuste":
      return [{ ...cancelarSaida(e), fase: ev.ligar ? "ajuste" : "parado" }, []];
    case "tempo":
      return aoTempo(e, agora);
    case "quadro": {
      if (!e.pintura) return [e, []];
      const quadros = e.pintura.quadros + 1;
      if (quadros < 2) return [{ ...e, pintura: { ...e.pintura, quadros } }, []];
      return [{ ...e, pintura: null }, [{ comando: "barra_pintou", ms: Math.max(0, Math.round(agora - e.pintura.inicio)) }]];
    }
  }
}

export function passo(e: EstadoDaBarra, ev: EventoDaBarra, agora: number): { estado: EstadoDaBarra; efeitos: Efeito[] } {
  let [s, efeitos] = aplicar(e, ev, agora);
  // The paint report follows the active flag alone: it starts when the bar turns active and is dropped
  // when it turns inactive before the second frame; changes between two active phases send nothing.
  if (!ativo(e) && ativo(s)) s = { ...s, pintura: { inicio: agora, quadros: 0 } };
  else if (!ativo(s) && s.pintura) s = { ...s, pintura: null };
  return { estado: s, efeitos };
}

// What the middle of the pill says in "pronto", and whether the "sem polimento" chip follows.
export const TEXTO_SEM_DESTINO = "Nada em foco pra colar · está no histórico";

export function textoDoResultado(e: EstadoDaBarra): { texto: string; semPolimento: boolean } {
  const n = e.resultado?.palavras ?? 0;
  if (e.semDestino) return { texto: TEXTO_SEM_DESTINO, semPolimento: false };
  if (e.comBonus || (e.resultadoCru && n === 0))
    return { texto: `2.000 da semana feitas · bônus: ${e.textoBonus}`, semPolimento: false };
  return { texto: plural(n, "palavra colada", "palavras coladas"), semPolimento: e.resultadoCru && n > 0 };
}

export interface Area {
  x: number;
  y: number;
  largura: number;
  altura: number;
}

// Where a drag puts the window: its start position plus the pointer's travel (all physical pixels), pulled
// onto the work area's centre on each axis that comes within 16 device pixels of it.
export function posicaoDoArrasto(a: {
  janela: { x: number; y: number; largura: number; altura: number };
  inicio: { x: number; y: number };
  ponteiro: { x: number; y: number };
  area: Area | null;
  razao: number;
}): { x: number; y: number } {
  const { janela, inicio, ponteiro, area, razao } = a;
  let x = janela.x + ponteiro.x - inicio.x;
  let y = janela.y + ponteiro.y - inicio.y;
  if (area) {
    const cx = area.x + (area.largura - janela.largura) / 2;
    const cy = area.y + (area.altura - janela.altura) / 2;
    const perto = 16 * razao;
    if (Math.abs(x - cx) < perto) x = cx;
    if (Math.abs(y - cy) < perto) y = cy;
  }
  return { x: Math.round(x), y: Math.round(y) };
}
