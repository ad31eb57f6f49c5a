import { describe, expect, it } from "vitest";
import amostra from "../../../../../tests/dados/painel_admin.json";
import {
  alertas,
  aparelhos,
  colunasDeUso,
  colunasDosDias,
  escadaDoTipo,
  estrelas,
  linhasDoFunil,
  notaDoFeedback,
  TRES_DIAS_MS,
  type ColunaDoDia,
  type LinhaDoDegrau,
} from "./calculos";
import type { Degrau, DiaFunil, Dispositivo, Etapa, Motor, PainelAdmin } from "./tipos";

const painel = amostra as PainelAdmin;
const dataFixa = (iso: string) => `data(${iso})`;

const degrau = (p: Partial<Degrau>): Degrau => ({
  tipo: "stt",
  ordem: 1,
  modelo: "m",
  rotulo: "r",
  teto_dia: null,
  custa: false,
  preco_hora_usd: null,
  nota: null,
  usados_hoje: 0,
  ...p,
});

describe("alertas", () => {
  it.each<[string, Motor[], string[]]>([
    ["one row per kind", [{ tipo: "limpeza", modelo: "a", ditados: 1 }, { tipo: "stt", modelo: "b", ditados: 1 }], []],
    ["two stt rows", [{ tipo: "stt", modelo: "a", ditados: 1 }, { tipo: "stt", modelo: "b", ditados: 1 }], ["A transcrição desceu de degrau hoje."]],
    ["the sample: two clean-up engines", painel.motores, ["A limpeza desceu de degrau hoje."]],
    ["both kinds, clean-up first", [
      { tipo: "stt", modelo: "a", ditados: 1 }, { tipo: "stt", modelo: "b", ditados: 1 },
      { tipo: "limpeza", modelo: "c", ditados: 1 }, { tipo: "limpeza", modelo: "d", ditados: 1 },
    ], ["A limpeza desceu de degrau hoje.", "A transcrição desceu de degrau hoje."]],
  ])("%s", (_, motores, esperado) => {
    expect(alertas(motores)).toEqual(esperado);
  });
});

describe("escadaDoTipo", () => {
  it("the sample's clean-up ladder: sorted, the free rung spent, the paid one in use", () => {
    const e = escadaDoTipo(painel.escada, "limpeza")!;
    expect(e.linhas.map((l) => l.degrau.ordem)).toEqual([1, 2]);
    expect(e.status).toEqual({ texto: "214 ditados já saíram no pago hoje", alerta: true });
    const [gratis, pago] = e.linhas;
    expect(gratis).toMatchObject({ preco: null, atual: false, preenchido: 100, contagem: "1.000 / 1.000", resto: "estourou", cheio: true });
    expect(pago).toMatchObject({ preco: "US$ 0.125/h", atual: true, preenchido: null, contagem: "214 hoje", resto: null, cheio: false });
  });

  it("the sample's transcription ladder: no paid rung, what is left before the last one", () => {
    const e = escadaDoTipo(painel.escada, "stt")!;
    expect(e.status).toEqual({ texto: "3.786 ditados até o texto sair cru", alerta: false });
    expect(e.linhas[0]).toMatchObject({ atual: true, contagem: "1.214 / 5.000", resto: "faltam 3.786", cheio: false });
    expect(e.linhas[0]!.preenchido).toBeCloseTo(24.28);
    expect(e.linhas[1]).toMatchObject({ atual: false, contagem: "0 hoje" });
  });

  it.each<[string, Degrau[], string | null]>([
    ["no paid rung, no cap before the last, last unused", [degrau({ ordem: 1, usados_hoje: 5 }), degrau({ ordem: 2 })], null],
    ["no paid rung, last rung used", [degrau({ ordem: 1, teto_dia: 10, usados_hoje: 10 }), degrau({ ordem: 2, usados_hoje: 7 })], "7 textos já saíram crus hoje"],
    ["paid rung unused, caps before it", [
      degrau({ ordem: 1, teto_dia: 100, usados_hoje: 30 }),
      degrau({ ordem: 2, teto_dia: 50, usados_hoje: 80 }),
      degrau({ ordem: 3, custa: true }),
    ], "70 ditados até começar a custar"],
    ["a single rung with a cap is its own boundary", [degrau({ ordem: 1, teto_dia: 10 })], null],
    ["a paid first rung used", [degrau({ ordem: 1, custa: true, usados_hoje: 1234 })], "1.234 ditados já saíram no pago hoje"],
    ["one dictation on the paid rung", [degrau({ ordem: 1, custa: true, usados_hoje: 1 })], "1 ditado já saiu no pago hoje"],
    ["one text raw", [degrau({ ordem: 1, teto_dia: 10, usados_hoje: 10 }), degrau({ ordem: 2, usados_hoje: 1 })], "1 texto já saiu cru hoje"],
    ["one dictation left before the paid rung", [degrau({ ordem: 1, teto_dia: 10, usados_hoje: 9 }), degrau({ ordem: 2, custa: true })], "1 ditado até começar a custar"],
  ])("status line: %s", (_, degraus, texto) => {
    expect(escadaDoTipo(degraus, "stt")!.status?.texto ?? null).toBe(texto);
  });

  it("rungs of equal order keep their order; the current rung is the last one used", () => {
    const e = escadaDoTipo(
      [degrau({ ordem: 2, rotulo: "b", usados_hoje: 1 }), degrau({ ordem: 1, rotulo: "a", usados_hoje: 1 }), degrau({ ordem: 2, rotulo: "c" })],
      "stt",
    )!;
    expect(e.linhas.map((l) => [l.degrau.rotulo, l.atual])).toEqual([["a", false], ["b", true], ["c", false]]);
  });

  it.each<[string, Partial<Degrau>, Partial<LinhaDoDegrau>]>([
    ["used equals cap: full, estourou", { teto_dia: 40, usados_hoje: 40 }, { cheio: true, resto: "estourou", preenchido: 100 }],
    ["used beyond cap: the bar stops at 100 %", { teto_dia: 40, usados_hoje: 90 }, { cheio: true, resto: "estourou", preenchido: 100 }],
    ["paid without a price", { custa: true }, { preco: "pago" }],
    ["a price to three decimals", { custa: true, preco_hora_usd: 0.3 }, { preco: "US$ 0.300/h" }],
    ["a cap of 0", { teto_dia: 0 }, { cheio: true, resto: "estourou", preenchido: 100, contagem: "0 / 0" }],
  ])("one rung: %s", (_, p, esperado) => {
    expect(escadaDoTipo([degrau(p)], "stt")!.linhas[0]).toMatchObject(esperado);
  });

  it("a kind without rungs draws no block", () => {
    expect(escadaDoTipo([degrau({ tipo: "stt" })], "limpeza")).toBeNull();
  });
});

describe("linhasDoFunil", () => {
  const agora = Date.parse("2026-12-16T12:00:00Z");

  it("the sample's funnel: shares of the step before and of the top, the divider, the bars", () => {
    const { topo, linhas } = linhasDoFunil(painel.funil, agora, dataFixa);
    expect(topo).toBe(9120);
    expect(linhas.map((l) => l.doAnterior?.texto ?? null)).toEqual([
      null,
      "46% do passo anterior",
      "36% do passo anterior",
      "0% do passo anterior",
      null,
      "74% do passo anterior",
      "48% do passo anterior",
    ]);
    expect(linhas.map((l) => l.doAnterior?.dica ?? null)).toEqual([
      null,
      "46% de quem entrou no topo",
      "17% de quem entrou no topo",
      "0% de quem entrou no topo",
      null,
      "3% de quem entrou no topo",
      "2% de quem entrou no topo",
    ]);
    expect(linhas.map((l) => l.divisor)).toEqual([false, false, false, false, true, false, false]);
    expect(linhas.map((l) => l.marca)).toEqual([null, null, null, "ainda sem medição", null, null, null]);
    expect(linhas.map((l) => l.app)).toEqual([false, false, false, false, true, true, false]);
    expect(linhas[0]!.largura).toBe(100);
    expect(linhas[3]!.largura).toBe(0);
    expect(linhas[4]!.largura).toBeCloseTo(4.4956);
    // 144 of 9120 is under 2 %: drawn at 2 %.
    expect(linhas[6]!.largura).toBe(2);
  });

  it("a top of 0 draws every bar with people at 2 % and the others at 0 %", () => {
    const etapas: Etapa[] = [
      { etapa: "a", n: 0, ordem: 1, lado: "landing", primeiro_em: "2020-01-01T00:00:00Z" },
      { etapa: "b", n: 5, ordem: 2, lado: "landing", primeiro_em: null },
      { etapa: "c", n: 0, ordem: 3, lado: "app", primeiro_em: null },
    ];
    const { linhas } = linhasDoFunil(etapas, agora, dataFixa);
    expect(linhas.map((l) => l.largura)).toEqual([0, 2, 0]);
    expect(linhas[1]!.doAnterior).toBeNull();
    expect(linhas[2]!.doAnterior).toEqual({ texto: "0% do passo anterior", dica: "0% de quem entrou no topo" });
  });

  it.each<[string, Partial<Etapa>, string | null]>([
    ["measured for under three days", { n: 10, primeiro_em: new Date(agora - TRES_DIAS_MS + 1).toISOString() }, `medindo desde data(${new Date(agora - TRES_DIAS_MS + 1).toISOString()})`],
    ["measured for exactly three days", { n: 10, primeiro_em: new Date(agora - TRES_DIAS_MS).toISOString() }, null],
    ["recent but nobody yet", { n: 0, primeiro_em: new Date(agora - 1000).toISOString() }, null],
    ["nobody and never measured, landing side", { n: 0, primeiro_em: null, lado: "landing" }, "ainda sem medição"],
    ["nobody and never measured, app side", { n: 0, primeiro_em: null, lado: "app" }, null],
  ])("tag: %s", (_, p, marca) => {
    const e: Etapa = { etapa: "x", n: 1, ordem: 1, lado: "landing", primeiro_em: null, ...p };
    expect(linhasDoFunil([e], agora, dataFixa).linhas[0]!.marca).toBe(marca);
  });

  it("the divider goes only before the first step from landing into app", () => {
    const e = (lado: string | null): Etapa => ({ etapa: "x", n: 1, ordem: 1, lado, primeiro_em: null });
    const { linhas } = linhasDoFunil([e("app"), e("landing"), e("app"), e("landing"), e("app")], agora, dataFixa);
    expect(linhas.map((l) => l.divisor)).toEqual([false, false, true, false, false]);
  });
});

describe("colunasDosDias", () => {
  it("the sample's days: heights against the busiest day, downloads within, no number on an empty day", () => {
    const c = colunasDosDias(painel.dias);
    expect(c.map((x) => x.altura)).toEqual([26, 0, 100, 38]);
    expect(c.map((x) => x.numero)).toEqual(["310", "", "1.204", "455"]);
    expect(c.map((x) => x.diaDoMes)).toEqual(["01", "02", "03", "04"]);
    expect(c[1]!.baixaram).toBe(0);
    expect(c[0]!.baixaram).toBeCloseTo((52 * 100) / 310);
    expect(c[2]!.dica).toBe("03/09: 1204 visitantes, 198 clicaram em baixar, 61 criaram conta");
  });

  it.each<[string, Partial<DiaFunil>, Partial<ColunaDoDia>]>([
    ["a small day is still 3 % tall", { visitantes: 1 }, { altura: 3 }],
    ["a day that is not a date has no day of the month", { dia: "ontem" }, { diaDoMes: "" }],
    ["a timestamp counts by its first ten characters", { dia: "2026-09-07T03:00:00Z" }, { diaDoMes: "07" }],
  ])("%s", (_, p, esperado) => {
    const base: DiaFunil = { dia: "2026-09-01", visitantes: 1000, engajaram: 0, baixaram: 0, no_computador: 0, contas: 0, ditaram: 0 };
    const dias = [base, { ...base, ...p }];
    expect(colunasDosDias(dias)[1]).toMatchObject(esperado);
  });
});

describe("colunasDeUso", () => {
  it("the sample's usage: a day with no dictation still shows 3 %, the cost summed", () => {
    const { colunas, custo } = colunasDeUso(painel.uso);
    expect(colunas.map((c) => c.altura)).toEqual([76, 3, 100]);
    expect(colunas[0]!.dica).toBe("2026-09-01: 2.010 ditados, 51.230 palavras, 188 pessoas");
    expect(custo).toBeCloseTo(1414.25);
  });

  it("a cost the program wrote as null adds nothing", () => {
    const d = { dia: "d", ditados: 0, palavras: 0, segundos: 0, usuarios: 0 };
    expect(colunasDeUso([{ ...d, custo_centavos: null }, { ...d, custo_centavos: 12.5 }]).custo).toBe(12.5);
  });
});

describe("aparelhos", () => {
  it("the sample's devices: the mobile share of measured visits, names and rates", () => {
    const a = aparelhos(painel.dispositivos);
    expect(a.fatia).toBe("40%");
    expect(a.notaDaFatia).toBe("3.520 de 8.723 visitas medidas");
    expect(a.downloadsNoCelular).toBe(296);
    expect(a.linhas.map((l) => [l.nome, l.taxa])).toEqual([
      ["Computador", "23%"],
      ["Celular", "9%"],
      ["Tablet", "5%"],
      ["Antes da medição", "0%"],
      ["tv <img src=x onerror=alert(1)>", "0%"],
    ]);
  });

  it("only unmeasured visits: no share", () => {
    const linhas: Dispositivo[] = [{ dispositivo: "nao medido", visitas: 40, downloads: 0, sessoes: 41 }];
    expect(aparelhos(linhas)).toMatchObject({ fatia: "—", notaDaFatia: "ainda sem visita medida", downloadsNoCelular: 0 });
  });

  it("a device without visits has no rate; a name like a built-in property is shown as it came", () => {
    const a = aparelhos([
      { dispositivo: "celular", visitas: 0, downloads: 0, sessoes: 0 },
      { dispositivo: "constructor", visitas: 2, downloads: 1, sessoes: 2 },
    ]);
    expect(a.linhas.map((l) => [l.nome, l.taxa])).toEqual([["Celular", "—"], ["constructor", "50%"]]);
  });
});

describe("feedback", () => {
  it.each([
    [{ total: 0, media: null, ultimos_7: 0, com_texto: 0 }, "Ninguém escreveu ainda. O app convida quem já passou de quinze ditados, e a porta fica aberta em Ajustes."],
    [{ total: 1, media: 4, ultimos_7: 1, com_texto: 0 }, "1 resposta, 1 nos últimos 7 dias."],
    [{ total: 1200, media: 3.5, ultimos_7: 0, com_texto: 9 }, "1200 respostas, 0 nos últimos 7 dias."],
  ])("note %#", (resumo, texto) => {
    expect(notaDoFeedback(resumo)).toBe(texto);
  });

  it.each([
    [5, { cheias: 5, vazias: 0, baixa: false }],
    [2, { cheias: 2, vazias: 3, baixa: true }],
    [3, { cheias: 3, vazias: 2, baixa: false }],
    [9, { cheias: 5, vazias: 0, baixa: false }],
    [-1, { cheias: 0, vazias: 5, baixa: true }],
  ])("stars for %d", (nota, esperado) => {
    expect(estrelas(nota)).toEqual(esperado);
  });
});
