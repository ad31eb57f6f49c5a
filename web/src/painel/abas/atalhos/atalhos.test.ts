import { describe, expect, it } from "vitest";
import { criarAtalho, lerAtalhos } from "./regras";

const lista = [{ gatilho: "Manda Pro Meu Pix", texto: "chave", ligado: true }];
const curto = "Gatilho curto demais. Use pelo menos 3 letras, senão ele dispara no meio de qualquer frase.";

describe("creating a shortcut", () => {
  it.each([
    ["", "texto", { tipo: "nada" }],
    ["abc", "   ", { tipo: "nada" }],
    ["ab", "texto", { tipo: "erro", nota: curto }],
    [" é ", "texto", { tipo: "erro", nota: curto }],
    ["manda pro meu pix", "outra", { tipo: "erro", nota: 'Já existe um atalho para "manda pro meu pix".' }],
  ])("%j → %j", (g, t, esperado) => expect(criarAtalho(g, t, lista)).toEqual(esperado));

  it("accepts a three-letter trigger, trimmed and on", () => {
    expect(criarAtalho(" ção ", " linha 1\nlinha 2 ", lista)).toEqual({
      tipo: "novo",
      lista: [...lista, { gatilho: "ção", texto: "linha 1\nlinha 2", ligado: true }],
    });
  });
});

it("reads a shortcut without `ligado` as on and drops malformed ones", () => {
  expect(lerAtalhos([{ gatilho: "abc", texto: "x" }, { gatilho: 1 }, null])).toEqual([
    { gatilho: "abc", texto: "x", ligado: true },
  ]);
});
