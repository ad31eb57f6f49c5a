// A note's title and body each keep the keys typed into them. A busy window (every title key is a save)
// can hand the page a click before keys typed earlier: the click moves the focus, and those keys would then
// land in the field just clicked. Every input event carries the moment it was typed, so a key typed before
// the click that moved the focus is put into the field that had the focus then, at its caret.
//
// What is carried over: characters, Backspace, Delete, and Enter (a new paragraph in the body; nothing in a
// title). Other keys act where they arrive. A field names its note in `data-nota`; once it shows another
// note, nothing is carried into it. Main thread; one guard per page area, removed by its return.

import { useEffect } from "preact/hooks";

// Keys typed this long before the click, or arriving this long after it, are not taken for late ones.
const JANELA_MS = 5000;

interface Troca {
  anterior: HTMLElement;
  nota: string | null;
  clique: number;
  chegou: number;
  selecao: Range | null;
}

const editavel = (el: HTMLElement) => el.isContentEditable;

const faixaEm = (el: HTMLElement): Range | null => {
  const s = el.ownerDocument.getSelection();
  if (!s || s.rangeCount === 0) return null;
  const r = s.getRangeAt(0);
  return el.contains(r.commonAncestorContainer) ? r.cloneRange() : null;
};

const porFaixa = (el: HTMLElement, r: Range | null) => {
  if (!r || !editavel(el)) return;
  const s = el.ownerDocument.getSelection();
  s?.removeAllRanges();
  s?.addRange(r);
};

// The editing command a key stands for in that field, or none when it has no use there.
function comandoDaTecla(e: KeyboardEvent, campo: HTMLElement): [string, string?] | null | undefined {
  if (e.ctrlKey || e.metaKey || (e.altKey && !e.getModifierState("AltGraph"))) return undefined;
  if ([...e.key].length === 1) return ["insertText", e.key];
  if (e.key === "Backspace") return ["delete"];
  if (e.key === "Delete") return ["forwardDelete"];
  if (e.key === "Enter") return editavel(campo) ? ["insertParagraph"] : null;
  return undefined;
}

function executar(doc: Document, comando: string, valor?: string) {
  const d = doc as Document & { execCommand?: (c: string, u: boolean, v?: string) => boolean };
  try {
    d.execCommand?.(comando, false, valor);
  } catch {
    // An engine without the command leaves the field as it is.
  }
}

export function guardarDonoDasTeclas(raiz: HTMLElement, seletorDosCampos: string): () => void {
  const doc = raiz.ownerDocument;
  let troca: Troca | null = null;
  const campoDe = (alvo: EventTarget | null) => {
    const el = alvo instanceof Element ? alvo.closest<HTMLElement>(seletorDosCampos) : null;
    return el && raiz.contains(el) ? el : null;
  };

  const aoApertarMouse = (e: MouseEvent) => {
    const ativo = campoDe(doc.activeElement);
    troca =
      ativo && !ativo.contains(e.target as Node)
        ? { anterior: ativo, nota: ativo.getAttribute("data-nota"), clique: e.timeStamp, chegou: performance.now(), selecao: faixaEm(ativo) }
        : null;
  };

  const aoApertarTecla = (e: KeyboardEvent) => {
    const t = troca;
    if (!t || e.isComposing || e.key === "Process" || e.key === "Dead") return;
    if (e.timeStamp >= t.clique || t.clique - e.timeStamp > JANELA_MS || performance.now() - t.chegou > JANELA_MS) {
      // Keys arrive in the order they were typed: once one comes from after the click, the rest do too.
      troca = null;
      return;
    }
    const aqui = doc.activeElement as HTMLElement | null;
    if (!t.anterior.isConnected || aqui === t.anterior || t.anterior.getAttribute("data-nota") !== t.nota) return;
    const comando = comandoDaTecla(e, t.anterior);
    if (comando === undefined) return;
    e.preventDefault();
    e.stopPropagation();
    if (comando === null) return;
    // Into the field it was typed in, at its caret, then the focus and caret back where the click put them.
    const faixaAqui = aqui ? faixaEm(aqui) : null;
    t.anterior.focus({ preventScroll: true });
    porFaixa(t.anterior, t.selecao);
    executar(doc, ...comando);
    t.selecao = faixaEm(t.anterior);
    if (aqui) {
      aqui.focus({ preventScroll: true });
      porFaixa(aqui, faixaAqui);
    }
  };

  doc.addEventListener("mousedown", aoApertarMouse, true);
  doc.addEventListener("keydown", aoApertarTecla, true);
  return () => {
    doc.removeEventListener("mousedown", aoApertarMouse, true);
    doc.removeEventListener("keydown", aoApertarTecla, true);
  };
}

// The fields of a note the pages show: its title and its body.
export const CAMPOS_DA_NOTA = ".titulo-da-nota, .editavel";

export function useDonoDasTeclas(raiz: { current: HTMLElement | null }, seletorDosCampos = CAMPOS_DA_NOTA) {
  useEffect(() => (raiz.current ? guardarDonoDasTeclas(raiz.current, seletorDosCampos) : undefined), []);
}
