// The caret of an editor that takes in a body saved in another window: where it stood, as a count of text
// characters from the editor's start, and where that count lands in the new text, so a change made before
// the caret moves it along and one made after it leaves it alone.

// The caret's offset in `el`'s text, or null when the selection is not inside it.
export function posicaoDoCursor(el: HTMLElement): number | null {
  const s = el.ownerDocument.getSelection();
  if (!s || s.rangeCount === 0) return null;
  const r = s.getRangeAt(0);
  if (!el.contains(r.endContainer)) return null;
  const antes = el.ownerDocument.createRange();
  antes.selectNodeContents(el);
  antes.setEnd(r.endContainer, r.endOffset);
  return antes.toString().length;
}

// Where offset `c` of `antes` stands in `depois`: before the changed stretch it stays, after it it moves by
// the change's length, and inside it goes to the end of the new stretch.
export function posicaoNoNovoTexto(antes: string, depois: string, c: number): number {
  const menor = Math.min(antes.length, depois.length);
  let ini = 0;
  while (ini < menor && antes[ini] === depois[ini]) ini++;
  let fim = 0;
  while (fim < menor - ini && antes[antes.length - 1 - fim] === depois[depois.length - 1 - fim]) fim++;
  if (c <= ini) return c;
  if (c >= antes.length - fim) return c + depois.length - antes.length;
  return depois.length - fim;
}

// Puts a collapsed caret at text offset `c` of `el` (its end when the text is shorter).
export function porCursor(el: HTMLElement, c: number): void {
  const doc = el.ownerDocument;
  const s = doc.getSelection();
  if (!s) return;
  const r = doc.createRange();
  const andar = doc.createTreeWalker(el, 4 /* NodeFilter.SHOW_TEXT */);
  let resta = c;
  let no = andar.nextNode() as Text | null;
  let posto = false;
  while (no) {
    if (resta <= no.length) {
      r.setStart(no, resta);
      posto = true;
      break;
    }
    resta -= no.length;
    no = andar.nextNode() as Text | null;
  }
  if (!posto) {
    r.selectNodeContents(el);
    r.collapse(false);
  }
  r.collapse(true);
  s.removeAllRanges();
  s.addRange(r);
}
