// The rich-text editor shared by the notepad and the Rascunho tab: the toolbar, the link field and the
// editable area. Its HTML is loaded (through the sanitiser) when `chave` changes, and when `corpo` changes
// to something else than what the editor holds (the body saved in the other window): the caret then stays
// where the user left it in the text. A page passes the body it holds for the note, and keeps it while its
// own typing waits to be saved, so that typing is never replaced. Every change reports the editor's HTML
// through `aoMudar`; leaving the editor calls `aoSair`. A paste inserts plain text only; a click on a link
// never navigates the page, it asks `aoAbrirLink`.
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { BarraDeFormatacao, type ChaveDeFormato } from "./BarraDeFormatacao";
import { CampoDeLink } from "./CampoDeLink";
import { porCursor, posicaoDoCursor, posicaoNoNovoTexto } from "./cursor";
import { sanitizarHtml, enderecoSeguro } from "./sanitizar";
import { criarSelecaoGuardada } from "./selecao";

export const PLACEHOLDER_DO_EDITOR = "Segure o atalho e fale. O texto cai aqui.";

export interface PropsDoEditor {
  chave: string;
  corpo: string;
  aoMudar(html: string): void;
  aoAbrirLink(endereco: string): void;
  aoSair?(): void;
  // Lets the page focus the editor (a new note) without reaching into its markup.
  refEditavel?: { current: HTMLDivElement | null };
  placeholder?: string;
}

const COMANDOS: Record<Exclude<ChaveDeFormato, "link">, [string, string?]> = {
  titulo: ["formatBlock", "h2"],
  sub: ["formatBlock", "h3"],
  corpo: ["formatBlock", "p"],
  b: ["bold"],
  i: ["italic"],
  u: ["underline"],
  risc: ["strikeThrough"],
  ul: ["insertUnorderedList"],
  ol: ["insertOrderedList"],
  quote: ["formatBlock", "blockquote"],
};

function executar(comando: string, valor?: string): boolean {
  const d = document as Document & { execCommand?: (c: string, u: boolean, v?: string) => boolean };
  if (typeof d.execCommand !== "function") return false;
  try {
    return d.execCommand(comando, false, valor);
  } catch {
    return false;
  }
}

// Plain text at the caret: through the editing command where the engine has it (so undo works), else by
// hand on the selection's range.
export function inserirTextoNoCursor(editavel: HTMLElement, texto: string): void {
  if (executar("insertText", texto)) return;
  const s = document.getSelection();
  let r: Range;
  if (s && s.rangeCount > 0 && editavel.contains(s.getRangeAt(0).commonAncestorContainer)) {
    r = s.getRangeAt(0);
  } else {
    r = document.createRange();
    r.selectNodeContents(editavel);
    r.collapse(false);
  }
  r.deleteContents();
  const no = document.createTextNode(texto);
  r.insertNode(no);
  r.setStartAfter(no);
  r.collapse(true);
  s?.removeAllRanges();
  s?.addRange(r);
}

const estaVazio = (el: HTMLElement) => (el.textContent ?? "").trim() === "" && !el.querySelector("li");

export function Editor({ chave, corpo, aoMudar, aoAbrirLink, aoSair, refEditavel, placeholder = PLACEHOLDER_DO_EDITOR }: PropsDoEditor) {
  const editavel = useRef<HTMLDivElement>(null);
  const selecao = useRef(criarSelecaoGuardada());
  const [linkAberto, definirLinkAberto] = useState(false);
  const [vazio, definirVazio] = useState(true);

  if (refEditavel) refEditavel.current = editavel.current;

  // What the editor holds: the body it loaded, or the HTML it last reported.
  const carregada = useRef<{ chave: string; html: string } | null>(null);
  // Before the browser handles another key, so nothing is typed over the text being replaced.
  useLayoutEffect(() => {
    const el = editavel.current;
    if (!el) return;
    if (refEditavel) refEditavel.current = el;
    const mesma = carregada.current?.chave === chave;
    if (mesma && carregada.current?.html === corpo) return;
    carregada.current = { chave, html: corpo };
    const textoAntes = el.textContent ?? "";
    const cursor = mesma ? posicaoDoCursor(el) : null;
    el.innerHTML = sanitizarHtml(corpo);
    if (cursor !== null) porCursor(el, posicaoNoNovoTexto(textoAntes, el.textContent ?? "", cursor));
    definirVazio(estaVazio(el));
    if (mesma) return;
    definirLinkAberto(false);
    executar("defaultParagraphSeparator", "p");
    executar("styleWithCSS", "false");
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [chave, corpo]);

  const mudou = () => {
    const el = editavel.current;
    if (!el) return;
    definirVazio(estaVazio(el));
    carregada.current = { chave, html: el.innerHTML };
    aoMudar(el.innerHTML);
  };

  const formatar = (k: ChaveDeFormato) => {
    const el = editavel.current;
    if (!el) return;
    if (k === "link") {
      selecao.current.guardar();
      definirLinkAberto(true);
      return;
    }
    el.focus();
    const [comando, valor] = COMANDOS[k];
    executar(comando, valor);
    mudou();
  };

  const aplicarLink = (endereco: string) => {
    definirLinkAberto(false);
    editavel.current?.focus();
    if (selecao.current.restaurar()) executar("createLink", endereco);
    mudou();
  };

  const cancelarLink = () => {
    definirLinkAberto(false);
    editavel.current?.focus();
  };

  const colar = (e: ClipboardEvent) => {
    e.preventDefault();
    const texto = e.clipboardData?.getData("text/plain") ?? "";
    if (!texto || !editavel.current) return;
    inserirTextoNoCursor(editavel.current, texto);
    mudou();
  };

  const clicar = (e: MouseEvent) => {
    const alvo = e.target instanceof Element ? e.target.closest("a") : null;
    if (!alvo || !editavel.current?.contains(alvo)) return;
    e.preventDefault();
    const endereco = enderecoSeguro(alvo.getAttribute("href") ?? "");
    if (endereco !== null) aoAbrirLink(endereco);
  };

  return (
    <div class="editor">
      <BarraDeFormatacao aoFormatar={formatar} />
      <CampoDeLink aberto={linkAberto} aoAplicar={aplicarLink} aoCancelar={cancelarLink} />
      <div
        ref={editavel}
        class={vazio ? "editavel vazio" : "editavel"}
        contentEditable
        role="textbox"
        aria-multiline="true"
        data-placeholder={placeholder}
        data-nota={chave}
        onInput={mudou}
        onBlur={() => aoSair?.()}
        onPaste={colar}
        onClick={clicar}
        onAuxClick={clicar}
      />
    </div>
  );
}
