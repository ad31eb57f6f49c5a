// A note's title and body each keep the keys typed into them, where they were typed. A busy window can hand
// the page a click before keys typed earlier: the click moves the focus or the caret, and those keys would
// then land where the click put it. Every input event carries the moment it was typed, so a key typed before
// the click is put where the caret was then (in the field that had the focus), and the focus and the caret
// go back where the click put them.
//
// What is carried over: characters, Backspace, Delete, and Enter (a new paragraph in the body; nothing in a
// title). Other keys act where they arrive. A field names its note in `data-nota`; once it shows another
// note, nothing is carried into it. Main thread; one guard per page area, removed by its return.
import { useEffect } from "preact/hooks";

// Keys typed this long before the click, or arriving this long after it, are not taken for late ones.
const JANELA_MS = 5000;

// Where the caret was: a range in the body, offsets in a title.
type Cursor = Range | [number, number] | null;

interface Troca {
  anterior: HTMLElement;
  nota: string | null;
  clique: number;
  chegou: number;
  cursor: Cursor;
}

const editavel = (el: HTMLElement) => el.isContentEditable;
const campoDeTexto = (el: HTMLElement): el is HTMLInputElement | HTMLTextAreaElement =>
  el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement;

const cursorEm = (el: HTMLElement): Cursor => {
  if (campoDeTexto(el)) return [el.selectionStart ?? el.value.length, el.selectionEnd ?? el.value.length];
  const s = el.ownerDocument.getSelection();
  if (!s || s.rangeCount === 0) return null;
  const r = s.getRangeAt(0);
  // A clone is live: text put in front of it moves it along.
  return el.contains(r.commonAncestorContainer) ? r.cloneRange() : null;
};

const porCursor = (el: HTMLElement, c: Cursor) => {
  if (!c) return;
  if (Array.isArray(c)) {
    if (campoDeTexto(el)) el.setSelectionRange(c[0], c[1]);
    return;
  }
  const s = el.ownerDocument.getSelection();
  s?.removeAllRanges();
  s?.addRange(c);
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

const mesmoCursor = (a: Cursor, b: Cursor) => {
  if (Array.isArray(a) && Array.isArray(b)) return a[0] === b[0] && a[1] === b[1];
  if (a instanceof Range && b instanceof Range)
    return a.compareBoundaryPoints(Range.START_TO_START, b) === 0 && a.compareBoundaryPoints(Range.END_TO_END, b) === 0;
  return a === b;
};

export function guardarDonoDasTeclas(raiz: HTMLElement, seletorDosCampos: string): () => void {
  const doc = raiz.ownerDocument;
  let troca: Troca | null = null;
  const campoDe = (alvo: EventTarget | null) => {
    const el = alvo instanceof Element ? alvo.closest<HTMLElement>(seletorDosCampos) : null;
    return el && raiz.contains(el) ? el : null;
  };

  const aoApertarMouse = (e: MouseEvent) => {
    const ativo = campoDe(doc.activeElement);
    troca = ativo
      ? { anterior: ativo, nota: ativo.getAttribute("data-nota"), clique: e.timeStamp, chegou: performance.now(), cursor: cursorEm(ativo) }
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
    if (!t.anterior.isConnected || t.anterior.getAttribute("data-nota") !== t.nota) return;
    const aqui = doc.activeElement as HTMLElement | null;
    const cursorAqui = aqui ? cursorEm(aqui) : null;
    if (aqui === t.anterior && mesmoCursor(cursorAqui, t.cursor)) return;
    const comando = comandoDaTecla(e, t.anterior);
    if (comando === undefined) return;
    e.preventDefault();
    e.stopPropagation();
    if (comando === null) return;
    // Where it was typed, then the focus and the caret back where the click put them (in a title, moved
    // along by what the key changed before it).
    const antes = campoDeTexto(t.anterior) ? t.anterior.value.length : 0;
    if (aqui !== t.anterior) t.anterior.focus({ preventScroll: true });
    porCursor(t.anterior, t.cursor);
    const inicio = Array.isArray(t.cursor) ? t.cursor[0] : 0;
    executar(doc, ...comando);
    t.cursor = cursorEm(t.anterior);
    if (!aqui) return;
    if (aqui !== t.anterior) aqui.focus({ preventScroll: true });
    if (aqui === t.anterior && Array.isArray(cursorAqui) && campoDeTexto(aqui)) {
      const mudou = aqui.value.length - antes;
      porCursor(aqui, cursorAqui.map((p) => (p >= inicio ? Math.max(inicio, p + mudou) : p)) as [number, number]);
    } else {
      porCursor(aqui, cursorAqui);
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
