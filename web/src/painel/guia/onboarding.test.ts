import { describe, expect, it } from "vitest";
import {
  CONFETE,
  avisoDeTecla,
  intervaloDaDigitacao,
  estadoInicialDoOnboarding,
  notaDoTreino,
  passoDoOnboarding,
  tituloDoMic,
  tituloDoTreino,
  type Efeito,
  type EstadoDoOnboarding,
  type EventoDoOnboarding,
  type Passo,
} from "./onboarding";

// Runs events at the given times from a fresh start.
function rodar(passos: Array<[number, EventoDoOnboarding]>, inicial?: EstadoDoOnboarding) {
  let estado =
    inicial ??
    passoDoOnboarding(estadoInicialDoOnboarding(), { tipo: "entrar", versao: "1.2.3", concluidos: 5, movimentoReduzido: true }, 0)
      .estado;
  const efeitos: Efeito[] = [];
  for (const [agora, ev] of passos) {
    const r = passoDoOnboarding(estado, ev, agora);
    estado = r.estado;
    efeitos.push(...r.efeitos);
  }
  return { estado, efeitos };
}

const continuar: EventoDoOnboarding = { tipo: "continuar" };
const enter: EventoDoOnboarding = { tipo: "enter", repeticao: false, emBotao: false };
const nivel = (n: number): EventoDoOnboarding => ({ tipo: "nivel", nivel: n });
const concluido = (contador: number, texto: string, fora = false, colado = true): EventoDoOnboarding => ({
  tipo: "concluido",
  contador,
  texto,
  fora,
  colado,
});
const sons = (efeitos: Efeito[]) =>
  efeitos.flatMap((e) => (e.tipo === "comando" && e.chamada.nome === "tocar_som" ? [e.chamada.args.nome] : []));
const comandos = (efeitos: Efeito[]) => efeitos.flatMap((e) => (e.tipo === "comando" ? [e.chamada] : []));

// The state on `passo`, reached by pressing on from the start.
function em(passo: Passo): EstadoDoOnboarding {
  const ordem: Passo[] = ["abertura", "mic", "atalho", "treino", "travar", "fora", "recursos", "pronto"];
  return rodar(Array.from({ length: ordem.indexOf(passo) }, (_, i) => [i, continuar] as [number, EventoDoOnboarding]))
    .estado;
}

describe("onboarding", () => {
  it("opens with its cue unless motion is reduced, and Enter moves on from the opening", () => {
    const com = passoDoOnboarding(estadoInicialDoOnboarding(), { tipo: "entrar", versao: "1", concluidos: 0, movimentoReduzido: false }, 0);
    expect(sons(com.efeitos)).toEqual(["abertura"]);
    const { estado, efeitos } = rodar([[10, enter]]);
    expect(estado.passo).toBe("mic");
    expect(estado.pronto).toBe(false);
    expect(comandos(efeitos)).toEqual([{ nome: "mic_teste", args: { ligar: true } }]);
  });

  it("counts the microphone heard only after four level updates in a row above 0.3", () => {
    const casos: Array<{ niveis: number[]; ouvido: boolean }> = [
      { niveis: [0.5, 0.5, 0.5], ouvido: false },
      { niveis: [0.5, 0.5, 0.5, 0.3], ouvido: false }, // 0.3 is not above
      { niveis: [0.5, 0.5, 0.5, 0.1, 0.5, 0.5, 0.5], ouvido: false },
      { niveis: [0.5, 0.5, 0.5, 0.31], ouvido: true },
      { niveis: [0.1, 0.9, 0.9, 0.9, 0.9], ouvido: true },
    ];
    for (const c of casos) {
      const r = rodar([...c.niveis.map((n, i) => [i, nivel(n)] as [number, EventoDoOnboarding]), [99, enter]], em("mic"));
      expect(r.estado.passo, JSON.stringify(c.niveis)).toBe(c.ouvido ? "atalho" : "mic");
      expect(sons(r.efeitos), JSON.stringify(c.niveis)).toEqual(c.ouvido ? ["certo"] : []);
    }
  });

  it("heard once: more loud levels play no second cue; snippets change the heading", () => {
    const r = rodar([0, 1, 2, 3, 4, 5, 6].map((i) => [i, nivel(0.9)] as [number, EventoDoOnboarding]), em("mic"));
    expect(sons(r.efeitos)).toEqual(["certo"]);
    expect(tituloDoMic(r.estado)).toBe("Continua falando.");
    const com = rodar([[7, { tipo: "trechos", palavras: ["oi", "tudo"] }]], r.estado);
    expect(tituloDoMic(com.estado)).toBe("Te ouvi.");
    expect(tituloDoMic(em("mic"))).toBe("Fala qualquer coisa.");
  });

  it("turns the test on again 250 ms after a real dictation ends, and 200 ms after a microphone change", () => {
    const r = rodar(
      [
        [1000, { tipo: "estado", estado: "gravando", travado: false }],
        [2000, { tipo: "estado", estado: "ocioso", travado: false }],
        [2249, { tipo: "tempo" }],
      ],
      em("mic"),
    );
    expect(comandos(r.efeitos)).toEqual([]);
    const depois = rodar([[2250, { tipo: "tempo" }]], r.estado);
    expect(comandos(depois.efeitos)).toEqual([{ nome: "mic_teste", args: { ligar: true } }]);

    const troca = rodar([[0, { tipo: "microfone", nome: "USB" }], [199, { tipo: "tempo" }], [200, { tipo: "tempo" }]], em("mic"));
    expect(troca.efeitos).toEqual([
      { tipo: "salvar", campos: { microfone: "USB" } },
      { tipo: "comando", chamada: { nome: "mic_teste", args: { ligar: false } } },
      { tipo: "comando", chamada: { nome: "mic_teste", args: { ligar: true } } },
    ]);
  });

  it("leaving the microphone step turns the test off; skipping always moves on", () => {
    const r = rodar([[0, continuar]], em("mic"));
    expect(r.estado.passo).toBe("atalho");
    expect(comandos(r.efeitos)).toEqual([{ nome: "mic_teste", args: { ligar: false } }]);
    for (const p of ["atalho", "treino", "travar", "fora"] as Passo[]) expect(rodar([[0, continuar]], em(p)).estado.passo).not.toBe(p);
  });

  it("the hotkey step completes on a new non-empty dictation; Enter before does nothing", () => {
    const antes = rodar([[0, enter], [1, concluido(5, "velho")], [2, concluido(6, "  ")]], em("atalho"));
    expect(antes.estado.passo).toBe("atalho");
    expect(antes.estado.resultado).toBeNull();
    const r = rodar([[3, concluido(7, "Oi, tudo bem?")], [4, enter]], antes.estado);
    expect(sons(r.efeitos)).toEqual(["certo"]);
    expect(r.estado.passo).toBe("treino");
    expect(rodar([[0, { tipo: "enter", repeticao: true, emBotao: false }]], { ...em("atalho"), pronto: true }).estado.passo).toBe(
      "atalho",
    );
    expect(rodar([[0, { tipo: "enter", repeticao: false, emBotao: true }]], { ...em("atalho"), pronto: true }).estado.passo).toBe(
      "atalho",
    );
  });

  it("reads a self-correction left in the practice result", () => {
    const casos: Array<[string, string]> = [
      ["Manda o relatório até sexta.", "Viu? Ele entendeu o 'ah não'."],
      ["Manda o relatório até quinta, ah não, até sexta.", "Ficou como você falou. No dia a dia a limpeza pega a maioria."],
      ["até quinta, AH, NAO, até sexta", "Ficou como você falou. No dia a dia a limpeza pega a maioria."],
      ["até quinta ah,não até sexta", "Ficou como você falou. No dia a dia a limpeza pega a maioria."],
      ["yeah nãozinho", "Viu? Ele entendeu o 'ah não'."],
    ];
    for (const [texto, titulo] of casos) expect(tituloDoTreino({ ...em("treino"), resultado: texto }, "treino"), texto).toBe(titulo);
    expect(tituloDoTreino(em("treino"), "treino")).toBe("Agora erra de propósito.");
  });

  it("tells which key of the hotkey never arrives, and the hint after 12 s", () => {
    const tecla = (t: string): EventoDoOnboarding => ({ tipo: "tecla", tecla: t, atalho: "Ctrl+Win" });
    const r = rodar([[0, tecla("Ctrl")], [1, tecla("Ctrl")], [2, tecla("Alt")]], em("atalho"));
    expect(sons(r.efeitos)).toEqual(["tecla", "tecla"]);
    expect(avisoDeTecla(r.estado, "Ctrl+Win", "Windows")?.tecla).toBe("Win");
    expect(avisoDeTecla(r.estado, "Ctrl+Win", "Windows")?.depois).toContain('"modo jogo"');
    for (const sistema of ["Windows", "Linux"])
      expect(avisoDeTecla(r.estado, "Ctrl+Win", sistema)?.antes).toBe(`O ${sistema} não está entregando a tecla `);
    expect(avisoDeTecla(r.estado, "Ctrl+Shift", "Linux")).toEqual({
      tecla: "Shift",
      antes: "O Linux não está entregando a tecla ",
      depois: ". Confere se outro programa está capturando essa tecla.",
    });
    expect(avisoDeTecla(rodar([[0, tecla("Ctrl")], [1, tecla("Win")], [2, tecla("Ctrl")]], em("atalho")).estado, "Ctrl+Win", "Windows")).toBeNull();
    expect(avisoDeTecla(rodar([[0, tecla("Ctrl")]], em("atalho")).estado, "Ctrl+Win", "Windows")).toBeNull();
    const e = em("atalho");
    expect(notaDoTreino(e, e.entrouEm + 11_999)).toBe("Solta, e o texto aparece aqui.");
    expect(notaDoTreino(e, e.entrouEm + 12_000)).toContain("Nada aconteceu?");
  });

  it("lock step needs the lock: a held dictation only shows the notice", () => {
    const segurado = rodar([[0, concluido(6, "hoje eu vou")], [1, enter]], em("travar"));
    expect(segurado.estado.passo).toBe("travar");
    expect(segurado.estado.avisoSegurado).toBe(true);
    const travado = rodar(
      [
        [2, { tipo: "estado", estado: "gravando", travado: true }],
        [3, { tipo: "estado", estado: "transcrevendo", travado: false }],
        [4, concluido(7, "hoje eu vou")],
        [5, enter],
      ],
      segurado.estado,
    );
    expect(sons(travado.efeitos)).toEqual(["tecla", "certo"]);
    expect(travado.estado.passo).toBe("fora");
  });

  it("the outside step releases dictation elsewhere and needs a dictation outside the panel", () => {
    const entrada = rodar([[0, continuar]], em("travar"));
    expect(comandos(entrada.efeitos)).toContainEqual({ nome: "onboarding_libera_fora", args: {} });
    const dentro = rodar([[1, concluido(6, "oi", false)], [2, enter]], entrada.estado);
    expect(dentro.estado.passo).toBe("fora");
    const fora = rodar([[3, concluido(7, "oi", true)], [4, enter]], dentro.estado);
    expect(sons(fora.efeitos)).toEqual(["certo"]);
    expect(fora.estado.passo).toBe("recursos");
  });

  it("a dictation outside that nothing in focus took is no success: the step says why and waits", () => {
    const entrada = rodar([[0, continuar]], em("travar"));
    const perdido = rodar([[1, concluido(6, "oi", true, false)], [2, enter]], entrada.estado);
    expect(perdido.estado.passo).toBe("fora");
    expect(perdido.estado.deuCerto).toBe(false);
    expect(perdido.estado.semDestino).toBe(true);
    expect(sons(perdido.efeitos)).toEqual([]);
    const colado = rodar([[3, concluido(7, "oi", true)]], perdido.estado);
    expect(colado.estado.deuCerto).toBe(true);
    expect(colado.estado.semDestino).toBe(false);
  });

  it("finishing stores the flag and the running version at once; origins are sent each time", () => {
    const r = rodar(
      [
        [0, { tipo: "origem", canal: "tiktok" }],
        [1, { tipo: "origem", canal: "google" }],
        [2, enter],
        [3, enter],
      ],
      em("pronto"),
    );
    expect(r.estado.origem).toBe("google");
    expect(r.efeitos).toEqual([
      { tipo: "comando", chamada: { nome: "origem_declarar", args: { canal: "tiktok" } } },
      { tipo: "comando", chamada: { nome: "origem_declarar", args: { canal: "google" } } },
      { tipo: "salvar", campos: { onboarding_visto: true, nota_vista: "1.2.3" } },
      { tipo: "fim", aba: null },
    ]);
    expect(rodar([[0, { tipo: "terminar", aba: "dicionario" }]], em("pronto")).efeitos.at(-1)).toEqual({ tipo: "fim", aba: "dicionario" });
  });

  it("left midway gives the release outside back and stops the microphone test", () => {
    const r = rodar([[0, { tipo: "sair" }]], em("mic"));
    expect(comandos(r.efeitos)).toEqual([
      { nome: "mic_teste", args: { ligar: false } },
      { nome: "onboarding_libera_fora", args: {} },
    ]);
    expect(comandos(rodar([[0, { tipo: "sair" }]], em("treino")).efeitos)).toEqual([{ nome: "onboarding_libera_fora", args: {} }]);
  });

  it("types a character every 1000 / length ms, kept between 12 and 40", () => {
    for (const [n, ms] of [[0, 40], [10, 40], [25, 40], [50, 20], [83, 1000 / 83], [84, 12], [500, 12]])
      expect(intervaloDaDigitacao(n), String(n)).toBeCloseTo(ms);
  });

  it("lays out the confetti from its formula", () => {
    expect(CONFETE).toHaveLength(40);
    expect(CONFETE[0]).toEqual({ esquerda: 0, atraso: 0, queda: 2.1, giro: 0, largura: 4, altura: 10, cor: "#14c79a" });
    const p = CONFETE[3];
    expect([p.esquerda, p.giro, p.largura, p.altura, p.cor]).toEqual([11, 291, 8, 14, "#0e9e7a"]);
    expect(p.atraso).toBeCloseTo(0.69);
    expect(p.queda).toBeCloseTo(2.27);
  });
});
