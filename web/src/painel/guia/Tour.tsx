// The guided tours' views: the header's "?" that replays the tab's tour, and the tour over the panel (the
// highlight or the veil, and the balloon). Both drive one tour step (tours.ts) kept per panel store, so the
// button in the header and the overlay share it. The overlay measures its target at once, 340 ms later, on
// every resize and scroll; closing a tour adds the tab to `abas_vistas` at once. While the balloon shows it
// keeps the keyboard as the dialogs do: it takes the focus, Tab and Shift+Tab go round its own buttons,
// Enter moves on (a focused button of its own is pressed instead), the arrows move, Escape ends it; the
// focus goes back where it was when the tour ends. Main thread only.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { criarLoja, useLoja, type Loja } from "../../loja";
import { ABAS } from "../abas";
import { usePainel } from "../contexto";
import type { ControleDoPainel } from "../controle";
import type { LojaDoPainel } from "../estado";
import { eTab, manterOTab, modais } from "../modais";
import {
  comAbaVista,
  destaque,
  estadoInicialDoTour,
  larguraDoBalao,
  passoDoTour,
  posicaoDoBalao,
  TOURS,
  type Caixa,
  type EventoDoTour,
} from "./tours";

export const REMEDIDA = 340;

interface Tour {
  loja: Loja<ReturnType<typeof estadoInicialDoTour>>;
  enviar(ev: EventoDoTour): void;
}

// One tour per panel store: its lifetime is the panel's.
const tours = new WeakMap<LojaDoPainel, Tour>();

function tourDo(painel: ControleDoPainel): Tour {
  let t = tours.get(painel.loja);
  if (t) return t;
  const loja = criarLoja(estadoInicialDoTour());
  let espera: ReturnType<typeof setTimeout> | null = null;
  const enviar = (ev: EventoDoTour) => {
    const r = passoDoTour(loja.ler(), ev, Date.now());
    loja.definir(() => r.estado);
    for (const ef of r.efeitos) {
      const config = painel.loja.ler().config;
      if (config) void painel.salvarAgora({ abas_vistas: comAbaVista(config.abas_vistas, ef.aba) });
    }
    if (espera !== null) clearTimeout(espera);
    espera = null;
    const agendado = r.estado.agendado;
    // Behind a dialog the tour waits for it to close, not for a timer.
    if (agendado && !r.estado.modal) espera = setTimeout(() => enviar({ tipo: "tempo" }), Math.max(0, agendado.em - Date.now()));
  };
  enviar({ tipo: "modal", aberto: modais.ler().abertos > 0 });
  modais.assinar((m) => {
    if (m.abertos > 0 !== loja.ler().modal) enviar({ tipo: "modal", aberto: m.abertos > 0 });
  });
  t = { loja, enviar };
  tours.set(painel.loja, t);
  return t;
}

// Forgets the tours this page load started, so each tab shows its tour again on its next visit.
export function esquecerOsTours(painel: ControleDoPainel) {
  tourDo(painel).enviar({ tipo: "esquecer" });
}

export function BotaoDoTour({ aba }: { aba: string }) {
  const painel = usePainel();
  if (!(aba in TOURS)) return null;
  const nome = ABAS.find((a) => a.chave === aba)?.titulo ?? aba;
  return (
    <button
      type="button"
      class="botao-do-tour"
      title={`Como funciona a aba ${nome}`}
      onClick={() => tourDo(painel).enviar({ tipo: "ajuda", aba })}
    >
      ?
    </button>
  );
}

// "**negrito**" in a step's text, as bold; the rest as plain text.
const comNegrito = (texto: string) => texto.split("**").map((parte, i) => (i % 2 === 1 ? <b>{parte}</b> : parte));

// Lengths carry their unit: the renderer adds none to numbers.
const px = (n: number) => `${Math.round(n)}px`;

const janela = () => ({ largura: window.innerWidth, altura: window.innerHeight });

export function TourPorCima() {
  const painel = usePainel();
  const tour = tourDo(painel);
  const aba = useLoja(painel.loja, (e) => e.aba);
  const config = useLoja(painel.loja, (e) => e.config);
  const entrou = useLoja(painel.loja, (e) => e.conta?.entrou ?? false);
  const estado = useLoja(tour.loja, (e) => e);

  useEffect(() => {
    if (!config) return;
    tour.enviar({
      tipo: "aba_aberta",
      aba,
      condicoes: { entrou, onboardingVisto: config.onboarding_visto, abasVistas: config.abas_vistas },
    });
  }, [aba, config !== null, entrou]);

  const passos = estado.aba === null ? [] : (TOURS[estado.aba] ?? []);
  const passo = passos[estado.passo];
  const [caixa, definirCaixa] = useState<Caixa | null>(null);
  const [altura, definirAltura] = useState(0);
  const balao = useRef<HTMLDivElement>(null);
  const antesDoTour = useRef<HTMLElement | null>(null);

  useEffect(() => {
    if (!passo) return;
    const alvo = passo.alvo ? document.querySelector(passo.alvo) : null;
    const medir = () => definirCaixa(destaque(alvo ? caixaDe(alvo) : null, janela()));
    if (alvo && destaque(caixaDe(alvo), janela())) alvo.scrollIntoView?.({ block: "center", behavior: "smooth" });
    medir();
    const depois = setTimeout(medir, REMEDIDA);
    window.addEventListener("resize", medir);
    window.addEventListener("scroll", medir, true);
    return () => {
      clearTimeout(depois);
      window.removeEventListener("resize", medir);
      window.removeEventListener("scroll", medir, true);
    };
  }, [passo]);

  useLayoutEffect(() => {
    const h = balao.current?.offsetHeight ?? 0;
    if (h !== altura) definirAltura(h);
  });

  useEffect(() => {
    if (estado.aba === null) return;
    const tecla = (ev: KeyboardEvent) => {
      // Behind a dialog the keys are the dialog's.
      if (tour.loja.ler().modal || !balao.current) return;
      if (eTab(ev)) return manterOTab(ev, balao.current);
      if (ev.key === "Enter") {
        // Enter keeps its own meaning on a control that has one (the balloon's buttons press themselves).
        if (ev.repeat || ev.altKey || ev.ctrlKey || ev.metaKey || ev.shiftKey || usaOEnter(document.activeElement)) return;
        ev.preventDefault();
        tour.enviar({ tipo: "proximo" });
        return;
      }
      if (ev.key !== "Escape" && ev.key !== "ArrowRight" && ev.key !== "ArrowLeft") return;
      ev.preventDefault();
      tour.enviar({ tipo: "tecla", tecla: ev.key });
    };
    window.addEventListener("keydown", tecla);
    return () => {
      window.removeEventListener("keydown", tecla);
      // A focus the tour left with nowhere to be goes back where it was before the tour.
      const antes = antesDoTour.current;
      antesDoTour.current = null;
      const agora = document.activeElement;
      if ((!agora || agora === document.body) && antes?.isConnected) antes.focus({ preventScroll: true });
    };
  }, [estado.aba !== null]);

  const mostrando = !!passo && !estado.modal;
  // The balloon takes the focus when it shows (again, after a dialog over it closed), without a ring; where
  // the focus was before the tour is kept for its end.
  useLayoutEffect(() => {
    const b = balao.current;
    if (!mostrando || !b || b.contains(document.activeElement)) return;
    antesDoTour.current ??= document.activeElement as HTMLElement | null;
    b.focus({ preventScroll: true });
  }, [mostrando]);

  if (!passo || estado.modal) return null;
  const fechar = () => tour.enviar({ tipo: "fechar" });
  const pos = posicaoDoBalao(caixa, altura, janela());
  const ultimo = estado.passo === passos.length - 1;
  return (
    <div class="tour">
      {caixa ? (
        <div
          class="destaque-do-tour"
          style={{ left: px(caixa.x), top: px(caixa.y), width: px(caixa.largura), height: px(caixa.altura) }}
          onClick={fechar}
        />
      ) : (
        <div class="veu-do-tour" onClick={fechar} />
      )}
      <div
        ref={balao}
        class={`balao-do-tour lado-${pos.lado}`}
        role="dialog"
        aria-label={passo.titulo}
        tabIndex={-1}
        style={{ left: px(pos.x), top: px(pos.y), width: px(larguraDoBalao(janela())) }}
      >
        <button type="button" class="fechar-do-tour" aria-label="Fechar a apresentação" onClick={fechar}>
          ×
        </button>
        <span class="contador-do-tour">
          {estado.passo + 1} de {passos.length}
        </span>
        <h3>{passo.titulo}</h3>
        <p>{comNegrito(passo.texto)}</p>
        <div class="rodape-do-tour">
          <span class="pontos-do-tour">
            {passos.map((_, i) => (
              <span class={i <= estado.passo ? "ponto marcado" : "ponto"} />
            ))}
          </span>
          {estado.passo > 0 && (
            <button type="button" class="botao" onClick={() => tour.enviar({ tipo: "voltar" })}>
              Voltar
            </button>
          )}
          <button type="button" class="botao primario" onClick={() => tour.enviar({ tipo: "proximo" })}>
            {ultimo ? "Entendi" : "Próximo"}
          </button>
        </div>
      </div>
    </div>
  );
}

const usaOEnter = (e: Element | null) =>
  !!e && (e.matches("button, a[href], input, select, textarea") || (e as HTMLElement).isContentEditable);

function caixaDe(e: Element): Caixa {
  const r = e.getBoundingClientRect();
  return { x: r.left, y: r.top, largura: r.width, altura: r.height };
}
