import { describe, expect, it } from "vitest";
import { formaDaBarra, SEM_FORMA } from "./forma";
import { ESTADO_INICIAL, type EstadoDaBarra } from "./logica";

const com = (mudanca: Partial<EstadoDaBarra>): EstadoDaBarra => ({ ...ESTADO_INICIAL, ...mudanca });
const sempre = { ...ESTADO_INICIAL.perfil, sempre: true };
const bolha = { left: 177.5, top: 38, right: 213.5, bottom: 74 };

describe("painted shape", () => {
  it.each<[string, EstadoDaBarra, { left: number; top: number; right: number; bottom: number }[], object]>([
    ["idle and hidden: nothing", com({}), [bolha], SEM_FORMA],
    ["idle but always shown: the bubble, rounded outward", com({ perfil: sempre }), [bolha], { x: 177, y: 38, largura: 37, altura: 36, raio: 18 }],
    ["fading out: nothing", com({ fase: "pronto", saindo: true }), [bolha], SEM_FORMA],
    [
      "several boxes: the box round them all",
      com({ fase: "gravando" }),
      [
        { left: 60, top: 38, right: 332, bottom: 74 },
        { left: 68.2, top: 49.1, right: 323.8, bottom: 82.9 },
      ],
      { x: 60, y: 38, largura: 272, altura: 45, raio: 22 },
    ],
    ["no pill: nothing", com({ fase: "ajuste" }), [], SEM_FORMA],
  ])("%s", (_n, e, caixas, forma) => {
    expect(formaDaBarra(e, caixas)).toEqual(forma);
  });
});
