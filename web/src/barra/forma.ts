// What the bar paints, which the program cuts its window to: the pill's box in page pixels, rounded outward
// to whole pixels, fully rounded; nothing at all while the bar is hidden or fading out (a fade cannot show:
// without a compositor it only darkens, and with one WebKit's software renderer would keep the last frame
// under it). Several boxes give the box round them all.
import { oculto, type EstadoDaBarra } from "./logica";

export interface Forma {
  x: number;
  y: number;
  largura: number;
  altura: number;
  raio: number;
}

export interface Caixa {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export const SEM_FORMA: Forma = { x: 0, y: 0, largura: 0, altura: 0, raio: 0 };

export function formaDaBarra(e: EstadoDaBarra, caixas: readonly Caixa[]): Forma {
  if (oculto(e) || e.saindo || caixas.length === 0) return SEM_FORMA;
  const x = Math.floor(Math.min(...caixas.map((c) => c.left)));
  const y = Math.floor(Math.min(...caixas.map((c) => c.top)));
  const largura = Math.ceil(Math.max(...caixas.map((c) => c.right))) - x;
  const altura = Math.ceil(Math.max(...caixas.map((c) => c.bottom))) - y;
  if (largura <= 0 || altura <= 0) return SEM_FORMA;
  return { x, y, largura, altura, raio: Math.floor(Math.min(largura, altura) / 2) };
}
