import { expect, it } from "vitest";
import { programasDoModo } from "./programas";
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

it("each program of a mode once, under its own name, whatever keys stand for it", () => {
  const app = (chave: string, nome: string, embutido = true) => ({ chave, nome, embutido });
  // As the program lists the prompt and WhatsApp modes with their tables' keys.
  const programas = programasDoModo([
    app("idea64.exe", "Idea64"),
    app("windowsterminal.exe", "Windowsterminal"),
    app("claude.exe", "Claude"),
    app("chatgpt.exe", "Chatgpt"),
    app("chatgpt", "Chatgpt"),
    app("claude", "Claude"),
    app("whatsapp.exe", "Whatsapp"),
    app("whatsapp", "Whatsapp"),
    app("powershell.exe", "Powershell"),
    app("pwsh.exe", "Pwsh"),
    app("meu-editor.exe", "Meu-Editor", false),
    app("slack", "Slack", false),
    app("slack.exe", "Slack"),
  ]);
  expect(programas).toEqual([
    { chaves: ["idea64.exe"], nome: "IntelliJ IDEA", embutido: true },
    { chaves: ["windowsterminal.exe"], nome: "Windows Terminal", embutido: true },
    { chaves: ["claude.exe", "claude"], nome: "Claude", embutido: true },
    { chaves: ["chatgpt.exe", "chatgpt"], nome: "ChatGPT", embutido: true },
    { chaves: ["whatsapp.exe", "whatsapp"], nome: "WhatsApp", embutido: true },
    { chaves: ["powershell.exe", "pwsh.exe"], nome: "PowerShell", embutido: true },
    { chaves: ["meu-editor.exe"], nome: "Meu-Editor", embutido: false },
    { chaves: ["slack", "slack.exe"], nome: "Slack", embutido: false },
  ]);
});
