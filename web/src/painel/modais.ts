// The dialogs open over the panel (settings, release notes, the share card), the last one opened on top.
// The one on top keeps the keyboard: it takes the focus when it opens, Tab and Shift+Tab go round its own
// controls, a focus that lands outside it comes back, and Escape closes it alone (a control inside that
// spends Escape itself stops its propagation). On close the focus goes back where it was. The guided tours
// read `modais` and wait while any dialog is open. Main thread only.
import type { RefObject } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import { criarLoja } from "../loja";

interface Aberto {
  elemento: RefObject<HTMLElement | null>;
  fechar: RefObject<() => void>;
}

const pilha: Aberto[] = [];
export const modais = criarLoja({ abertos: 0 });

const FOCAVEIS =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), ' +
  'textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

const focaveis = (raiz: HTMLElement) =>
  [...raiz.querySelectorAll<HTMLElement>(FOCAVEIS)].filter((e) => e.getClientRects().length > 0);

const noTopo = () => pilha[pilha.length - 1]?.elemento.current ?? null;

function tecla(ev: KeyboardEvent) {
  const topo = pilha[pilha.length - 1];
  const raiz = topo?.elemento.current;
  if (!topo || !raiz) return;
  if (ev.key === "Escape") {
    ev.preventDefault();
    topo.fechar.current();
    return;
  }
  manterOTab(ev, raiz);
}

// Tab, with or without Shift. Some engines name Shift+Tab by the key the layout gives it
// ("ISO_Left_Tab" on X11), not "Tab"; its code and key code stay those of Tab.
export const eTab = (ev: KeyboardEvent) => ev.key === "Tab" || ev.code === "Tab" || ev.keyCode === 9;

// Keeps Tab and Shift+Tab going round the controls of `raiz`: from its last control to its first and back,
// and from anywhere outside it to its first (or last). Other keys pass.
export function manterOTab(ev: KeyboardEvent, raiz: HTMLElement) {
  if (!eTab(ev) || ev.altKey || ev.ctrlKey || ev.metaKey) return;
  const lista = focaveis(raiz);
  const atual = document.activeElement as HTMLElement | null;
  const i = atual ? lista.indexOf(atual) : -1;
  // Inside the list and not at its edge, the browser's own move stays inside.
  if (i > 0 && i < lista.length - 1) return;
  if (i === 0 && !ev.shiftKey && lista.length > 1) return;
  if (i === lista.length - 1 && ev.shiftKey && lista.length > 1) return;
  ev.preventDefault();
  const proximo = ev.shiftKey ? lista[lista.length - 1] : lista[0];
  (proximo ?? raiz).focus();
}

function entrou(ev: FocusEvent) {
  const raiz = noTopo();
  const alvo = ev.target as Node | null;
  if (!raiz || !alvo || raiz.contains(alvo)) return;
  (focaveis(raiz)[0] ?? raiz).focus();
}

function empilhar(a: Aberto) {
  if (pilha.length === 0) {
    window.addEventListener("keydown", tecla);
    document.addEventListener("focusin", entrou, true);
  }
  pilha.push(a);
  modais.definir({ abertos: pilha.length });
}

function desempilhar(a: Aberto) {
  const i = pilha.indexOf(a);
  if (i >= 0) pilha.splice(i, 1);
  if (pilha.length === 0) {
    window.removeEventListener("keydown", tecla);
    document.removeEventListener("focusin", entrou, true);
  }
  modais.definir({ abertos: pilha.length });
}

// Makes the element the ref points at a modal dialog while the component is mounted. The element should
// carry tabindex="-1": it holds the focus when the dialog opens, so no control shows a focus ring before
// the user moves.
export function useModal(fechar: () => void): RefObject<HTMLDivElement | null> {
  const elemento = useRef<HTMLDivElement | null>(null);
  const aoFechar = useRef(fechar);
  aoFechar.current = fechar;
  useLayoutEffect(() => {
    const aberto: Aberto = { elemento, fechar: aoFechar };
    const antes = document.activeElement as HTMLElement | null;
    empilhar(aberto);
    const raiz = elemento.current;
    if (raiz && !raiz.contains(document.activeElement)) raiz.focus({ preventScroll: true });
    return () => {
      desempilhar(aberto);
      const topo = noTopo();
      if (topo) {
        if (!topo.contains(document.activeElement)) topo.focus({ preventScroll: true });
      } else if (antes?.isConnected) antes.focus({ preventScroll: true });
    };
  }, []);
  return elemento;
}
