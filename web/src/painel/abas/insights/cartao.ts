// Draws the share card into a PNG inside the page: the dialog's card element as laid out, each line of its
// texts where the page put it, in the font and colour it has there, its stripe, rules and product mark, at
// three times the pixel ratio. So the saved image is the preview, and it does not depend on drawing markup
// into a canvas (which WebKit may refuse). Main thread (DOM).

function retanguloArredondado(ctx: CanvasRenderingContext2D, x: number, y: number, l: number, a: number, r: number) {
  const raio = Math.max(0, Math.min(r, l / 2, a / 2));
  ctx.beginPath();
  ctx.moveTo(x + raio, y);
  ctx.arcTo(x + l, y, x + l, y + a, raio);
  ctx.arcTo(x + l, y + a, x, y + a, raio);
  ctx.arcTo(x, y + a, x, y, raio);
  ctx.arcTo(x, y, x + l, y, raio);
  ctx.closePath();
}

const px = (v: string) => parseFloat(v) || 0;
const visivel = (cor: string) => cor !== "" && cor !== "transparent" && !/^rgba\(.*,\s*0\)$/.test(cor);

// Where the card's own pixels are: positions inside it in CSS pixels, whatever transform the dialog is in
// (its entry animation scales it).
function medidor(cartao: HTMLElement) {
  const caixa = cartao.getBoundingClientRect();
  const k = caixa.width > 0 ? cartao.offsetWidth / caixa.width : 1;
  return (r: DOMRect) => ({ x: (r.left - caixa.left) * k, y: (r.top - caixa.top) * k, l: r.width * k, a: r.height * k });
}

// Each line of a text node as the page broke it: the words whose boxes share a top, with the first box.
function linhasDoTexto(no: Text): { texto: string; caixa: DOMRect }[] {
  const texto = no.data;
  const linhas: { palavras: string[]; caixa: DOMRect }[] = [];
  const faixa = document.createRange();
  for (const m of texto.matchAll(/\S+/g)) {
    faixa.setStart(no, m.index);
    faixa.setEnd(no, m.index + m[0].length);
    const caixa = faixa.getBoundingClientRect();
    if (caixa.width === 0 && caixa.height === 0) continue;
    const ultima = linhas[linhas.length - 1];
    if (ultima && Math.abs(caixa.top - ultima.caixa.top) < caixa.height / 2) ultima.palavras.push(m[0]);
    else linhas.push({ palavras: [m[0]], caixa });
  }
  return linhas.map((l) => ({ texto: l.palavras.join(" "), caixa: l.caixa }));
}

function desenharTextos(ctx: CanvasRenderingContext2D, cartao: HTMLElement, onde: ReturnType<typeof medidor>) {
  const textos = document.createTreeWalker(cartao, NodeFilter.SHOW_TEXT);
  for (let no = textos.nextNode() as Text | null; no; no = textos.nextNode() as Text | null) {
    const pai = no.parentElement;
    if (!pai || !no.data.trim()) continue;
    const s = getComputedStyle(pai);
    if (s.visibility === "hidden") continue;
    ctx.font = `${s.fontStyle} ${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
    ctx.fillStyle = s.color;
    ctx.textBaseline = "alphabetic";
    // A run of text's box holds the font's ascent and descent (whole pixels, as the page lays them out)
    // around the baseline, centred in it when the engine gives the box the line's height.
    const m = ctx.measureText("Hg");
    const subida = Math.round(m.fontBoundingBoxAscent || px(s.fontSize) * 0.8);
    const descida = Math.round(m.fontBoundingBoxDescent || px(s.fontSize) * 0.2);
    for (const linha of linhasDoTexto(no)) {
      const c = onde(linha.caixa);
      ctx.fillText(linha.texto, c.x, c.y + (c.a - (subida + descida)) / 2 + subida);
    }
  }
}

// The product mark (an SVG of rounded rectangles) drawn from its own geometry and fills.
function desenharMarca(ctx: CanvasRenderingContext2D, svg: SVGSVGElement, onde: ReturnType<typeof medidor>) {
  const c = onde(svg.getBoundingClientRect());
  const vista = svg.viewBox.baseVal;
  if (!vista || vista.width === 0 || vista.height === 0) return;
  const kx = c.l / vista.width;
  const ky = c.a / vista.height;
  for (const r of svg.querySelectorAll("rect")) {
    const num = (n: string) => px(r.getAttribute(n) ?? "0");
    retanguloArredondado(ctx, c.x + num("x") * kx, c.y + num("y") * ky, num("width") * kx, num("height") * ky, num("rx") * kx);
    ctx.fillStyle = getComputedStyle(r).fill;
    ctx.fill();
  }
}

// The stripe before the product name (the card's ::before) and the rule above the footer.
function desenharFaixaERegras(ctx: CanvasRenderingContext2D, cartao: HTMLElement, onde: ReturnType<typeof medidor>) {
  const antes = getComputedStyle(cartao, "::before");
  if (antes.content !== "none" && antes.content !== "normal" && antes.display !== "none") {
    const l = px(antes.width);
    const a = px(antes.height);
    const primeiro = cartao.firstElementChild;
    // A grid's ::before is its first item, above the first element, at the padding's left edge.
    const s = getComputedStyle(cartao);
    const x = px(s.paddingLeft) + px(s.borderLeftWidth);
    const y = px(s.paddingTop) + px(s.borderTopWidth);
    if (l > 0 && a > 0 && primeiro) {
      const cores = antes.backgroundImage.match(/rgba?\([^)]*\)/g) ?? [];
      if (cores.length >= 2) {
        const g = ctx.createLinearGradient(x, 0, x + l, 0);
        g.addColorStop(0, cores[0]!);
        g.addColorStop(1, cores[cores.length - 1]!);
        ctx.fillStyle = g;
      } else ctx.fillStyle = cores[0] ?? antes.backgroundColor;
      ctx.fillRect(x, y, l, a);
    }
  }
  for (const el of cartao.querySelectorAll<HTMLElement>("*")) {
    const s = getComputedStyle(el);
    const largura = px(s.borderTopWidth);
    if (largura <= 0 || s.borderTopStyle === "none" || !visivel(s.borderTopColor)) continue;
    const c = onde(el.getBoundingClientRect());
    ctx.fillStyle = s.borderTopColor;
    ctx.fillRect(c.x, c.y, c.l, largura);
  }
}

// The PNG as standard base64 (the part after the comma of its data address), or null when nothing could be
// drawn (no card laid out on the page).
export function desenharCartao(elemento: HTMLElement | null): string | null {
  if (!elemento || elemento.offsetWidth === 0 || elemento.offsetHeight === 0) return null;
  const largura = elemento.offsetWidth;
  const altura = elemento.offsetHeight;
  const escala = 3 * (window.devicePixelRatio || 1);
  const tela = document.createElement("canvas");
  tela.width = Math.round(largura * escala);
  tela.height = Math.round(altura * escala);
  const ctx = tela.getContext("2d");
  if (!ctx) return null;
  ctx.scale(escala, escala);
  const onde = medidor(elemento);
  const s = getComputedStyle(elemento);

  const borda = px(s.borderTopWidth);
  retanguloArredondado(ctx, borda / 2, borda / 2, largura - borda, altura - borda, px(s.borderTopLeftRadius));
  ctx.fillStyle = s.backgroundColor;
  ctx.fill();
  if (borda > 0 && visivel(s.borderTopColor)) {
    ctx.strokeStyle = s.borderTopColor;
    ctx.lineWidth = borda;
    ctx.stroke();
  }
  desenharFaixaERegras(ctx, elemento, onde);
  for (const svg of elemento.querySelectorAll("svg")) desenharMarca(ctx, svg, onde);
  desenharTextos(ctx, elemento, onde);

  const endereco = tela.toDataURL("image/png");
  const virgula = endereco.indexOf(",");
  const base64 = virgula < 0 ? "" : endereco.slice(virgula + 1);
  return base64 && endereco.startsWith("data:image/png") ? base64 : null;
}
