import { expect, it } from "vitest";
import { apagarEstilo, estiloNovo, lerLugares, type EstiloDaPagina } from "./regras";

const estilo = (id: string, embutido: boolean): EstiloDaPagina => ({
  id,
  nome: id,
  instrucao: "",
  embutido,
  quando: "",
  aprendidos: [],
});
const lista = [estilo("prompt", true), estilo("relatorio", false), estilo("ata", false)];

it.each([
  ["relatorio", "relatorio", ["prompt", "ata"], "prompt"],
  ["relatorio", "ata", ["prompt", "ata"], null],
  ["prompt", "prompt", ["prompt", "relatorio", "ata"], null],
])("deleting %s with %s active", (apagado, ativo, restantes, novoModo) => {
  const r = apagarEstilo(lista, apagado, ativo);
  expect(r.lista.map((e) => e.id)).toEqual(restantes);
  expect(r.novoModo).toBe(novoModo);
});

it("a new style is empty, custom and named", () => {
  expect(estiloNovo("estilo-novo-2")).toEqual({
    id: "estilo-novo-2",
    nome: "Estilo novo",
    instrucao: "",
    embutido: false,
    quando: "",
    aprendidos: [],
  });
});

it("a place without a style today reads as none", () => {
  expect(lerLugares([{ chave: "code.exe", nome: "Code", modo_hoje: null }, { nome: "x" }])).toEqual([
    { chave: "code.exe", nome: "Code", modo_hoje: null },
  ]);
});
