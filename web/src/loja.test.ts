import { describe, expect, it, vi } from "vitest";
import { criarLoja } from "./loja";

describe("criarLoja", () => {
  it("merges the changed keys and tells every listener once per change", () => {
    const loja = criarLoja({ aba: "ditado", n: 0 });
    const vistos: unknown[] = [];
    loja.assinar((v) => vistos.push(v));
    loja.definir({ aba: "estilos" });
    loja.definir((v) => ({ ...v, n: v.n + 1 }));
    expect(loja.ler()).toEqual({ aba: "estilos", n: 1 });
    expect(vistos).toEqual([
      { aba: "estilos", n: 0 },
      { aba: "estilos", n: 1 },
    ]);
  });

  it.each([
    ["the same keys", { aba: "ditado" }],
    ["no keys", {}],
  ])("tells nobody when %s change nothing", (_, mudanca) => {
    const loja = criarLoja({ aba: "ditado", n: 0 });
    const antes = loja.ler();
    const ouvinte = vi.fn();
    loja.assinar(ouvinte);
    loja.definir(mudanca);
    loja.definir((v) => v);
    expect(ouvinte).not.toHaveBeenCalled();
    expect(loja.ler()).toBe(antes);
  });

  it("a listener that throws or leaves during a change does not disturb the others", () => {
    const loja = criarLoja({ n: 0 });
    const erro = vi.spyOn(console, "error").mockImplementation(() => {});
    const depois = vi.fn();
    let sair = () => {};
    loja.assinar(() => {
      sair();
      throw new Error("quebrou");
    });
    sair = loja.assinar(depois);
    loja.definir({ n: 1 });
    expect(depois).toHaveBeenCalledTimes(1);
    loja.definir({ n: 2 });
    expect(depois).toHaveBeenCalledTimes(1);
    erro.mockRestore();
  });
});
