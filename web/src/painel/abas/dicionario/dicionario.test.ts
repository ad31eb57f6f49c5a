import { describe, expect, it } from "vitest";
import { adicionarCorrecao, adicionarTermo, alternarPacote, lerDicionario, notaDoLimite, type Pacote } from "./regras";
import { criarSalvador, type EstadoDoSalvamento } from "./salvamento";

const pacotes: Pacote[] = [
  { id: "tecnologia", nome: "Tecnologia", sobre: "", termos: ["GitHub", "Docker"], ligado: true },
  { id: "ingles-do-dia", nome: "Inglês", sobre: "", termos: ["deadline"], ligado: false },
];
const dic = { termos: ["Vozelo"], correcoes: [] };

describe("adding a term", () => {
  it.each([
    ["   ", { tipo: "nada" }],
    [" vozelo ", { tipo: "nota", nota: '"vozelo" já está no dicionário.' }],
    ["github", { tipo: "nota", nota: '"github" já vem no pacote Tecnologia, o Vozelo acerta sem cadastrar.' }],
    ["Deadline", { tipo: "novo", dicionario: { termos: ["Vozelo", "Deadline"], correcoes: [] } }],
    ["Acme", { tipo: "novo", dicionario: { termos: ["Vozelo", "Acme"], correcoes: [] } }],
  ])("%j", (termo, esperado) => expect(adicionarTermo(termo, dic, pacotes)).toEqual(esperado));
});

it("a correction needs both sides", () => {
  expect(adicionarCorrecao("cloud code", "  ", dic)).toBeNull();
  expect(adicionarCorrecao(" ", "Claude Code", dic)).toBeNull();
  expect(adicionarCorrecao(" cloud code ", "Claude Code", dic)?.correcoes).toEqual([{ de: "cloud code", para: "Claude Code" }]);
});

it("turning the last pack off saves an empty list, not an absent one", () => {
  const r = alternarPacote(pacotes, "tecnologia", dic);
  expect(r.dicionario.pacotes).toEqual([]);
  expect(JSON.parse(JSON.stringify(r.dicionario))).toHaveProperty("pacotes", []);
  expect(alternarPacote(r.pacotes, "ingles-do-dia", r.dicionario).dicionario.pacotes).toEqual(["ingles-do-dia"]);
});

it("keeps an absent pack list absent when reading", () => {
  expect(lerDicionario({ termos: ["a"], correcoes: [{ de: "x", para: "y" }, { de: 1 }] })).toEqual({
    termos: ["a"],
    correcoes: [{ de: "x", para: "y" }],
  });
  expect(lerDicionario({ termos: [], correcoes: [], pacotes: [] }).pacotes).toEqual([]);
});

it("warns only past 96 words per dictation", () => {
  const muitos = { termos: Array.from({ length: 94 }, (_, i) => `t${i}`), correcoes: [] };
  expect(notaDoLimite(muitos, pacotes)).toBeNull();
  expect(notaDoLimite({ ...muitos, termos: [...muitos.termos, "x"] }, pacotes)).toMatch(
    /^Cabem 96 palavras por ditado e você está em 97\. /,
  );
});

describe("saving a whole record", () => {
  const montar = () => {
    const avisos: EstadoDoSalvamento[] = [];
    const pedidos: { resolver(): void; recusar(t: string): void }[] = [];
    let recargas = 0;
    const salvar = criarSalvador<number>(
      () => new Promise<void>((resolver, recusar) => pedidos.push({ resolver, recusar })),
      async () => {
        recargas += 1;
      },
      (e) => avisos.push(e),
    );
    return { avisos, pedidos, salvar, recargas: () => recargas };
  };

  it("says saved only once the command resolved", async () => {
    const m = montar();
    const feito = m.salvar(1);
    expect(m.avisos).toEqual([{ fase: "salvando" }]);
    m.pedidos[0]!.resolver();
    expect(await feito).toBe(true);
    expect(m.avisos.at(-1)).toEqual({ fase: "salvo" });
    expect(m.recargas()).toBe(0);
  });

  it("shows a refusal and reloads the stored record once no save is on its way", async () => {
    const m = montar();
    const primeiro = m.salvar(1);
    const segundo = m.salvar(2);
    m.pedidos[0]!.recusar("disco cheio");
    expect(await primeiro).toBe(false);
    expect(m.avisos.at(-1)).toEqual({ fase: "recusado", texto: "disco cheio" });
    expect(m.recargas()).toBe(0);
    m.pedidos[1]!.resolver();
    await segundo;
    expect(m.recargas()).toBe(1);
  });
});
