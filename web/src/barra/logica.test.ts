import { describe, expect, it } from "vitest";
import {
  ESTADO_INICIAL,
  agruparPtBr,
  contarPalavras,
  passo,
  posicaoDoArrasto,
  textoDaDuracao,
  textoDoRelogio,
  textoDoResultado,
  type Efeito,
  type EstadoDaBarra,
  type EventoDaBarra,
} from "./logica";
import type { EstadoDoDitado } from "../comandos.gerado";

const ditado = (parcial: Partial<EstadoDoDitado>): EventoDaBarra => ({
  tipo: "estado",
  dados: { estado: "ocioso", texto: null, erro: null, ms: null, travado: false, ...parcial },
});

// Runs events at the given times; `tempo` events stand for the renderer's timers.
function rodar(passos: Array<[number, EventoDaBarra]>, inicial: EstadoDaBarra = ESTADO_INICIAL) {
  let estado = inicial;
  const efeitos: Array<[number, Efeito]> = [];
  for (const [agora, ev] of passos) {
    const r = passo(estado, ev, agora);
    estado = r.estado;
    for (const e of r.efeitos) efeitos.push([agora, e]);
  }
  return { estado, efeitos, repousos: efeitos.filter(([, e]) => e.comando === "barra_repousa").map(([t]) => t) };
}

const tempo: EventoDaBarra = { tipo: "tempo" };
const semLimpeza = (teto?: number, teto_duro?: number): EventoDaBarra => ({
  tipo: "cota",
  dados: { sem_limpeza: true, teto, teto_duro },
});

describe("exit of a transient phase", () => {
  it.each([
    ["pronto", [ditado({ ms: 900, texto: "oi" })], 1900],
    ["pronto with the new bonus", [semLimpeza(), ditado({ ms: 900, texto: "oi" })], 3800],
    ["vazio", [ditado({})], 1300],
    ["erro", [ditado({ estado: "erro", erro: "x" })], 5000],
    ["modo", [{ tipo: "modo_trocado", texto: "Cru" } as EventoDaBarra], 1400],
  ])("%s waits its delay, fades 240 ms, then rests once", (_n, eventos, espera) => {
    const antes = rodar([...eventos.map((e) => [0, e] as [number, EventoDaBarra]), [espera - 1, tempo]]);
    expect(antes.estado.saindo).toBe(false);
    expect(antes.estado.saida?.em).toBe(espera);
    const r = rodar([[espera, tempo], [espera + 239, tempo], [espera + 240, tempo]], antes.estado);
    expect(r.repousos).toEqual([espera + 240]);
    expect(r.estado).toMatchObject({ fase: "parado", saindo: false, travado: false, saida: null });
  });

  it("the bonus lengthens only the first result after the switch", () => {
    const r = rodar([[0, semLimpeza()], [0, ditado({ ms: 5, texto: "a" })], [3800, tempo], [4040, tempo]]);
    expect(rodar([[5000, ditado({ ms: 5, texto: "a b" })]], r.estado).estado.saida?.em).toBe(5000 + 1900);
  });

  it("with sempre the pill collapses at once", () => {
    const perfil = { ...ESTADO_INICIAL.perfil, sempre: true };
    const r = rodar([[0, { tipo: "perfil", perfil }], [0, ditado({ ms: 1, texto: "a" })], [1900, tempo]]);
    expect(r.repousos).toEqual([1900]);
    expect(r.estado.fase).toBe("parado");
  });

  it("a new recording during the fade cancels it and shows fully", () => {
    const r = rodar([[0, ditado({ ms: 1, texto: "a" })], [1900, tempo], [2000, ditado({ estado: "gravando" })], [2140, tempo]]);
    expect(r.estado).toMatchObject({ fase: "gravando", saindo: false, saida: null });
    expect(r.repousos).toEqual([]);
  });

  it("adjust mode ends a pending exit without a rest call", () => {
    const r = rodar([[0, ditado({})], [10, { tipo: "ajuste", ligar: true }], [2000, tempo], [2010, { tipo: "ajuste", ligar: false }]]);
    expect(r.estado.fase).toBe("parado");
    expect(r.repousos).toEqual([]);
  });
});

describe("paint report", () => {
  it("goes after the second frame with the elapsed ms, once per turn to active", () => {
    const r = rodar([
      [100, ditado({ estado: "gravando" })],
      [116.4, { tipo: "quadro" }],
      [130, ditado({ estado: "transcrevendo" })],
      [133.6, { tipo: "quadro" }],
      [150, { tipo: "quadro" }],
    ]);
    expect(r.efeitos).toEqual([[133.6, { comando: "barra_pintou", ms: 34 }]]);
  });

  it("is dropped when the bar turns inactive before the second frame", () => {
    const r = rodar([
      [0, ditado({ estado: "gravando" })],
      [16, { tipo: "quadro" }],
      [20, { tipo: "ajuste", ligar: true }],
      [33, { tipo: "quadro" }],
    ]);
    expect(r.efeitos).toEqual([]);
  });
});

describe("recording clock", () => {
  it("counts from the start, survives the lock, restarts with a new recording", () => {
    let r = rodar([[1000, ditado({ estado: "gravando" })], [8500, tempo], [8600, ditado({ estado: "gravando", travado: true })], [9100, tempo]]);
    expect(textoDoRelogio(r.estado.segundos)).toBe("0:08");
    expect(r.estado.travado).toBe(true);
    r = rodar([[9200, ditado({ estado: "erro" })], [9300, ditado({ estado: "gravando" })], [9400, tempo]], r.estado);
    expect(r.estado).toMatchObject({ segundos: 0.1, erro: "", resultado: null, travado: false });
  });

  it.each([
    [7, "0:07"],
    [59.99, "0:59"],
    [65, "1:05"],
    [-3, "0:00"],
  ])("%s s reads %s", (s, texto) => expect(textoDoRelogio(s)).toBe(texto));
});

describe("texts", () => {
  it.each([
    ["", 0],
    ["   ", 0],
    ["um", 1],
    [" dois\n\ttrês  quatro ", 3],
  ])("word count of %j is %i", (t, n) => expect(contarPalavras(t)).toBe(n));

  it.each([
    [1420, "1.4s"],
    [0, "0.0s"],
    [12960, "13.0s"],
  ])("%i ms reads %s", (ms, t) => expect(textoDaDuracao(ms)).toBe(t));

  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1.000"],
    [1234567, "1.234.567"],
  ])("%i is grouped %s", (n, t) => expect(agruparPtBr(n)).toBe(t));

  it.each<[string, EventoDaBarra[], string, boolean]>([
    ["one word", [ditado({ ms: 1, texto: "oi" })], "1 palavra colada", false],
    ["no words", [ditado({ ms: 1, texto: "" })], "0 palavras coladas", false],
    ["new bonus with both ceilings", [semLimpeza(2000, 3500), ditado({ ms: 1, texto: "a b" })], "2.000 da semana feitas · bônus: +1.500 palavras até renovar", false],
    ["a bonus of one word", [semLimpeza(2000, 2001), ditado({ ms: 1, texto: "a b" })], "2.000 da semana feitas · bônus: +1 palavra até renovar", false],
    ["new bonus without ceilings", [semLimpeza(), ditado({ ms: 1, texto: "a" })], "2.000 da semana feitas · bônus: bônus até renovar", false],
    ["raw result after the bonus", [semLimpeza(), ditado({ ms: 1, texto: "a" }), ditado({ ms: 1, texto: "a b" })], "2 palavras coladas", true],
    ["raw result of no words", [semLimpeza(), ditado({ ms: 1 }), ditado({ ms: 1 })], "2.000 da semana feitas · bônus: bônus até renovar", false],
    ["quota back to normal", [semLimpeza(), ditado({ ms: 1 }), { tipo: "cota", dados: null }, ditado({ ms: 1, texto: "a b" })], "2 palavras coladas", false],
    ["not pasted: nothing in focus", [{ tipo: "ditado", colado: false }, ditado({ ms: 1, texto: "a b" })], "Nada em foco pra colar · está no histórico", false],
    ["pasted again after one that was not", [{ tipo: "ditado", colado: false }, ditado({ ms: 1, texto: "a" }), ditado({ estado: "gravando" }), { tipo: "ditado", colado: true }, ditado({ ms: 1, texto: "a b" })], "2 palavras coladas", false],
  ])("result: %s", (_n, eventos, texto, semPolimento) => {
    const r = rodar(eventos.map((e) => [0, e]));
    expect(textoDoResultado(r.estado)).toEqual({ texto, semPolimento });
  });

  it("an error without text reads deu ruim", () => {
    expect(rodar([[0, ditado({ estado: "erro" })]]).estado.erro).toBe("deu ruim");
  });

  it("colando counts the text's words with 0 ms", () => {
    expect(rodar([[0, ditado({ estado: "colando", texto: "a b c" })]]).estado.resultado).toEqual({ palavras: 3, ms: 0 });
  });
});

describe("drag snap", () => {
  const janela = { x: 100, y: 100, largura: 392, altura: 112 };
  const area = { x: 0, y: 0, largura: 1920, altura: 1040 }; // centre 764, 464
  it.each([
    ["near the centre on both axes", { x: 764 - 100 + 15, y: 464 - 100 - 15 }, area, { x: 764, y: 464 }],
    ["16 px off stays", { x: 764 - 100 + 16, y: 0 }, area, { x: 780, y: 100 }],
    ["no area, no snap", { x: 664, y: 364 }, null, { x: 764, y: 464 }],
  ])("%s", (_n, delta, a, esperado) => {
    expect(posicaoDoArrasto({ janela, inicio: { x: 0, y: 0 }, ponteiro: delta, area: a, razao: 1 })).toEqual(esperado);
  });
  it("pulls from 16 device pixels, not physical ones", () => {
    const perto = { janela, inicio: { x: 0, y: 0 }, ponteiro: { x: 764 - 100 + 20, y: 464 - 100 - 31 }, area };
    expect(posicaoDoArrasto({ ...perto, razao: 2 })).toEqual({ x: 764, y: 464 });
    expect(posicaoDoArrasto({ ...perto, razao: 1 })).toEqual({ x: 784, y: 433 });
  });
  it("pulls onto the centre of an area that does not start at the origin", () => {
    const deslocada = { x: 1920, y: 30, largura: 1280, altura: 770 }; // centre 2364, 359
    const p = posicaoDoArrasto({ janela, inicio: { x: 0, y: 0 }, ponteiro: { x: 2364 - 100 - 7, y: 359 - 100 + 12 }, area: deslocada, razao: 1 });
    expect(p).toEqual({ x: 2364, y: 359 });
  });
});

describe("state at load", () => {
  it.each<[string, EventoDaBarra[], string]>([
    ["a running hands-free recording shows", [], "gravando"],
    ["an event that came first wins", [ditado({ estado: "transcrevendo" })], "transcrevendo"],
  ])("%s", (_n, antes, fase) => {
    const inicial: EventoDaBarra = { tipo: "estado_inicial", dados: { estado: "gravando", texto: null, erro: null, ms: null, travado: true } };
    expect(rodar([...antes, inicial].map((e) => [0, e])).estado.fase).toBe(fase);
  });
});

describe("dictation mode chip", () => {
  const modo: EventoDaBarra = { tipo: "modo_do_ditado", modo: { app: "Editor", modo_rotulo: "Código" } };
  const gravar = ditado({ estado: "gravando" });
  it.each<[string, EventoDaBarra[], string | null]>([
    ["sent before the recording, kept", [modo, gravar], "Código"],
    ["kept through the lock", [modo, gravar, ditado({ estado: "gravando", travado: true })], "Código"],
    ["not sent for the next dictation (automatic mode off), cleared", [modo, gravar, ditado({ ms: 1 }), gravar], null],
    ["sent as null, cleared", [modo, gravar, { tipo: "modo_do_ditado", modo: null }, gravar], null],
  ])("%s", (_n, eventos, rotulo) => {
    expect(rodar(eventos.map((e) => [0, e])).estado.modoDoDitado?.modo_rotulo ?? null).toBe(rotulo);
  });
});
