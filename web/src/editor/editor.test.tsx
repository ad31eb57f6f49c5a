import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Nota } from "../comandos.gerado";
import { Editor } from "./Editor";
import { normalizarLink } from "./link";
import { mesmasNotas, ordenarNotas, tituloDaNota, previaDaNota } from "./notas";
import { sanitizarHtml } from "./sanitizar";

const nota = (p: Partial<Nota>): Nota => ({ id: "x", titulo: "", corpo: "", fixada: false, criada_em: "", atualizada_em: "", ...p });

describe("sanitizarHtml", () => {
  it.each([
    ["<img src=x onerror=alert(1)><p>oi</p>", "<p>oi</p>"],
    ['<a href="javascript:alert(1)">clique</a>', "clique"],
    ['<a href=" JaVa\tScript:alert(1)">x</a>', "x"],
    ['<a href="data:text/html,x">x</a>', "x"],
    ['<a href="https://a.com" onclick="x()" target="_blank" style="color:red">a</a>', '<a href="https://a.com">a</a>'],
    ['<a href="mailto:a@b.com">m</a><a href="tel:+5511">t</a>', '<a href="mailto:a@b.com">m</a><a href="tel:+5511">t</a>'],
    ['<p class="c" style="x">a<b onmouseover="y">b</b></p>', "<p>a<b>b</b></p>"],
    ["<span><b>negrito</b> <font>solto</font></span>", "<b>negrito</b> solto"],
    ["<b><script>alert(1)</script>ok</b>", "<b>ok</b>"],
    ["<ul><li><i>um</i><object data=x></object></li></ul>", "<ul><li><i>um</i></li></ul>"],
    ["<h1>grande</h1><h2>t</h2><h3>s</h3>", "grande<h2>t</h2><h3>s</h3>"],
    ["<div>linha</div>", "<p>linha</p>"],
    ["<svg><a href='https://a.com'>s</a></svg><math>m</math>", ""],
    ["<blockquote><strong>a</strong><em>b</em><u>c</u><s>d</s><strike>e</strike><br></blockquote>", "<blockquote><strong>a</strong><em>b</em><u>c</u><s>d</s><strike>e</strike><br></blockquote>"],
    ["a &lt; b &amp; <!-- c -->", "a &lt; b &amp; "],
  ])("%s", (entrada, saida) => {
    expect(sanitizarHtml(entrada)).toBe(saida);
  });
});

describe("normalizarLink", () => {
  it.each([
    ["exemplo.com", "https://exemplo.com"],
    ["  site.io/caminho ", "https://site.io/caminho"],
    ["localhost:8080", "https://localhost:8080"],
    ["https://a.com/x?y=1", "https://a.com/x?y=1"],
    ["HTTP://A.COM", "HTTP://A.COM"],
    ["mailto:a@b.com", "mailto:a@b.com"],
    ["tel:+551199", "tel:+551199"],
    ["fulano@exemplo.com.br", "mailto:fulano@exemplo.com.br"],
    ["javascript:alert(1)", null],
    ["JavaScript:alert(1)//a.com", null],
    ["data:text/html,oi", null],
    ["vbscript:x", null],
    ["ftp://a.com", null],
    ["file:///etc/passwd", null],
    ["palavra", null],
    ["a.b", null],
    ["", null],
    ["   ", null],
  ])("%j → %j", (entrada, saida) => {
    expect(normalizarLink(entrada)).toBe(saida);
  });
});

describe("mesmasNotas", () => {
  const a = nota({ id: "a", corpo: "<p>ação</p>" });
  it.each([
    ["the same notes, other objects", [{ ...a }], true],
    ["a body changed", [{ ...a, corpo: "<p>acao</p>" }], false],
    ["pinned changed", [{ ...a, fixada: !a.fixada }], false],
    ["one note more", [a, nota({ id: "b" })], false],
    ["no note", [], false],
    ["a field more", [{ ...a, cor: "azul" }], false],
    ["a field missing", [Object.fromEntries(Object.entries(a).filter(([k]) => k !== "titulo"))], false],
    ["not a list", { 0: a, length: 1 }, false],
    ["nothing", null, false],
  ])("%s", (_, outra, igual) => {
    expect(mesmasNotas([a], outra)).toBe(igual);
  });
});

describe("order and titles", () => {
  it("puts pinned notes first, then the newest change, empty stamps last", () => {
    const l = [
      nota({ id: "a", atualizada_em: "" }),
      nota({ id: "b", atualizada_em: "2024-01-02T00:00:00.000Z" }),
      nota({ id: "c", atualizada_em: "2024-01-01T00:00:00.000Z", fixada: true }),
      nota({ id: "d", atualizada_em: "2024-03-01T00:00:00.000Z" }),
      nota({ id: "e", atualizada_em: "", fixada: true }),
    ];
    expect(ordenarNotas(l).map((n) => n.id)).toEqual(["c", "e", "d", "b", "a"]);
  });

  it("counts characters, not UTF-16 units, and falls back in order", () => {
    const emoji = "😀".repeat(45);
    expect(tituloDaNota(nota({ corpo: `<p>${emoji}</p>` }))).toBe("😀".repeat(40));
    expect(previaDaNota(nota({ corpo: `<p>${emoji}${emoji}</p>` }))).toBe("😀".repeat(60));
    expect(tituloDaNota(nota({ titulo: "  Roteiro  ", corpo: "<p>x</p>" }))).toBe("Roteiro");
    expect(tituloDaNota(nota({ titulo: "  ", corpo: "<p> a </p>\n<p>b</p>" }))).toBe("a b");
    expect(tituloDaNota(nota({ corpo: "<p><br></p>" }))).toBe("Nota sem título");
    expect(previaDaNota(nota({}))).toBe("vazia");
  });
});

describe("Editor", () => {
  let raiz: HTMLElement | undefined;
  afterEach(() => {
    if (raiz) render(null, raiz);
    raiz?.remove();
  });
  const montar = (corpo: string, aoMudar = vi.fn(), aoAbrirLink = vi.fn()) => {
    raiz = document.createElement("div");
    document.body.append(raiz);
    act(() => render(<Editor chave="n1" corpo={corpo} aoMudar={aoMudar} aoAbrirLink={aoAbrirLink} />, raiz!));
    return { editavel: raiz.querySelector<HTMLDivElement>(".editavel")!, aoMudar, aoAbrirLink };
  };

  it("loads a body only through the sanitiser", () => {
    const { editavel } = montar('<p>oi<img src=x onerror="window.__xss=1"></p><a href="javascript:alert(1)">j</a>');
    expect(editavel.innerHTML).toBe("<p>oi</p>j");
  });

  it("pastes plain text only", () => {
    const { editavel, aoMudar } = montar("<p>a</p>");
    const dados = { getData: (t: string) => (t === "text/plain" ? "<b>negrito</b> texto" : "<b>negrito</b>") };
    const ev = new Event("paste", { bubbles: true, cancelable: true }) as Event & { clipboardData: unknown };
    Object.defineProperty(ev, "clipboardData", { value: dados });
    act(() => {
      editavel.dispatchEvent(ev);
    });
    expect(ev.defaultPrevented).toBe(true);
    expect(editavel.querySelector("b")).toBeNull();
    expect(editavel.textContent).toContain("<b>negrito</b> texto");
    expect(aoMudar).toHaveBeenCalledWith(editavel.innerHTML);
  });

  it("takes in a new body of the open note, the caret kept in its text; a body it holds already changes nothing", () => {
    const aoMudar = vi.fn();
    raiz = document.createElement("div");
    document.body.append(raiz);
    const mostrar = (corpo: string) =>
      act(() => render(<Editor chave="n1" corpo={corpo} aoMudar={aoMudar} aoAbrirLink={vi.fn()} />, raiz!));
    mostrar("<p>abc</p>");
    const editavel = raiz.querySelector<HTMLDivElement>(".editavel")!;
    const cursorEm = (c: number) => {
      const r = document.createRange();
      r.setStart(editavel.querySelector("p")!.firstChild!, c);
      document.getSelection()!.removeAllRanges();
      document.getSelection()!.addRange(r);
    };
    const cursor = () => {
      const r = document.getSelection()!.getRangeAt(0);
      const antes = document.createRange();
      antes.selectNodeContents(editavel);
      antes.setEnd(r.endContainer, r.endOffset);
      return antes.toString().length;
    };
    cursorEm(1);
    mostrar("<p>abc e mais</p>");
    expect([editavel.innerHTML, cursor()]).toEqual(["<p>abc e mais</p>", 1]);
    mostrar("<p>logo abc e mais</p>");
    expect([editavel.innerHTML, cursor()]).toEqual(["<p>logo abc e mais</p>", 6]);
    // Typed here: the page hands back what the editor reported, and nothing is reloaded.
    editavel.querySelector("p")!.append(" digitado");
    act(() => void editavel.dispatchEvent(new Event("input", { bubbles: true })));
    const digitado = editavel.innerHTML;
    cursorEm(2);
    mostrar(digitado);
    expect([editavel.innerHTML, cursor()]).toEqual([digitado, 2]);
  });

  it("a click on a link asks to open it and does not navigate", () => {
    const { editavel, aoAbrirLink } = montar('<p><a href="https://exemplo.com">e</a></p>');
    const ev = new MouseEvent("click", { bubbles: true, cancelable: true });
    editavel.querySelector("a")!.dispatchEvent(ev);
    expect(ev.defaultPrevented).toBe(true);
    expect(aoAbrirLink).toHaveBeenCalledWith("https://exemplo.com");
  });
});
