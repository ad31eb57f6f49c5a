import { describe, expect, it } from "vitest";
import { janelaPelaPonte } from "./janela";

describe("janelaPelaPonte", () => {
  it("sends each title-bar request to the window facility and swallows a refusal", async () => {
    const pedidos: string[] = [];
    const janela = janelaPelaPonte((nome) => {
      pedidos.push(nome);
      return Promise.reject("esta janela não oferece essa operação");
    });
    janela.minimizar();
    janela.alternarMaximizado();
    janela.esconder();
    janela.arrastar();
    await Promise.resolve();
    expect(pedidos).toEqual([
      "plugin:janela|minimizar",
      "plugin:janela|alternar_maximizada",
      "plugin:janela|esconder",
      "plugin:janela|arrastar",
    ]);
  });
});
