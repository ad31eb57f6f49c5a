// The allow-list a note body passes before it enters an editor. A body comes from "notas.json", which any
// program of the user (or a synchronised copy) may have written, so it is treated as untrusted markup:
// only the formatting the toolbar itself produces survives, and the only attribute kept is the href of a
// link whose scheme is http, https, mailto or tel.
//
// Parsing happens in an inert document (DOMParser): nothing in it runs or loads, so an <img onerror> never
// fires while it is being read. Elements outside the list are unwrapped (their text stays), except those
// whose content is not text meant for the reader (scripts, styles, embedded objects, forms' fields), which
// go whole. A <div> (the line an editor may make on Enter) becomes a paragraph.

const PERMITIDAS = new Set(["p", "br", "h2", "h3", "b", "strong", "i", "em", "u", "s", "strike", "ul", "ol", "li", "blockquote", "a"]);

const DESCARTADAS_INTEIRAS = new Set([
  "script", "style", "template", "iframe", "frame", "frameset", "object", "embed", "applet", "svg", "math",
  "noscript", "noembed", "noframes", "textarea", "select", "option", "title", "head", "meta", "link", "base",
  "img", "video", "audio", "picture", "source", "track", "canvas", "input", "button", "form", "xmp", "plaintext",
]);

const ESQUEMA_PERMITIDO = /^(https?|mailto|tel):/i;

// The address as a browser would read it (tabs and line breaks inside are ignored, controls and spaces at
// the ends trimmed), or null when its scheme is not one a note may link to.
export function enderecoSeguro(href: string): string | null {
  const limpo = href.replace(/[\t\n\r]/g, "").replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, "");
  return ESQUEMA_PERMITIDO.test(limpo) ? limpo : null;
}

function copiarFilhos(origem: Node, destino: Node, doc: Document): void {
  for (const filho of [...origem.childNodes]) {
    if (filho.nodeType === 3) {
      destino.appendChild(doc.createTextNode(filho.nodeValue ?? ""));
      continue;
    }
    if (filho.nodeType !== 1) continue; // comments, processing instructions
    const el = filho as Element;
    const nome = el.localName.toLowerCase();
    if (DESCARTADAS_INTEIRAS.has(nome) || el.namespaceURI !== "http://www.w3.org/1999/xhtml") continue;
    if (nome === "div") {
      const p = doc.createElement("p");
      copiarFilhos(el, p, doc);
      destino.appendChild(p);
      continue;
    }
    if (!PERMITIDAS.has(nome)) {
      copiarFilhos(el, destino, doc);
      continue;
    }
    const novo = doc.createElement(nome);
    if (nome === "a") {
      const href = enderecoSeguro(el.getAttribute("href") ?? "");
      if (href === null) {
        // A link to something unsafe keeps its words, not its target.
        copiarFilhos(el, destino, doc);
        continue;
      }
      novo.setAttribute("href", href);
    }
    copiarFilhos(el, novo, doc);
    destino.appendChild(novo);
  }
}

export function sanitizarHtml(html: string): string {
  const doc = new DOMParser().parseFromString(`<!doctype html><body>${html}`, "text/html");
  const saida = doc.createElement("div");
  copiarFilhos(doc.body, saida, doc);
  return saida.innerHTML;
}
