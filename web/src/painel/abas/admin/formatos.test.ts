import { describe, expect, it } from "vitest";
import { data, dinheiro, duracao, numero, porcento, ultimoUso } from "./formatos";

describe("formatos", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1.000"],
    [1234567, "1.234.567"],
    [-4500, "-4.500"],
    [1e21, "1.000.000.000.000.000.000.000"],
  ])("numero(%d)", (n, t) => expect(numero(n)).toBe(t));

  it.each([
    [1, 8, 13],
    [1, 200, 1],
    [1, 3, 33],
    [2, 3, 67],
    [144, 9120, 2],
  ])("porcento(%d, %d)", (a, b, p) => expect(porcento(a, b)).toBe(p));

  it.each([
    [19870.5, "R$ 198,71"],
    [0, "R$ 0,00"],
    [123456789, "R$ 1.234.567,89"],
    [null, "—"],
  ])("dinheiro(%s)", (c, t) => expect(dinheiro(c).replace(/\s/gu, " ")).toBe(t));

  it.each([
    [0, "0 min"],
    [89, "1 min"],
    [90, "2 min"],
    [3599, "60 min"],
    [3600, "1 h"],
    [71400.5, "19,8 h"],
    [5400, "1,5 h"],
  ])("duracao(%d)", (s, t) => expect(duracao(s)).toBe(t));

  it("dates: day and month in local time, nunca without one", () => {
    expect(data(new Date(2026, 8, 3, 23, 59).toISOString())).toBe("03/09");
    expect(data(null)).toBe("nunca");
  });

  it.each([
    [null, "nunca ditou"],
    [new Date(2026, 8, 10, 0, 1), "hoje"],
    [new Date(2026, 8, 11, 9, 0), "hoje"],
    [new Date(2026, 8, 9, 23, 59), "ontem"],
    [new Date(2026, 8, 6, 12, 0), "4 dias"],
  ])("ultimoUso(%s)", (quando, t) => {
    expect(ultimoUso(quando === null ? null : quando.toISOString(), new Date(2026, 8, 10, 8, 0))).toBe(t);
  });
});
