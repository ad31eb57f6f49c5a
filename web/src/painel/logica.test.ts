import { describe, expect, it } from "vitest";
import { CONFIG_PADRAO } from "../config_padrao";
import { textoPlano } from "../editor/notas";
import type { Cota } from "../comandos.gerado";
import { avisoDaCombinacao, capturaVazia, descer, nomeDaTecla, subir, type Captura } from "./ajustes/captura";
import { gruposDoHistorico, numerosDeHoje } from "./abas/ditado/logica";
import { contarPalavras, filtrarNotas, htmlDaReescrita, linhaDaNota, notasDaBusca } from "./abas/rascunho/logica";
import { iniciais, recorteQuadrado } from "./abas/perfil/foto";
import { caixaDaCota } from "./cota";
import { podeEnviar, soDigitos, dicaDaSenha, type ModoDeEntrada } from "./entrada/regras";
import { duracao, idade, milhares, numeroCurto, plural, tempoParaRenovar } from "./formatos";
import { escolherTela, novaInstalacao, outraFrase } from "./inicio";

describe("formats", () => {
  it.each([
    [999, "999"], [1000, "1,0 mil"], [1500, "1,5 mil"], [9999, "9,9 mil"], [10_000, "10 mil"], [18_420, "18 mil"],
    [999_999, "999 mil"], [1_000_000, "1,0 mi"], [2_560_000, "2,5 mi"],
  ])("numeroCurto(%i) = %s", (n, t) => expect(numeroCurto(n)).toBe(t));

  it.each([
    [0, "0s"], [-5, "0s"], [59.4, "59s"], [59.6, "1min"], [100, "1min 40s"], [120, "2min"], [3600, "1h"], [3660, "1h 1min"],
    [7325, "2h 2min"], [Number.NaN, "0s"],
  ])("duracao(%d) = %s", (s, t) => expect(duracao(s)).toBe(t));

  it("groups thousands and picks the plural", () => {
    expect([milhares(0), milhares(1240), milhares(18_420), milhares(1_234_567)]).toEqual(["0", "1.240", "18.420", "1.234.567"]);
    expect([plural(1, "dia", "dias"), plural(0, "dia", "dias"), plural(2, "palavra", "palavras")]).toEqual(["1 dia", "0 dias", "2 palavras"]);
  });

  it.each([
    [1, "1min"], [59 * 60_000, "59min"], [59 * 60_000 + 1, "1h 0min"], [(5 * 60 + 3) * 60_000, "5h 3min"],
    [24 * 3_600_000, "1d 0h"], [50 * 3_600_000, "2d 2h"], [0, null], [-1000, null],
  ])("time to renewal of %i ms is %s", (ms, t) => expect(tempoParaRenovar(ms)).toBe(t));

  it("a note's age", () => {
    const agora = new Date("2025-06-10T12:00:00Z");
    const antes = (s: number) => new Date(agora.getTime() - s * 1000).toISOString();
    expect([idade("", agora), idade("não é data", agora), idade(antes(30), agora), idade(antes(300), agora), idade(antes(7200), agora),
      idade(antes(86_400 * 1.5), agora), idade(antes(86_400 * 4), agora)]).toEqual(["", "", "agora", "há 5 min", "há 2h", "ontem", "há 4 dias"]);
    expect(idade(antes(86_400 * 30), agora)).toMatch(/^\d{2} mai$/);
  });
});

describe("the weekly quota box", () => {
  const agora = Date.parse("2025-06-10T12:00:00Z");
  const cota = (c: Partial<Cota>): Cota => ({
    teto: null,
    usadas: 1240,
    restantes: null,
    reinicia_em: null,
    aviso: null,
    motivo: null,
    proximo_bloqueado: false,
    sem_limpeza: false,
    teto_duro: null,
    admin: false,
    ...c,
  });
  it("counts against the ceiling, fills the bar and counts down to the renewal", () => {
    const c = caixaDaCota(cota({ teto: 2000, reinicia_em: "2025-06-12T14:30:00Z" }), agora);
    expect([c.usadas, c.resto, c.fracao, c.renova, c.perto, c.aviso]).toEqual(["1.240", " / 2.000 palavras", 0.62, "Renova em 2d 2h", false, null]);
    expect(caixaDaCota(cota({ teto: 2000, reinicia_em: "2025-06-10 12:40:00+00:00" }), agora).renova).toBe("Renova em 40min");
  });
  it("without a ceiling: the week's count and no bar; a ceiling of 0 is an empty bar; an overrun is a full one", () => {
    const semTeto = caixaDaCota(cota({ teto: null }), agora);
    expect([semTeto.resto, semTeto.fracao]).toEqual([" palavras esta semana", null]);
    expect(caixaDaCota(cota({ teto: null, usadas: 1 }), agora).resto).toBe(" palavra esta semana");
    expect(caixaDaCota(cota({ teto: 0 }), agora).fracao).toBe(0);
    expect(caixaDaCota(cota({ teto: 1000 }), agora).fracao).toBe(1);
  });
  it.each([
    [{ proximo_bloqueado: true }, "O bônus também acabou. A cota renova sozinha, é só esperar."],
    [{ sem_limpeza: true, teto: 2000, teto_duro: 3000 }, "As 2.000 acabaram e você ganhou um bônus: +1.000 palavras até renovar. Só saem sem o polimento da IA."],
    [{ sem_limpeza: true, teto: 2000 }, "As 2.000 acabaram e você ganhou um bônus: mais palavras até renovar. Só saem sem o polimento da IA."],
    [{ teto: 2000, usadas: 2000 }, "Teto da semana batido. Já renova."],
    [{ teto: 2000, restantes: 0, usadas: 1990 }, "Teto da semana batido. Já renova."],
    [{ teto: 2000, usadas: 1800 }, "Restam 200 palavras."],
    [{ teto: 2000, restantes: 1500 }, "Restam 1.500 palavras."],
    [{ teto: 2000, usadas: 1999 }, "Resta 1 palavra."],
    [{ sem_limpeza: true, teto: 2000, teto_duro: 2001 }, "As 2.000 acabaram e você ganhou um bônus: +1 palavra até renovar. Só saem sem o polimento da IA."],
  ] as [Partial<Cota>, string][])("near the limit %o: %s", (c, aviso) => {
    const caixa = caixaDaCota(cota({ aviso: "perto", ...c }), agora);
    expect([caixa.perto, caixa.aviso]).toEqual([true, aviso]);
  });
  it("a renewal in the past or unreadable shows nothing", () => {
    expect(caixaDaCota(cota({ reinicia_em: "2025-06-10T11:00:00Z" }), agora).renova).toBeNull();
    expect(caixaDaCota(cota({ reinicia_em: "amanhã" }), agora).renova).toBeNull();
  });
});

describe("start sequence", () => {
  const fora = { entrou: false, email: "", cota: null, confirmar: false };
  const dentro = { ...fora, entrou: true };
  const visto = { ...CONFIG_PADRAO, onboarding_visto: true };
  it.each([
    [null, null, true, "abertura", false],
    [null, dentro, true, "abertura", false],
    [visto, null, false, "nada", false],
    [visto, fora, true, "entrada", true],
    [CONFIG_PADRAO, dentro, true, "onboarding", true],
    [visto, dentro, true, "painel", false],
  ] as const)("settings %o, account %o, opening running %s: %s", (c, conta, rodando, tela, cortar) => {
    expect(escolherTela(c, conta, rodando)).toEqual({ tela, cortarAbertura: cortar });
  });
  it("an installation id has the version-4 form, with or without the page's UUID source", () => {
    const forma = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
    expect(novaInstalacao()).toMatch(forma);
    expect(novaInstalacao({})).toMatch(forma);
  });
  it("the brand bubble never repeats the last phrase", () => {
    let ultima: string | null = null;
    for (let i = 0; i < 50; i++) {
      const f = outraFrase(ultima, () => (i % 7) / 7);
      expect(f).not.toBe(ultima);
      ultima = f;
    }
    expect(outraFrase("Vozelo!", () => 0)).toBe("Tô te ouvindo");
    expect(outraFrase(null, () => 0.9999)).toBe("Segura a tecla e manda");
  });
});

describe("sign-in form", () => {
  const f = (email: string, senha: string, codigo = "", ocupado = false) => ({ email, senha, codigo, ocupado });
  it.each([
    ["entrar", f("a@bc", "x"), false],
    ["entrar", f("a@b.c", "x"), true],
    ["entrar", f("ana@b.c", "x"), true],
    ["entrar", f("  ana@b  ", ""), false],
    ["entrar", f("anab.com", "x"), false],
    ["criar", f("ana@b.c", "1234567"), false],
    ["criar", f("ana@b.c", "12345678"), true],
    ["criar", f("ana@b.c", "12345678", "", true), false],
    ["recuperar", f("ana@b.c", ""), true],
    ["confirmar", f("", "", "12345"), false],
    ["confirmar", f("", "", "123456"), true],
    ["codigo", f("", "12345678", "123456"), true],
    ["codigo", f("", "1234567", "123456"), false],
    ["codigo", f("", "12345678", "12345a"), false],
  ] as [ModoDeEntrada, ReturnType<typeof f>, boolean][])("%s with %o: %s", (modo, form, pode) =>
    expect(podeEnviar(modo, form)).toBe(pode));
  it("keeps only the first six digits of a code, and counts what the new password lacks", () => {
    expect([soDigitos(" 12-34 56 78"), soDigitos("abc"), soDigitos("1 2 3")]).toEqual(["123456", "", "123"]);
    expect([dicaDaSenha(""), dicaDaSenha("1234567"), dicaDaSenha("12345678"), dicaDaSenha("abc")]).toEqual(["8 ou mais", "faltam 1", "8 ou mais", "faltam 5"]);
  });
});

describe("hotkey capture", () => {
  const rodar = (passos: [("desce" | "sobe"), string][]) => {
    let c: Captura = capturaVazia();
    for (const [tipo, key] of passos) {
      const nome = nomeDaTecla(key)!;
      if (tipo === "desce") c = descer(c, nome);
      else {
        const r = subir(c, nome);
        if (r.fim !== null) return r.fim;
        c = r.captura;
      }
    }
    return null;
  };
  it.each([
    [[["desce", "Control"], ["desce", "Alt"], ["sobe", "Alt"]], "Ctrl+Alt"],
    [[["desce", "Alt"], ["desce", "Meta"], ["sobe", "Meta"]], "Win+Alt"],
    [[["desce", "Shift"], ["desce", "Control"], ["desce", "k"], ["sobe", "k"]], "Ctrl+Shift+K"],
    [[["desce", "F8"], ["sobe", "F8"]], "F8"],
    [[["desce", "AltGraph"], ["desce", " "], ["sobe", " "]], "Alt+Space"],
  ] as [[("desce" | "sobe"), string][], string][])("%o ends as %s", (passos, combo) => expect(rodar(passos)).toBe(combo));
  it.each([
    ["Super", "MetaLeft"],
    ["Super", "OSRight"],
    ["Hyper", "MetaLeft"],
    ["Unidentified", "MetaLeft"],
    ["Unidentified", "OSLeft"],
    ["Meta", ""],
    ["OS", ""],
  ])("the logo key given as key %s, code %s, is Win", (key, code) => expect(nomeDaTecla(key, code)).toBe("Win"));
  it.each([
    [[["desce", "Super"], ["desce", "Alt"], ["sobe", "Alt"]], "Win+Alt"],
    [[["desce", "Control"], ["desce", "Hyper"], ["sobe", "Control"]], "Ctrl+Win"],
  ] as [[("desce" | "sobe"), string][], string][])("with the names of WebKitGTK, %o ends as %s", (passos, combo) =>
    expect(rodar(passos)).toBe(combo));
  it("ignores keys without a name", () => expect([nomeDaTecla("Enter"), nomeDaTecla("ArrowUp"), nomeDaTecla("F25")]).toEqual([null, null, null]));
  it.each([
    ["fala", "A", '"A" dispararia sozinho enquanto você escreve. Segure junto com Ctrl, Alt, Shift ou Win, ou use uma tecla de função como F8.'],
    ["fala", "F8", null],
    ["fala", "Ctrl+Alt", null],
    ["modo", "F8", '"F8" dispararia sozinho enquanto você escreve. Junta com Ctrl, Alt, Shift ou Win.'],
    ["modo", "Ctrl+M", null],
    ["fala", "", "Não capturei nenhuma tecla. Tenta de novo."],
  ] as const)("%s hotkey %s: %s", (alvo, combo, aviso) => expect(avisoDaCombinacao(alvo, combo)).toBe(aviso));
});

describe("Ditado tab", () => {
  const agora = new Date(2025, 5, 10, 15, 0, 0);
  const em = (d: Date) => Math.floor(d.getTime() / 1000);
  const historico = [
    { texto: "Primeiro de hoje", ms: 1, em: em(new Date(2025, 5, 10, 14, 0)) },
    { texto: "segundo DE hoje", ms: 1, em: em(new Date(2025, 5, 10, 9, 0)) },
    { texto: "de ontem", ms: 1, em: em(new Date(2025, 5, 9, 20, 0)) },
    { texto: "antigo", ms: 1, em: em(new Date(2025, 5, 2, 20, 0)) },
  ];
  it("groups by day with the rows' positions in the whole list", () => {
    const g = gruposDoHistorico(historico, "", agora);
    expect(g.map((x) => [x.rotulo, x.linhas.map((l) => l.indice)])).toEqual([["Hoje", [0, 1]], ["Ontem", [2]], ["segunda-feira, 02 jun", [3]]]);
  });
  it("a search keeps the positions, without labels, ignoring case and surrounding blanks", () => {
    const g = gruposDoHistorico(historico, "  de HOJE ", agora);
    expect(g).toHaveLength(1);
    expect([g[0]!.rotulo, g[0]!.linhas.map((l) => l.indice)]).toEqual([null, [0, 1]]);
    expect(gruposDoHistorico(historico, "nada disso", agora)).toEqual([]);
  });
  it("today's figures only when the last day is today, the time saved never negative", () => {
    const base = { dia: 100, ppm_teclado: 40, dias: [{ dia: 100, ditados: 3, palavras: 120, segundos_falados: 60 }] };
    expect(numerosDeHoje(base as never)).toEqual({ ditados: 3, palavras: 120, poupadoS: 120 });
    expect(numerosDeHoje({ ...base, dia: 101 } as never)).toBeNull();
    expect(numerosDeHoje({ ...base, dias: [{ dia: 100, ditados: 1, palavras: 10, segundos_falados: 60 }] } as never)!.poupadoS).toBe(0);
  });
  it("on a first day the time saved today is the all-time figure, the wait included; on a later day its share of it", () => {
    // The program's all-time figure: words / 40 × 60 − (ms_ciclo / 1000 + segundos_falados) = 30.8.
    const primeiro = { ditados: 3, palavras: 40, ms_ciclo: 1200, segundos_falados: 28, segundos_economizados: 40 / 40 * 60 - (1200 / 1000 + 28), dia: 100, ppm_teclado: 40, dias: [{ dia: 100, ditados: 3, palavras: 40, segundos_falados: 28 }] };
    const hoje = numerosDeHoje(primeiro as never)!;
    expect(hoje.poupadoS).toBe(primeiro.segundos_economizados);
    expect(duracao(hoje.poupadoS)).toBe(duracao(primeiro.segundos_economizados));
    const depois = { ...primeiro, ditados: 6, ms_ciclo: 2400, dias: [{ dia: 99, ditados: 3, palavras: 40, segundos_falados: 28 }, { dia: 100, ditados: 3, palavras: 40, segundos_falados: 28 }] };
    expect(numerosDeHoje(depois as never)!.poupadoS).toBeCloseTo(30.8, 9);
  });
});

describe("Rascunho tab", () => {
  const nota = (id: string, titulo: string, corpo: string, fixada = false, atualizada_em = "2025-01-01T00:00:00Z") =>
    ({ id, titulo, corpo, fixada, criada_em: atualizada_em, atualizada_em });
  it("searches titles and plain texts, pinned first", () => {
    const notas = [nota("a", "Mercado", "<p>pão</p>"), nota("b", "", "<p>Reunião de <b>sexta</b></p>", true), nota("c", "Outra", "<p>nada</p>", false, "2025-02-01T00:00:00Z")];
    expect(notasDaBusca(notas, "").map((n) => n.id)).toEqual(["b", "c", "a"]);
    expect(notasDaBusca(notas, "SEXTA").map((n) => n.id)).toEqual(["b"]);
    expect(notasDaBusca(notas, "mercado").map((n) => n.id)).toEqual(["a"]);
  });
  it("a body changed in a later list is searched as it reads now, and an empty untitled note by its title", () => {
    const antes = [nota("a", "", "<p>pão de queijo</p>"), nota("b", "", "")];
    expect(filtrarNotas(antes, "queijo").map((n) => n.id)).toEqual(["a"]);
    // The program's next list: the same note, its body changed.
    const depois = [nota("a", "", "<p>bolo de fubá</p>"), nota("b", "", "")];
    expect(filtrarNotas(depois, "queijo")).toEqual([]);
    expect(filtrarNotas(depois, "FUBÁ").map((n) => n.id)).toEqual(["a"]);
    expect(filtrarNotas(depois, "sem título").map((n) => n.id)).toEqual(["b"]);
  });
  it.each([
    [nota("a", "  Mercado ", "<p>pão</p>"), { titulo: "Mercado", previa: "pão" }],
    [nota("b", "", `<h2>Abertura</h2><p>${"x".repeat(70)}</p>`), { titulo: `Abertura ${"x".repeat(51)}`, previa: `Abertura ${"x".repeat(51)}` }],
    [nota("c", "", "<p><br></p>"), { titulo: "Nota sem título", previa: "Vazia" }],
    [nota("d", "", `<p>${"🎤".repeat(61)}</p>`), { titulo: "🎤".repeat(60), previa: "🎤".repeat(60) }],
  ])("a row's title and preview: %j", (n, linha) => expect(linhaDaNota(n)).toEqual(linha));
  it("a rewrite's answer becomes escaped paragraphs, blank lines kept", () => {
    expect(htmlDaReescrita("Um <b>&\n\nDois")).toBe("<p>Um &lt;b&gt;&amp;</p><p><br></p><p>Dois</p>");
  });
  it("counts words across blocks", () => {
    expect(contarPalavras(textoPlano("<h2>Abertura</h2><p>Abrir com a pergunta.</p><ul><li>um</li><li>dois</li></ul>"))).toBe(7);
    expect(contarPalavras(textoPlano(""))).toBe(0);
  });
});

describe("Perfil tab", () => {
  it.each([
    [1200, 800, { x: 200, y: 0, lado: 800 }],
    [800, 1200, { x: 0, y: 200, lado: 800 }],
    [256, 256, { x: 0, y: 0, lado: 256 }],
  ])("the centred square of %i × %i", (w, h, r) => expect(recorteQuadrado(w, h)).toEqual(r));
  it.each([
    ["Ana Souza", "", "AS"], ["", "ana.souza@x.com", "AS"], ["  ", "  ", "?"], ["ana", "", "A"], ["élio  ramos", "", "ÉR"],
  ])("initials of %j / %j: %s", (nome, email, i) => expect(iniciais(nome, email)).toBe(i));
});
