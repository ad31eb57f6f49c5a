import { describe, expect, it } from "vitest";
import { arrastar, type JanelaDoArrasto, type Ponteiro } from "./arrasto";
import type { Area } from "./logica";

const quadro = { x: 444, y: 678, largura: 392, altura: 112 }; // the area's centre: 444, 344
const AREA = { x: 0, y: 0, largura: 1280, altura: 800 };

// A window whose pointer reads give `leituras` in turn (an Error: that read fails); every move is recorded.
function janelaFalsa(leituras: (Ponteiro | Error)[], area: Area | null | Error = AREA, semQuadro = false) {
  const movidas: [number, number][] = [];
  let i = 0;
  const janela: JanelaDoArrasto = {
    geometria: () => (semQuadro ? Promise.reject(new Error("a janela não tem superfície")) : Promise.resolve(quadro)),
    area: () => (area instanceof Error ? Promise.reject(area) : Promise.resolve(area)),
    ponteiro: () => {
      const l = leituras[Math.min(i++, leituras.length - 1)];
      return l instanceof Error ? Promise.reject(l) : Promise.resolve(l);
    },
    mover: (x, y) => movidas.push([x, y]),
    proximoQuadro: (fn) => queueMicrotask(fn),
  };
  return { janela, movidas };
}

const em = (x: number, y: number, botao = true): Ponteiro => ({ x, y, botao });

describe("adjust-mode drag", () => {
  // Pressed at the middle of the window: (640, 734) on the screen.
  it("follows the pointer from where the window was, pulls it onto the centre, and ends at the release", async () => {
    const j = janelaFalsa([
      em(340, 434),
      em(340, 434), // the pointer did not move: the window is not asked to
      em(650, 409), // 10 px right of the centre and 9 px below it: pulled onto it
      em(660, 434, false), // let go 20 px right of it: free
      em(0, 0),
    ]);
    await arrastar({ x: 196, y: 56 }, 1, j.janela);
    expect(j.movidas).toEqual([
      [144, 378],
      [444, 344],
      [464, 378],
    ]);
  });

  it.each<[string, Area | null | Error]>([
    ["without an area", null],
    ["when the area cannot be read", new Error("sem área")],
  ])("does not pull %s", async (_n, area) => {
    const j = janelaFalsa([em(650, 409, false)], area);
    await arrastar({ x: 196, y: 56 }, 1, j.janela);
    expect(j.movidas).toEqual([[454, 353]]);
  });

  it.each<[string, (Ponteiro | Error)[], boolean, [number, number][]]>([
    ["a click without a move moves nothing", [em(640, 734, false)], false, []],
    ["without a frame nothing moves", [em(0, 0)], true, []],
    ["a pointer read that fails ends the drag where it is", [em(600, 724), new Error("x"), em(0, 0)], false, [[404, 668]]],
  ])("%s", async (_n, leituras, semQuadro, movidas) => {
    const j = janelaFalsa(leituras, AREA, semQuadro);
    await arrastar({ x: 196, y: 56 }, 1, j.janela).catch(() => {});
    expect(j.movidas).toEqual(movidas);
  });
});
