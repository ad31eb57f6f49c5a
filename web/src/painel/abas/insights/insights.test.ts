import { describe, expect, it } from "vitest";
import { cartaoDaPagina, figuraDoCartao, horaDePico, lerNumeros, linhaDoMarco, periodos, progresso } from "./calculos";
import { dataDoDia, duracao, numeroCurto } from "./formatos";

describe("numeroCurto", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1,0 mil"],
    [1500, "1,5 mil"],
    [9960, "10 mil"],
    [18_420, "18 mil"],
    [999_800, "1,0 mi"],
    [2_340_000, "2,3 mi"],
  ])("%d → %s", (n, texto) => expect(numeroCurto(n)).toBe(texto));
});

describe("duracao", () => {
  it.each([
    [-5, "0s"],
    [44.6, "45s"],
    [60, "1min"],
    [100, "1min 40s"],
    [3599.6, "1h"],
    [3600 + 5 * 60 + 20, "1h 5min"],
    [NaN, "0s"],
  ])("%d s → %s", (s, texto) => expect(duracao(s)).toBe(texto));
});

it("shows a day number as its date at 03:00 UTC", () => {
  // Day 0 at UTC-3 is 1 January 1970; day 20_000 is 4 October 2024.
  expect(dataDoDia(0)).toBe("01 jan");
  expect(dataDoDia(20_000)).toBe("04 out");
});

describe("milestones", () => {
  it("with 100 seconds saved the first milestone is still ahead", () => {
    const l = linhaDoMarco(100, progresso(100));
    expect(l.rotulo).toBe("Primeiro marco a caminho");
    expect(l.manchete).toBe("Você já poupou 1min 40s. A primeira hora vem aí.");
    expect(l.proximo).toBe("Próximo marco: 1 hora, um filme inteiro que você não passou digitando. Faltam 58min 20s.");
  });

  it("below a minute there is no figure yet", () => {
    expect(linhaDoMarco(30, progresso(30)).manchete).toBe("Cada ditado é tempo que volta pra você.");
  });

  it("with 800 hours there is no next milestone and the bar is full", () => {
    const p = progresso(800 * 3600);
    expect(p.alcancado?.nome).toBe("1 mês");
    expect(p.fracao).toBe(1);
    expect(linhaDoMarco(800 * 3600, p).proximo).toBe("Você passou de todos os marcos que eu tinha. Vou inventar mais.");
  });

  it("progress runs between the reached milestone and the next", () => {
    const p = progresso(2 * 3600);
    expect(p.alcancado?.nome).toBe("1 hora");
    expect(p.proximo?.nome).toBe("3 horas");
    expect(p.fracao).toBeCloseTo(0.5);
    expect(linhaDoMarco(2 * 3600, p).manchete).toBe("Você já poupou 2h. Isso é um filme inteiro que você não passou digitando.");
  });
});

describe("share card figure", () => {
  it.each([
    [120, 3000, "50 min", "que eu já economizei sem digitar."],
    [121, 5000, "2 min", "que eu não passei digitando essa semana."],
    [4000, 0, "1h 6min", "que eu não passei digitando essa semana."],
  ])("week %d s, total %d s → %s", (semana, total, numero, frase) =>
    expect(figuraDoCartao(total, semana)).toEqual({ numero, frase }),
  );
});

describe("the page's own card", () => {
  const numeros = (palavras: number, ppm: number, s: number) =>
    lerNumeros({ ditados: 3, palavras, palavras_por_minuto: ppm, ppm_teclado: 40, segundos_economizados: s })!;
  it.each([
    [18_420, 131.6, 5 * 3600 + 120, 2.25, "5h 2min",
      "é o tempo que eu não passei digitando. Falei 18 mil palavras a 132 por minuto, enquanto o teclado faz 40.",
      "Só nos últimos 30 dias, seriam 2,3h no teclado."],
    [1, 40, 100, 0.99, "1min 40s",
      "é o tempo que eu não passei digitando. Falei 1 palavra a 40 por minuto, enquanto o teclado faz 40.", "vozelo.app"],
  ])("%d words at %d ppm, %d s saved, %d h at the keyboard", (palavras, ppm, s, horas, numero, frase, rodape) =>
    expect(cartaoDaPagina(numeros(palavras, ppm, s), horas, "vozelo.app")).toEqual({ numero, frase, rodape }),
  );
});

it("derives the week's saving and the keyboard hours from the last days", () => {
  const dias = Array.from({ length: 40 }, (_, i) => ({ dia: i, ditados: 1, palavras: 400, segundos_falados: 60 }));
  const n = lerNumeros({ ditados: 40, dias, ppm_teclado: 40 })!;
  const p = periodos(n);
  expect(p.ultimos30).toHaveLength(30);
  expect(p.palavras30).toBe(12_000);
  expect(p.horasNoTeclado30).toBe(5);
  // 7 days × (400 words at 40 per minute = 600 s, minus 60 s spoken).
  expect(p.economiaDaSemana).toBe(7 * 540);
});

it("the peak is the first hour with the highest count, none when all are zero", () => {
  const horas = Array(24).fill(0);
  expect(horaDePico(horas)).toBeNull();
  horas[9] = 5;
  horas[14] = 5;
  expect(horaDePico(horas)).toBe(9);
});

it("reads malformed statistics as zeros instead of failing", () => {
  expect(lerNumeros(null)).toBeNull();
  const n = lerNumeros({ ditados: "x", dias: [null, { dia: 3 }], horas: [1] })!;
  expect(n.ditados).toBe(0);
  expect(n.dias).toEqual([{ dia: 3, ditados: 0, palavras: 0, segundos_falados: 0 }]);
  expect(n.horas).toHaveLength(24);
  expect(n.ppm_teclado).toBe(40);
});
