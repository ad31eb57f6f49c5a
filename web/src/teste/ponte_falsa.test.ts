import { afterEach, describe, expect, it, vi } from "vitest";
import { criarPonte, type JanelaDaPonte } from "../ponte";
import { instalarPonteFalsa } from "./ponte_falsa";

// Each test gets its own window, with the real bridge over the fake program side.
function montar(respostas = {}) {
  const janela: JanelaDaPonte = {};
  const falsa = instalarPonteFalsa(janela, respostas);
  return { janela, falsa, ponte: criarPonte(janela, false) };
}

afterEach(() => vi.restoreAllMocks());

describe("instalarPonteFalsa", () => {
  it("records every call and answers the scripted values, as values or functions of the arguments", async () => {
    const { falsa, ponte } = montar({ aplicar_atalho: true });
    falsa.responder("testar_texto", ({ frase }) => frase.toUpperCase());
    expect(ponte.dentroDoPrograma()).toBe(true);
    await expect(ponte.invoke("aplicar_atalho", { combo: "Ctrl+Alt" })).resolves.toBe(true);
    await expect(ponte.chamar("testar_texto", "amostra", { frase: "olá" })).resolves.toBe("OLÁ");
    expect(falsa.chamadas).toEqual([
      { nome: "aplicar_atalho", args: { combo: "Ctrl+Alt" } },
      { nome: "testar_texto", args: { frase: "olá" } },
    ]);
    expect(falsa.chamadasDe("testar_texto")).toEqual([{ frase: "olá" }]);
  });

  it.each([
    ["a scripted refusal", (f: ReturnType<typeof instalarPonteFalsa>) => f.recusar("copiar", "Não deu pra copiar."), "Não deu pra copiar."],
    ["a function that throws", (f: ReturnType<typeof instalarPonteFalsa>) => f.responder("copiar", () => { throw new Error("sem área"); }), "sem área"],
    ["nothing scripted", () => {}, "Command copiar not found"],
  ])("rejects with the text of %s", async (_, preparar, texto) => {
    const { falsa, ponte } = montar();
    preparar(falsa);
    await expect(ponte.invoke("copiar", { t: "x" })).rejects.toBe(texto);
  });

  it("refuses like the dispatcher a name outside the table and a missing key, and still records them", async () => {
    const { falsa, ponte } = montar({ copiar: null });
    const cru = ponte.invoke as (nome: string, args?: object) => Promise<unknown>;
    await expect(cru("ler_Config")).rejects.toBe("Command ler_Config not found");
    await expect(cru("copiar", {})).rejects.toBe(
      "invalid args `t` for command `copiar`: command copiar missing required key t",
    );
    await expect(ponte.invoke("copiar", { t: "x" })).resolves.toBeNull();
    expect(falsa.chamadas.map((c) => c.nome)).toEqual(["ler_Config", "copiar", "copiar"]);
  });

  it("delivers events through the page's bridge, as JSON copies", () => {
    const { falsa, ponte } = montar();
    const recebidos: unknown[] = [];
    ponte.ouvir("vozelo:nivel", (d) => recebidos.push(d));
    const nota = { id: "1" };
    ponte.ouvir("vozelo:notas", (d) => recebidos.push(d));
    falsa.emitir("vozelo:nivel", 0.5);
    falsa.emitir("vozelo:notas", [nota]);
    falsa.emitir("vozelo:conta", undefined);
    expect(recebidos).toEqual([0.5, [{ id: "1" }]]);
    expect((recebidos[1] as unknown[])[0]).not.toBe(nota);
  });

  it("once taken away, the page is outside the program again", () => {
    const { falsa, ponte } = montar({ ler_config: {} });
    falsa.desinstalar();
    expect(ponte.dentroDoPrograma()).toBe(false);
  });
});
