import { beforeEach, describe, expect, it, vi } from "vitest";
import { CONFIG_PADRAO } from "../config_padrao";
import { criarPonte, type JanelaDaPonte } from "../ponte";
import type { Config } from "../comandos.gerado";
import { instalarPonteFalsa, type PonteFalsa } from "../teste/ponte_falsa";
import { criarControleDoPainel, type ControleDoPainel } from "./controle";
import { TRACOS_DA_ONDA } from "./estado";

let janela: JanelaDaPonte;
let falsa: PonteFalsa;
let guardada: Config;
let painel: ControleDoPainel;

const conta = { entrou: true, email: "a@b.com", cota: null, confirmar: false };

beforeEach(async () => {
  janela = {};
  guardada = { ...CONFIG_PADRAO, onboarding_visto: true, instalacao: "id" };
  falsa = instalarPonteFalsa(janela, {
    front_montou: null, perfil_foto: null, listar_microfones: [], listar_ancoras: [], ler_dicionario: {} as never, ler_pacotes: [],
    ler_estilos: [], apps_dos_modos: {}, ler_atalhos: [], listar_notas: [], conta_estado: conta, ler_historico: [],
    ler_estatisticas: {} as never, lugares_vistos: [], bandeja_presente: false,
    ler_config: () => structuredClone(guardada),
    salvar_config: ({ nova }) => {
      guardada = structuredClone(nova);
      return null;
    },
  });
  painel = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false, definirIntervalo: () => 0 });
  await painel.iniciar();
  await vi.waitFor(() => expect(painel.loja.ler().config).not.toBeNull());
});

const salvas = () => falsa.chamadasDe("salvar_config").map((a) => a.nova);

describe("start", () => {
  it("asks in the given order, then listens", async () => {
    const nomes = falsa.chamadas.map((c) => c.nome);
    expect(nomes.slice(0, 5)).toEqual(["front_montou", "plugin:app|versao", "perfil_foto", "listar_microfones", "ler_config"]);
    expect(nomes).toEqual(expect.arrayContaining(["listar_ancoras", "ler_dicionario", "ler_pacotes", "ler_estilos", "apps_dos_modos",
      "ler_atalhos", "plugin:inicio_automatico|ligado", "conta_estado", "ler_historico", "ler_estatisticas"]));
    // The shell's own facilities are not answered here: version unknown, start with the system off.
    expect([painel.loja.ler().versao, painel.loja.ler().inicioAutomatico]).toEqual([null, false]);
  });
});

describe("settings saves", () => {
  it("lay the change on the stored settings read again, so a value changed natively survives", async () => {
    guardada = { ...guardada, modo: "whatsapp", sugeriu_automatico: true };
    expect(await painel.salvarAgora({ tema: "claro" })).toBe(true);
    expect(salvas().at(-1)).toMatchObject({ modo: "whatsapp", sugeriu_automatico: true, tema: "claro" });
    expect(painel.loja.ler().config).toMatchObject({ modo: "whatsapp", tema: "claro" });
  });

  it("run one after another, each on the one before", async () => {
    await Promise.all([painel.salvarAgora({ tema: "claro" }), painel.salvarAgora({ som_ligado: false })]);
    expect(salvas().map((c) => [c.tema, c.som_ligado])).toEqual([["claro", true], ["claro", false]]);
  });

  it("a rejection is shown and the stored settings come back", async () => {
    falsa.recusar("salvar_config", "não consegui gravar: disco cheio");
    const salvando = painel.salvarAgora({ tema: "claro" });
    expect(painel.loja.ler().config!.tema).toBe("claro");
    expect(await salvando).toBe(false);
    expect(painel.loja.ler().config!.tema).toBe("escuro");
    expect(painel.loja.ler().erroDeAjustes).toBe("não consegui gravar: disco cheio");
  });

  it("do nothing before the settings arrived", async () => {
    const outro = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false });
    expect(await outro.salvarAgora({ tema: "claro" })).toBe(false);
  });

  it("changes kept for Salvar stay over a re-read and go with Salvar", async () => {
    painel.editarConfig("limpeza_ligada", false);
    guardada = { ...guardada, modo: "email" };
    falsa.emitir("vozelo:modo-trocado", "E-mail");
    await vi.waitFor(() => expect(painel.loja.ler().config!.modo).toBe("email"));
    expect(painel.loja.ler().config!.limpeza_ligada).toBe(false);
    expect(guardada.limpeza_ligada).toBe(true);
    expect(await painel.salvarAjustes()).toBe(true);
    expect(guardada).toMatchObject({ modo: "email", limpeza_ligada: false });
  });

  it("a change kept for Salvar goes with the next save of any kind, and only once", async () => {
    painel.editarConfig("atalho", "Ctrl+Alt");
    await painel.salvarAgora({ som_ligado: false });
    expect(guardada).toMatchObject({ atalho: "Ctrl+Alt", som_ligado: false });
    guardada = { ...guardada, atalho: "F8" };
    await painel.salvarAgora({ tema: "claro" });
    expect(guardada.atalho).toBe("F8");
  });

  it("re-read on the suggestion of automatic mode", async () => {
    guardada = { ...guardada, sugeriu_automatico: true };
    falsa.emitir("sugere-automatico", null);
    await vi.waitFor(() => expect(painel.loja.ler().config!.sugeriu_automatico).toBe(true));
    expect(painel.loja.ler().sugestaoAutomatica).toBe(true);
  });
});

describe("events", () => {
  it("a finished dictation advances the counter with the last fora_do_app and reloads the history", async () => {
    const antes = falsa.chamadasDe("ler_historico").length;
    falsa.emitir("vozelo:estado", { estado: "ocioso", texto: null, erro: null, ms: null, travado: false });
    expect(painel.loja.ler().ditadoConcluido.n).toBe(0);
    falsa.emitir("vozelo:ditado", { fora_do_app: true, palavras: 3, colado: true });
    falsa.emitir("vozelo:estado", { estado: "ocioso", texto: "oi tudo bem", erro: null, ms: 1234, travado: false });
    expect(painel.loja.ler().ditadoConcluido).toEqual({ n: 1, texto: "oi tudo bem", fora: true, colado: true });
    expect([painel.loja.ler().ultimoTexto, painel.loja.ler().ultimoMs]).toEqual(["oi tudo bem", 1234]);
    await vi.waitFor(() => expect(falsa.chamadasDe("ler_historico").length).toBe(antes + 1));
    // One that nothing in focus could take says so.
    falsa.emitir("vozelo:ditado", { fora_do_app: true, palavras: 3, colado: false });
    falsa.emitir("vozelo:estado", { estado: "ocioso", texto: "oi tudo bem", erro: null, ms: 10, travado: false });
    expect(painel.loja.ler().ditadoConcluido).toEqual({ n: 2, texto: "oi tudo bem", fora: true, colado: false });
  });

  it("keeps the wave at its length, the pressed keys, the quota and the administrator flag", () => {
    for (const n of [0.5, 2, -1]) falsa.emitir("vozelo:nivel", n);
    const ondas = painel.loja.ler().ondas;
    expect([ondas.length, ...ondas.slice(-3)]).toEqual([TRACOS_DA_ONDA, 0.5, 1, 0]);
    falsa.emitir("vozelo:tecla", { nome: "Ctrl", baixa: true });
    falsa.emitir("vozelo:tecla", { nome: "Ctrl", baixa: true });
    falsa.emitir("vozelo:tecla", { nome: "Alt", baixa: true });
    falsa.emitir("vozelo:tecla", { nome: "Ctrl", baixa: false });
    expect(painel.loja.ler().teclas).toEqual(["Alt"]);
    falsa.emitir("vozelo:cota", { usadas: 10, proximo_bloqueado: false, admin: true });
    expect([painel.loja.ler().conta!.cota!.usadas, painel.loja.ler().administrador]).toEqual([10, true]);
  });

  it("the administrator flag: a quota without it keeps what is known, only false or another account takes it away", () => {
    const passos: [Record<string, unknown>, boolean][] = [
      [{ usadas: 1, proximo_bloqueado: false, admin: true }, true],
      [{ usadas: 2, proximo_bloqueado: false }, true],
      [{ usadas: 3, proximo_bloqueado: false, admin: false }, false],
      [{ usadas: 4, proximo_bloqueado: false }, false],
      [{ usadas: 5, proximo_bloqueado: false, admin: true }, true],
    ];
    for (const [cota, admin] of passos) {
      falsa.emitir("vozelo:cota", cota as never);
      expect([painel.loja.ler().conta!.cota!.usadas, painel.loja.ler().administrador]).toEqual([cota.usadas, admin]);
    }
    painel.definirConta({ ...conta, cota: null });
    expect(painel.loja.ler().administrador).toBe(true);
    painel.definirConta({ ...conta, email: "outra@b.com", cota: null });
    expect(painel.loja.ler().administrador).toBe(false);
    painel.definirConta({ ...conta, cota: { usadas: 1, proximo_bloqueado: false, admin: true } as never });
    painel.definirConta({ entrou: false, email: "", cota: null, confirmar: false });
    expect(painel.loja.ler().administrador).toBe(false);
  });

  it("the tray host: asked at start, then followed as it comes and goes", async () => {
    await vi.waitFor(() => expect(painel.loja.ler().bandeja).toBe(false));
    falsa.emitir("vozelo:bandeja", true);
    expect(painel.loja.ler().bandeja).toBe(true);
    falsa.emitir("vozelo:bandeja", false);
    expect(painel.loja.ler().bandeja).toBe(false);
  });

  it("notes: not asked at start; read once, when a part of the panel first shows them", async () => {
    const nota = { id: "a", titulo: "", corpo: "<p>ação</p>", fixada: false, criada_em: "", atualizada_em: "" };
    falsa.responder("listar_notas", [nota]);
    await vi.waitFor(() => expect(falsa.chamadasDe("ler_estatisticas")).toHaveLength(1));
    expect([falsa.chamadasDe("listar_notas"), painel.loja.ler().notasLidas]).toEqual([[], false]);
    await Promise.all([painel.lerNotas(), painel.lerNotas()]);
    await painel.lerNotas();
    expect([falsa.chamadasDe("listar_notas").length, painel.loja.ler().notas, painel.loja.ler().notasLidas]).toEqual([1, [nota], true]);
  });

  it("notes: a reading that fails shows the empty list", async () => {
    falsa.recusar("listar_notas", "falhou");
    await painel.lerNotas();
    expect([painel.loja.ler().notas, painel.loja.ler().notasLidas]).toEqual([[], true]);
  });

  it("notes: the page's own save echoed back is dropped, another list replaces", () => {
    const nota = { id: "a", titulo: "", corpo: "", fixada: false, criada_em: "", atualizada_em: "" };
    falsa.responder("salvar_notas", null);
    painel.salvarNotas([nota]);
    const lista = painel.loja.ler().notas;
    falsa.emitir("vozelo:notas", [nota]);
    expect(painel.loja.ler().notas).toBe(lista);
    falsa.emitir("vozelo:notas", [{ ...nota, titulo: "outra" }]);
    expect(painel.loja.ler().notas[0]!.titulo).toBe("outra");
  });
});

describe("notes from the other page", () => {
  const nota = (corpo: string) => ({ id: "a", titulo: "", corpo, fixada: false, criada_em: "", atualizada_em: "" });
  it("each save carries the list it changed; a list the tab's guard answered for is dropped, the joined one taken", async () => {
    falsa.responder("salvar_notas", null);
    falsa.emitir("vozelo:notas", [nota("<p>x</p>")]);
    await painel.salvarNotas([nota("<p>x da aba</p>")]);
    const vistas: unknown[] = [];
    painel.guardarNotas((lista) => {
      vistas.push(lista);
      return true;
    });
    falsa.emitir("vozelo:notas", [nota("<p>x do bloco</p>")]);
    expect(painel.loja.ler().notas).toEqual([nota("<p>x da aba</p>")]);
    painel.guardarNotas(null);
    falsa.emitir("vozelo:notas", [nota("<p>x da aba do bloco</p>")]);
    expect(painel.loja.ler().notas).toEqual([nota("<p>x da aba do bloco</p>")]);
    expect([vistas, falsa.chamadasDe("salvar_notas").map((a) => a.base)]).toEqual([[[nota("<p>x do bloco</p>")]], [[nota("<p>x</p>")]]]);
  });
});

describe("a long-time user's notes", () => {
  it("a save of 10,000 notes sends the list once and passes the bridge's 16 MiB bound", async () => {
    const corpo = `<p>${"reunião às três com o cliente de São Paulo, orçamento revisado. ".repeat(18)}</p>`;
    const lista = Array.from({ length: 10_000 }, (_, k) => ({
      id: `nota-${k}`, titulo: `Nota ${k}`, corpo, fixada: false, criada_em: "2026-12-17T06:00:00.000Z", atualizada_em: "2026-12-17T07:30:00.000Z",
    }));
    falsa.responder("listar_notas", lista);
    falsa.responder("salvar_notas", null);
    await painel.lerNotas();
    const mudada = [{ ...lista[0]!, corpo: "<p>nova</p>" }, ...lista.slice(1)];
    expect(JSON.stringify(lista).length).toBeGreaterThan(8 * 1024 * 1024);
    expect(await painel.salvarNotas(mudada)).toBe(true);
    const [args] = falsa.chamadasDe("salvar_notas");
    expect([args!.base, args!.novas]).toEqual([[lista[0]], []]);
  });
});

describe("usage ping", () => {
  it("signed out: saves an installation id first, then sends app_abriu once", async () => {
    guardada = { ...guardada, instalacao: "" };
    falsa.responder("conta_estado", { ...conta, entrou: false }).responder("medir", null);
    const outro = criarControleDoPainel({ ponte: criarPonte(janela, false), desenvolvimento: false, definirIntervalo: () => 0 });
    await outro.iniciar();
    await vi.waitFor(() => expect(falsa.chamadasDe("medir")).toHaveLength(1));
    const { tipo, instalacao } = falsa.chamadasDe("medir")[0]!;
    expect(tipo).toBe("app_abriu");
    expect(guardada.instalacao).toBe(instalacao);
    outro.loja.definir({ minuto: 1 });
    await new Promise((r) => setTimeout(r, 0));
    expect(falsa.chamadasDe("medir")).toHaveLength(1);
  });
});
