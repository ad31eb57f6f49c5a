// The drag of adjust mode, driven by the page: at the press it reads its window's outer frame and the work
// area from the program; then, frame after frame until the button is up, it reads the pointer and puts the
// window where `posicaoDoArrasto` says (all physical pixels). The window manager is never handed the press,
// so the pull onto the centre works. The start is the frame's corner plus the press's place in the page
// (the window has no border): by the time the page hears of the press the pointer may have moved on. After
// that the pointer and its button come from the program rather than the page's events: once the pointer is
// off the window (it moves a frame behind), the page is told of no more moves, nor of the release, and an
// event's screen position is reckoned from where the page last knew its window to be. A read that fails
// ends the drag where it is.
import { posicaoDoArrasto, type Area } from "./logica";

export interface Quadro {
  x: number;
  y: number;
  largura: number;
  altura: number;
}

export interface Ponteiro {
  x: number;
  y: number;
  botao: boolean; // the first button is still down
}

export interface JanelaDoArrasto {
  geometria(): Promise<Quadro>;
  area(): Promise<Area | null>;
  ponteiro(): Promise<Ponteiro>;
  mover(x: number, y: number): void;
  proximoQuadro(fn: () => void): void;
}

// `pressao`: where the press was in the page, physical pixels. Resolves once the drag is over.
export async function arrastar(pressao: { x: number; y: number }, razao: number, janela: JanelaDoArrasto): Promise<void> {
  const [quadro, area] = await Promise.all([janela.geometria(), janela.area().catch(() => null)]);
  const inicio = { x: quadro.x + pressao.x, y: quadro.y + pressao.y };
  let ultimo = inicio;
  for (let solto = false; !solto; ) {
    await new Promise<void>((pronto) => janela.proximoQuadro(pronto));
    const p = await janela.ponteiro();
    solto = !p.botao;
    if (p.x === ultimo.x && p.y === ultimo.y) continue;
    ultimo = { x: p.x, y: p.y };
    const pos = posicaoDoArrasto({ janela: quadro, inicio, ponteiro: p, area, razao });
    janela.mover(pos.x, pos.y);
  }
}
