// Draws the share card into a PNG inside the page. The card is painted with the canvas 2D API from the same
// texts the dialog shows and the colours and font of the card element, at three times the pixel ratio, so the
// image does not depend on drawing markup into a canvas (which WebKit may refuse). Main thread (DOM).

export interface ConteudoDoCartao {
  produto: string;
  numero: string;
  frase: string;
  rodape: string;
  endereco: string;
}

const LARGURA = 360;
const ALTURA = 440;
const MARGEM = 28;

function cor(estilo: CSSStyleDeclaration, variavel: string, reserva: string) {
  const v = estilo.getPropertyValue(variavel).trim();
  return v || reserva;
}

function quebrarEmLinhas(ctx: CanvasRenderingContext2D, texto: string, largura: number): string[] {
  const linhas: string[] = [];
  let atual = "";
  for (const palavra of texto.split(/\s+/).filter(Boolean)) {
    const tentativa = atual ? `${atual} ${palavra}` : palavra;
    if (atual && ctx.measureText(tentativa).width > largura) {
      linhas.push(atual);
      atual = palavra;
    } else atual = tentativa;
  }
  if (atual) linhas.push(atual);
  return linhas;
}

function retanguloArredondado(ctx: CanvasRenderingContext2D, x: number, y: number, l: number, a: number, r: number) {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + l, y, x + l, y + a, r);
  ctx.arcTo(x + l, y + a, x, y + a, r);
  ctx.arcTo(x, y + a, x, y, r);
  ctx.arcTo(x, y, x + l, y, r);
  ctx.closePath();
}

// The product mark: a rounded square with five bars of a voice wave.
function marca(ctx: CanvasRenderingContext2D, x: number, y: number, lado: number, fundo: string, barras: string) {
  retanguloArredondado(ctx, x, y, lado, lado, lado * 0.28);
  ctx.fillStyle = fundo;
  ctx.fill();
  const alturas = [0.3, 0.6, 0.85, 0.55, 0.35];
  const passo = lado / 7;
  ctx.fillStyle = barras;
  alturas.forEach((h, i) => {
    const a = lado * h * 0.8;
    retanguloArredondado(ctx, x + passo * (i + 1) - passo * 0.3, y + (lado - a) / 2, passo * 0.6, a, passo * 0.3);
    ctx.fill();
  });
}

// The PNG as standard base64 (the part after the comma of its data address), or null when nothing could be
// drawn.
export function desenharCartao(elemento: Element | null, conteudo: ConteudoDoCartao): string | null {
  const estilo = getComputedStyle(elemento ?? document.documentElement);
  const escala = 3 * (window.devicePixelRatio || 1);
  const tela = document.createElement("canvas");
  tela.width = Math.round(LARGURA * escala);
  tela.height = Math.round(ALTURA * escala);
  const ctx = tela.getContext("2d");
  if (!ctx) return null;
  ctx.scale(escala, escala);
  const fonte = estilo.fontFamily || "system-ui, sans-serif";
  const destaque = cor(estilo, "--destaque", "#14c79a");
  const destaqueClaro = cor(estilo, "--destaque-claro", "#63e6c3");
  const fundo = cor(estilo, "--superficie", "#111716");
  const texto = cor(estilo, "--texto", "#e8f0ed");
  const suave = cor(estilo, "--texto-suave", "#93a5a0");
  const linhas = cor(estilo, "--linhas", "#1f2b28");

  retanguloArredondado(ctx, 0, 0, LARGURA, ALTURA, 18);
  ctx.fillStyle = fundo;
  ctx.fill();
  ctx.strokeStyle = linhas;
  ctx.lineWidth = 1;
  ctx.stroke();
  const faixa = ctx.createLinearGradient(0, 0, LARGURA, 0);
  faixa.addColorStop(0, destaque);
  faixa.addColorStop(1, destaqueClaro);
  ctx.fillStyle = faixa;
  ctx.fillRect(MARGEM, 22, 40, 4);

  ctx.textBaseline = "alphabetic";
  ctx.fillStyle = suave;
  ctx.font = `600 15px ${fonte}`;
  ctx.fillText(conteudo.produto, MARGEM, 56);

  ctx.fillStyle = destaque;
  let tamanho = 64;
  ctx.font = `800 ${tamanho}px ${fonte}`;
  while (tamanho > 28 && ctx.measureText(conteudo.numero).width > LARGURA - 2 * MARGEM) {
    tamanho -= 4;
    ctx.font = `800 ${tamanho}px ${fonte}`;
  }
  ctx.fillText(conteudo.numero, MARGEM, 150);

  ctx.fillStyle = texto;
  ctx.font = `500 20px ${fonte}`;
  let y = 190;
  for (const linha of quebrarEmLinhas(ctx, conteudo.frase, LARGURA - 2 * MARGEM)) {
    ctx.fillText(linha, MARGEM, y);
    y += 27;
  }

  ctx.fillStyle = linhas;
  ctx.fillRect(MARGEM, ALTURA - 100, LARGURA - 2 * MARGEM, 1);
  marca(ctx, MARGEM, ALTURA - 80, 40, destaque, fundo);
  ctx.fillStyle = suave;
  ctx.font = `400 13px ${fonte}`;
  let yRodape = ALTURA - 64;
  for (const linha of quebrarEmLinhas(ctx, conteudo.rodape, LARGURA - 2 * MARGEM - 52)) {
    ctx.fillText(linha, MARGEM + 52, yRodape);
    yRodape += 17;
  }
  ctx.fillStyle = texto;
  ctx.font = `700 13px ${fonte}`;
  ctx.fillText(conteudo.endereco, MARGEM + 52, yRodape + 2);

  const endereco = tela.toDataURL("image/png");
  const virgula = endereco.indexOf(",");
  const base64 = virgula < 0 ? "" : endereco.slice(virgula + 1);
  return base64 && endereco.startsWith("data:image/png") ? base64 : null;
}
