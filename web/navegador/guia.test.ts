// The guidance in the panel, in Chromium with the fake bridge and a scripted shell (the updater, the
// version, the restart answered by name): a release note in "new" mode stored as seen when closed, the full
// list from the side bar, and an update retried once and failing again. The page's clock is Playwright's,
// so the update check's delay passes without waiting. Screenshots go to build/artefatos/guia/.
import { existsSync, mkdirSync } from "node:fs";
import type { Server } from "node:http";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ChamadaFeita, RespostasFalsas } from "../src/teste/ponte_falsa";
import { abrirNavegador, artefatos as raizDosArtefatos, dist, ponteFalsaEmbrulhada, servir } from "./comum";

const artefatos = join(raizDosArtefatos, "guia");
let servidor: Server;
let endereco: string;
let browser: Browser;
let injetar: string;

beforeAll(async () => {
  expect(existsSync(join(dist, "index.html")), "web/dist não existe: rode npm run build").toBe(true);
  mkdirSync(artefatos, { recursive: true });
  ({ servidor, endereco } = await servir());
  injetar = await ponteFalsaEmbrulhada();
  browser = await abrirNavegador();
});

afterAll(async () => {
  await browser?.close();
  await new Promise((fim) => servidor?.close(fim));
});

const config = (mudancas: Record<string, unknown> = {}) => ({
  modelo_stt: "m", modelo_limpeza: "l", atalho: "Win+Alt", modo: "prompt", modo_automatico: false, sugeriu_automatico: false,
  abas_vistas: ["ditado", "rascunho", "dicionario", "estilos", "atalhos", "insights", "perfil"], convite_feedback_visto: true,
  convite_instagram_visto: true, atalho_modo: "", tema: "escuro", vocabulario: "", limpeza_ligada: true, som_ligado: true,
  pausar_musica: true, microfone: "", onboarding_visto: true, nota_vista: "0.2.0", instalacao: "id-1", barra_ligada: true,
  barra_sempre: true, barra_ancora: "rodape", barra_x: 0, barra_y: 0,
  ...mudancas,
});
const dentro = { entrou: true, email: "ana@exemplo.com.br", confirmar: false, cota: null };
const NOTAS = [
  { versao: "0.2.0", data: "2026-03-03", texto: "O ditado ficou mais rápido em frases longas.\n\nO tema escuro ganhou mais contraste." },
  { versao: "0.1.9", data: "2026-02-10", texto: "Correções na barra flutuante." },
];

const basicas = (mudancas: RespostasFalsas = {}): RespostasFalsas => ({
  front_montou: null, perfil_foto: null, listar_microfones: [], ler_config: config() as never, listar_ancoras: [],
  ler_dicionario: {} as never, ler_pacotes: [], ler_estilos: [], apps_dos_modos: {}, ler_atalhos: [], listar_notas: [],
  conta_estado: dentro as never, ler_historico: [], ler_estatisticas: null as never, salvar_config: null, medir: null,
  anota_no_diario: null, novidades: NOTAS as never,
  ...mudancas,
});

// The shell's own names, answered as envelopes ({ok} or {erro}) before the fake command table sees them.
type Casca = Record<string, { ok: unknown } | { erro: string }>;
const cascaPadrao: Casca = {
  "plugin:app|versao": { ok: "0.2.0" },
  "plugin:inicio_automatico|ligado": { ok: false },
  "plugin:atualizador|verificar": { ok: null },
  "plugin:processo|reiniciar": { ok: null },
};

type Janela = {
  __ponte_falsa: { chamadas: ChamadaFeita[]; recusar(nome: string, texto: string): void; responder(nome: string, resposta: unknown): void };
  __casca: ChamadaFeita[];
};

interface Aberta {
  p: Page;
  erros: string[];
  chamadas(nome: string): Promise<ChamadaFeita[]>;
  fechar(): Promise<void>;
}

async function abrir(respostas: RespostasFalsas, casca: Casca = {}, relogio = false): Promise<Aberta> {
  const contexto = await browser.newContext({ viewport: { width: 1200, height: 800 }, reducedMotion: "reduce" });
  const p = await contexto.newPage();
  const erros: string[] = [];
  p.on("console", (m) => m.type() === "error" && erros.push(m.text()));
  p.on("pageerror", (e) => erros.push(e.message));
  if (relogio) await p.clock.install();
  const roteiro = JSON.stringify({ ...cascaPadrao, ...casca });
  await p.addInitScript({
    content:
      `window.__respostas_falsas = ${JSON.stringify(respostas)};\n${injetar}\n` +
      `(() => { const roteiro = ${roteiro}; const h = window.webkit.messageHandlers.vozelo; const original = h.postMessage.bind(h);
        window.__casca = [];
        h.postMessage = (m) => { const pedido = JSON.parse(m);
          if (!pedido.cmd.startsWith("plugin:")) return original(m);
          window.__casca.push({ nome: pedido.cmd, args: pedido.args ?? {} });
          return Promise.resolve(JSON.stringify(roteiro[pedido.cmd] ?? { erro: "Command " + pedido.cmd + " not found" })); }; })();`,
  });
  await p.goto(`${endereco}/index.html`);
  return {
    p,
    erros,
    chamadas: (nome) =>
      p.evaluate((n) => {
        const j = window as unknown as Janela;
        return [...j.__ponte_falsa.chamadas, ...j.__casca].filter((c) => c.nome === n);
      }, nome),
    fechar: () => contexto.close(),
  };
}

async function noPainel(a: Aberta) {
  await a.p.waitForSelector(".painel");
  await a.p.keyboard.press("Shift");
  await a.p.waitForSelector(".abertura", { state: "detached" });
}

describe("release notes", () => {
  it("the running version's note opens once and closing it stores it as seen", async () => {
    const a = await abrir(basicas({ ler_config: config({ nota_vista: "0.1.9" }) as never }));
    await noPainel(a);
    await a.p.waitForSelector(".dialogo-das-novidades");
    expect(await a.p.locator(".dialogo-das-novidades h2").textContent()).toBe("O que mudou na 0.2.0");
    await a.p.screenshot({ path: join(artefatos, "novidades-nova.png") });
    await a.p.getByRole("button", { name: "Entendi" }).click();
    await a.p.waitForSelector(".dialogo-das-novidades", { state: "detached" });
    await a.p.waitForFunction(() =>
      (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "salvar_config"),
    );
    const salvas = (await a.chamadas("salvar_config")).map((c) => (c.args.nova as { nota_vista: string }).nota_vista);
    expect(salvas).toEqual(["0.2.0"]);
    expect(await a.chamadas("novidades")).toHaveLength(1);
    expect(a.erros).toEqual([]);
    await a.fechar();
  });

  it("the side bar's version button shows every entry, marking the running one", async () => {
    const a = await abrir(basicas());
    await noPainel(a);
    expect(await a.chamadas("novidades")).toEqual([]);
    await a.p.getByRole("button", { name: "Versão 0.2.0" }).click();
    await a.p.waitForSelector(".entrada-das-novidades");
    expect(await a.p.locator(".cabeca-da-entrada").allTextContents()).toEqual(["0.2.03 de marçoa sua", "0.1.910 de fevereiro"]);
    await a.p.screenshot({ path: join(artefatos, "novidades-todas.png") });
    await a.p.getByRole("button", { name: "Fechar", exact: true }).first().click();
    await a.p.waitForSelector(".dialogo-das-novidades", { state: "detached" });
    expect(await a.chamadas("salvar_config")).toEqual([]);
    expect(a.erros).toEqual([]);
    await a.fechar();
  });
  it("a full list that failed to load is asked for again when the version button is pressed again", async () => {
    const a = await abrir(basicas());
    await noPainel(a);
    await a.p.evaluate(() => (window as unknown as Janela).__ponte_falsa.recusar("novidades", "sem rede"));
    const versao = a.p.getByRole("button", { name: "Versão 0.2.0" });
    await versao.click();
    await a.p.getByText("Não consegui buscar a lista agora. Tenta de novo daqui a pouco.").waitFor();
    await a.p.screenshot({ path: join(artefatos, "novidades-falhou.png") });
    await a.p.getByRole("button", { name: "Fechar", exact: true }).first().click();
    await a.p.waitForSelector(".dialogo-das-novidades", { state: "detached" });
    await a.p.evaluate((notas) => (window as unknown as Janela).__ponte_falsa.responder("novidades", notas), NOTAS);
    await versao.click();
    await a.p.waitForSelector(".entrada-das-novidades");
    expect(await a.p.locator(".cabeca-da-entrada").count()).toBe(2);
    await a.p.screenshot({ path: join(artefatos, "novidades-de-novo.png") });
    expect(await a.chamadas("novidades")).toHaveLength(2);
    expect(a.erros).toEqual([]);
    await a.fechar();
  });
});

describe("guided tour", () => {
  it("starts once on a tab not yet seen, moves with the arrows, and Escape marks the tab seen", async () => {
    const a = await abrir(basicas({ ler_config: config({ abas_vistas: ["rascunho"] }) as never }));
    await noPainel(a);
    await a.p.waitForSelector(".balao-do-tour");
    expect(await a.p.locator(".balao-do-tour h3").textContent()).toBe("A tela que você mais vai ver");
    // Centred in the window, as its first step has no mark to point at.
    const caixa = (await a.p.locator(".balao-do-tour").boundingBox())!;
    expect(caixa.width).toBe(360);
    expect(Math.abs(caixa.x + caixa.width / 2 - 600)).toBeLessThanOrEqual(1);
    await a.p.screenshot({ path: join(artefatos, "tour-centro.png") });
    await a.p.keyboard.press("ArrowRight");
    await a.p.waitForFunction(() => document.querySelector(".balao-do-tour h3")?.textContent === "Dois jeitos de ditar");
    expect(await a.p.locator(".contador-do-tour").textContent()).toBe("2 de 7");
    await a.p.keyboard.press("Escape");
    await a.p.waitForSelector(".balao-do-tour", { state: "detached" });
    await a.p.waitForFunction(() =>
      (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "salvar_config"),
    );
    const salvas = (await a.chamadas("salvar_config")).map((c) => (c.args.nova as { abas_vistas: string[] }).abas_vistas);
    expect(salvas).toEqual([["rascunho", "ditado"]]);
    expect(a.erros).toEqual([]);
    await a.fechar();
  });
});

// ---- Dialogs over the panel keep the keyboard: Tab goes round their own controls, Escape closes them.

describe("guided tour's keys", () => {
  it("the balloon keeps the keyboard: Enter moves on, Tab stays in the balloon, Escape ends the tour", async () => {
    const a = await abrir(basicas({ ler_config: config({ abas_vistas: ["rascunho"] }) as never }));
    await noPainel(a);
    await a.p.waitForSelector(".balao-do-tour");
    const titulo = (t: string) => a.p.waitForFunction((t) => document.querySelector(".balao-do-tour h3")?.textContent === t, t);
    await a.p.keyboard.press("Enter");
    await titulo("Dois jeitos de ditar");
    await a.p.keyboard.press("Enter");
    await titulo("A música para sozinha");
    expect(await tabulando(a, ".balao-do-tour")).toEqual([]);
    expect(await tabulando(a, ".balao-do-tour", "Shift+Tab")).toEqual([]);
    // Enter on a button of the balloon presses that button: "Voltar" goes back one step, no more.
    await a.p.locator(".balao-do-tour button", { hasText: "Voltar" }).focus();
    await a.p.keyboard.press("Enter");
    await titulo("Dois jeitos de ditar");
    await a.p.waitForTimeout(100);
    expect(await a.p.locator(".contador-do-tour").textContent()).toBe("2 de 7");
    await a.p.screenshot({ path: join(artefatos, "tour-teclado.png") });
    await a.p.keyboard.press("Escape");
    await a.p.waitForSelector(".balao-do-tour", { state: "detached" });
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "salvar_config"));
    expect((await a.chamadas("salvar_config")).map((c) => (c.args.nova as { abas_vistas: string[] }).abas_vistas)).toEqual([["rascunho", "ditado"]]);
    // Replayed from the header's "?", the tour gives the focus back to it when it ends.
    const ajuda = a.p.locator(".botao-do-tour");
    await ajuda.focus();
    await a.p.keyboard.press("Enter");
    await a.p.waitForSelector(".balao-do-tour");
    expect(await a.p.evaluate(() => document.activeElement?.classList.contains("balao-do-tour"))).toBe(true);
    await a.p.keyboard.press("Escape");
    await a.p.waitForSelector(".balao-do-tour", { state: "detached" });
    expect(await ajuda.evaluate((b) => b === document.activeElement)).toBe(true);
    expect(a.erros).toEqual([]);
    await a.fechar();
  });
});

// Presses Tab (or Shift+Tab) more times than the dialog has controls; says where the focus went each time.
async function tabulando(a: Aberta, dialogo: string, tecla = "Tab") {
  const n = await a.p.locator(dialogo).evaluate((d) => d.querySelectorAll("button, input, select, textarea, a[href]").length);
  const fora: string[] = [];
  for (let i = 0; i < n + 3; i++) {
    await a.p.keyboard.press(tecla);
    const onde = await a.p.evaluate((d) => {
      const f = document.activeElement;
      return f?.closest(d) ? null : `${f?.tagName}.${f?.className} "${f?.textContent?.slice(0, 20)}"`;
    }, dialogo);
    if (onde) fora.push(onde);
  }
  return fora;
}

describe("dialogs over the panel", () => {
  it("the settings opened during a tour keep the keyboard and the clicks; the tour waits and comes back unread", async () => {
    const a = await abrir(basicas({ ler_config: config({ abas_vistas: ["rascunho"] }) as never }));
    await noPainel(a);
    await a.p.waitForSelector(".balao-do-tour");
    await a.p.keyboard.press("ArrowRight");
    await a.p.waitForFunction(() => document.querySelector(".balao-do-tour h3")?.textContent === "Dois jeitos de ditar");
    // Outside the highlighted stage the side bar still takes a click.
    await a.p.locator(".botao-ajustes").click();
    await a.p.waitForSelector(".modal-de-ajustes");
    expect(await a.p.locator(".balao-do-tour").count()).toBe(0);
    expect(await tabulando(a, ".modal-de-ajustes")).toEqual([]);
    expect(await tabulando(a, ".modal-de-ajustes", "Shift+Tab")).toEqual([]);
    // The close button by Tab + Enter is the settings', not the tour's.
    await a.p.locator(".modal-de-ajustes .fechar").focus();
    await a.p.keyboard.press("Enter");
    await a.p.waitForSelector(".modal-de-ajustes", { state: "detached" });
    await a.p.waitForFunction(() => document.querySelector(".balao-do-tour h3")?.textContent === "Dois jeitos de ditar");
    // Escape, with the settings open again, closes them alone.
    await a.p.locator(".botao-ajustes").click();
    await a.p.waitForSelector(".modal-de-ajustes");
    await a.p.keyboard.press("Escape");
    await a.p.waitForSelector(".modal-de-ajustes", { state: "detached" });
    expect(await a.p.locator(".balao-do-tour h3").textContent()).toBe("Dois jeitos de ditar");
    expect(await a.chamadas("salvar_config")).toEqual([]);
    expect(a.erros).toEqual([]);
    await a.fechar();
  });

  it("Escape closes the release notes (stored as seen) and the share dialog, and Tab stays inside each", async () => {
    const a = await abrir(
      basicas({
        ler_config: config({ nota_vista: "0.1.9" }) as never,
        ler_estatisticas: ESTATISTICAS(20) as never,
        salvar_imagem_em: null,
        copiar_imagem: null,
        abrir_url: null,
      }),
    );
    await noPainel(a);
    await a.p.waitForSelector(".dialogo-das-novidades");
    expect(await tabulando(a, ".dialogo-das-novidades")).toEqual([]);
    await a.p.keyboard.press("Escape");
    await a.p.waitForSelector(".dialogo-das-novidades", { state: "detached" });
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "salvar_config"));
    expect((await a.chamadas("salvar_config")).map((c) => (c.args.nova as { nota_vista: string }).nota_vista)).toEqual(["0.2.0"]);

    await a.p.locator(".item-da-aba", { hasText: "Insights" }).click();
    const compartilhar = a.p.getByRole("button", { name: "Compartilhar" });
    await compartilhar.click();
    await a.p.waitForSelector(".compartilhar");
    expect(await tabulando(a, ".compartilhar")).toEqual([]);
    await a.p.keyboard.press("Escape");
    await a.p.waitForSelector(".compartilhar", { state: "detached" });
    // The focus is back where the dialog was opened from.
    expect(await compartilhar.evaluate((b) => b === document.activeElement)).toBe(true);
    expect(a.erros).toEqual([]);
    await a.fechar();
  });
});

describe("update chip", () => {
  it("an update retried once and failing again shows that it could not update", async () => {
    const a = await abrir(
      basicas(),
      {
        "plugin:atualizador|verificar": { ok: { versao: "0.3.0", notas: "Mais rápido", pelo_sistema: false } },
        "plugin:atualizador|baixar_e_instalar": { erro: "o pacote baixado não confere" },
      },
      true,
    );
    await noPainel(a);
    expect(await a.p.locator(".chip-da-atualizacao").count()).toBe(0);
    await a.p.clock.runFor(9000);
    await a.p.waitForSelector(".chip-da-atualizacao.fase-falhou");
    expect(await a.p.locator(".chip-rotulo").textContent()).toBe("Não consegui atualizar");
    expect(await a.p.locator(".chip-botao").textContent()).toBe("Tentar de novo");
    expect((await a.chamadas("plugin:atualizador|baixar_e_instalar")).map((c) => c.args)).toEqual([
      { versao: "0.3.0" },
      { versao: "0.3.0" },
    ]);
    expect(await a.chamadas("anota_no_diario")).toHaveLength(2);
    expect(await a.chamadas("plugin:processo|reiniciar")).toEqual([]);
    await a.p.screenshot({ path: join(artefatos, "atualizacao-falhou.png") });
    expect(a.erros).toEqual([]);
    await a.fechar();
  });
});

// ---- The onboarding and the banners. The page's clock is Playwright's throughout.

const emitir = (a: Aberta, evento: string, dados: unknown) =>
  a.p.evaluate(([e, d]) => (window as unknown as { __ponte_falsa: { emitir(e: string, d: unknown): void } }).__ponte_falsa.emitir(e as string, d), [evento, dados] as const);
const ditado = async (a: Aberta, texto: string, o: { fora?: boolean; travado?: boolean } = {}) => {
  if (o.fora !== undefined) await emitir(a, "vozelo:ditado", { fora_do_app: o.fora });
  await emitir(a, "vozelo:estado", { estado: "gravando", texto: null, erro: null, ms: null, travado: o.travado === true });
  await emitir(a, "vozelo:estado", { estado: "ocioso", texto, erro: null, ms: 900, travado: false });
};
const passo = (a: Aberta, p: string) => a.p.waitForSelector(`.onboarding.passo-${p}`);
const titulo = (a: Aberta) => a.p.locator(".cartao-do-onboarding h2").textContent();

// One screenshot per theme; the theme is the document's attribute, as the settings' `tema` sets it.
async function fotos(a: Aberta, nome: string) {
  for (const tema of ["escuro", "claro"]) {
    await a.p.evaluate((t) => {
      if (t === "claro") document.documentElement.setAttribute("data-tema", "claro");
      else document.documentElement.removeAttribute("data-tema");
    }, tema);
    await a.p.screenshot({ path: join(artefatos, `${nome}-${tema}.png`) });
  }
  await a.p.evaluate(() => document.documentElement.removeAttribute("data-tema"));
}

const paraOnboarding = (mudancas: RespostasFalsas = {}) =>
  basicas({
    ler_config: config({ onboarding_visto: false, nota_vista: "", abas_vistas: [], atalho: "Ctrl+Win" }) as never,
    listar_microfones: ["Microfone USB"],
    mic_teste: null, tocar_som: null, onboarding_libera_fora: null, origem_declarar: null,
    ...mudancas,
  });

// From "mic" to "pronto" by each step's way past it.
async function pularAtePronto(a: Aberta) {
  for (const [botao, proximo] of [
    ["Não tenho microfone agora", "atalho"],
    ["Pular", "treino"],
    ["Pular", "travar"],
    ["Pular", "fora"],
    ["Depois", "recursos"],
    ["Continuar", "pronto"],
  ] as const) {
    await a.p.getByRole("button", { name: botao, exact: true }).click();
    await passo(a, proximo);
  }
}

describe("onboarding", () => {
  it("goes through every step with the live dictation and finishes storing what was seen", async () => {
    const a = await abrir(paraOnboarding(), {}, true);
    await passo(a, "abertura");
    expect(await a.p.locator(".cartao-do-onboarding h1").textContent()).toBe("Você fala. O texto aparece.");
    await fotos(a, "onboarding-abertura");
    await a.p.keyboard.press("Enter");

    // "mic": Enter waits for four level updates in a row above 0.3.
    await passo(a, "mic");
    for (const n of [0.5, 0.6, 0.7, 0.1, 0.5, 0.5, 0.5]) await emitir(a, "vozelo:nivel", n);
    await a.p.keyboard.press("Enter");
    expect(await titulo(a)).toBe("Fala qualquer coisa.");
    await passo(a, "mic");
    expect(await a.p.locator(".acoes-do-onboarding .certo").count()).toBe(0);
    await emitir(a, "vozelo:nivel", 0.8);
    await a.p.waitForSelector(".acoes-do-onboarding .certo");
    expect(await titulo(a)).toBe("Continua falando.");
    await emitir(a, "vozelo:teste_texto", "oi tudo bem por aí");
    await a.p.clock.runFor(300);
    await a.p.waitForFunction(() => document.querySelector(".palavras-ouvidas p")?.textContent === "oi tudo bem por aí");
    expect(await titulo(a)).toBe("Te ouvi.");
    await fotos(a, "onboarding-mic");
    await a.p.keyboard.press("Enter");

    // "atalho": a key of the hotkey that never arrives is named, with the system the page runs on.
    await passo(a, "atalho");
    for (const baixa of [true, false, true, false]) await emitir(a, "vozelo:tecla", { nome: "Ctrl", baixa });
    await a.p.waitForSelector(".aviso-de-tecla");
    expect(await a.p.locator(".aviso-de-tecla").textContent()).toBe(
      'O Linux não está entregando a tecla Win. Teclado em "modo jogo" (Logitech G HUB, Razer Synapse, tecla de trava do Win) bloqueia ela. Desliga o modo jogo e tenta de novo, ou troca o atalho em Ajustes depois.',
    );
    await a.p.clock.runFor(12_000);
    await a.p.waitForFunction(() => document.querySelector(".cartao-do-onboarding .nota")?.textContent?.includes("Nada aconteceu?"));
    await fotos(a, "onboarding-atalho");
    await ditado(a, "Oi, tudo bem? Chego aí às oito.");
    await a.p.waitForSelector(".resultado-do-onboarding");
    expect(await titulo(a)).toBe("Isso. Viu como entra?");
    expect(await a.p.locator(".resultado-do-onboarding p").textContent()).toBe("Oi, tudo bem? Chego aí às oito.");
    await fotos(a, "onboarding-atalho-resultado");
    await a.p.getByRole("button", { name: "Continuar" }).click();

    await passo(a, "treino");
    expect(await titulo(a)).toBe("Agora erra de propósito.");
    await ditado(a, "Manda o relatório até sexta.");
    await a.p.waitForSelector(".resultado-do-onboarding");
    expect(await titulo(a)).toBe("Viu? Ele entendeu o 'ah não'.");
    await fotos(a, "onboarding-treino");
    await a.p.keyboard.press("Enter");

    // "travar": a held dictation only shows the notice; a locked one completes.
    await passo(a, "travar");
    await fotos(a, "onboarding-travar");
    await ditado(a, "hoje eu vou no mercado");
    await a.p.waitForSelector(".aviso-segurado");
    await a.p.keyboard.press("Enter");
    await passo(a, "travar");
    expect(await titulo(a)).toBe("Agora sem segurar nada.");
    await fotos(a, "onboarding-travar-segurado");
    await emitir(a, "vozelo:estado", { estado: "gravando", texto: null, erro: null, ms: null, travado: true });
    for (let i = 0; i < 45; i++) await emitir(a, "vozelo:nivel", Math.abs(Math.sin(i / 4)) * 0.8);
    await a.p.waitForSelector(".travado-do-onboarding");
    expect(await titulo(a)).toBe("Travado. Fala à vontade.");
    await fotos(a, "onboarding-travar-travado");
    await emitir(a, "vozelo:estado", { estado: "ocioso", texto: "Hoje eu vou no mercado e depois na academia.", erro: null, ms: 2100, travado: false });
    await a.p.waitForSelector(".resultado-do-onboarding");
    expect(await titulo(a)).toBe("É assim que se fala longo.");
    await fotos(a, "onboarding-travar-resultado");
    expect(await a.chamadas("onboarding_libera_fora")).toEqual([]);
    await a.p.keyboard.press("Enter");

    // "fora": a dictation into the panel itself does not count.
    await passo(a, "fora");
    expect((await a.chamadas("onboarding_libera_fora")).length).toBe(1);
    await ditado(a, "aqui dentro", { fora: false });
    await a.p.clock.runFor(50);
    expect(await titulo(a)).toBe("Abre outro app e dita lá.");
    await fotos(a, "onboarding-fora");
    await ditado(a, "lá fora", { fora: true });
    await a.p.waitForSelector(".confete");
    expect(await a.p.locator(".confete span").count()).toBe(40);
    expect(await titulo(a)).toBe("Pronto. Funciona em qualquer lugar que você digita.");
    await a.p.waitForTimeout(900); // the confetti falls on the real clock, as CSS animations do
    await fotos(a, "onboarding-fora-funcionou");
    await a.p.keyboard.press("Enter");

    await passo(a, "recursos");
    await fotos(a, "onboarding-recursos");
    await a.p.keyboard.press("Enter");

    // "pronto": every origin pressed is sent; the last one is marked.
    await passo(a, "pronto");
    // The focus moves there from an effect, after the step has painted.
    await expect.poll(() => a.p.evaluate(() => document.activeElement?.textContent)).toBe("Fechar e usar");
    await a.p.getByRole("button", { name: "Instagram" }).click();
    await a.p.getByRole("button", { name: "Um amigo" }).click();
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.filter((c) => c.nome === "origem_declarar").length === 2);
    expect((await a.chamadas("origem_declarar")).map((c) => c.args)).toEqual([{ canal: "instagram" }, { canal: "indicacao" }]);
    expect(await a.p.locator(".origem.marcada").allTextContents()).toEqual(["Um amigo"]);
    expect(await a.p.locator(".origem-do-onboarding > p").textContent()).toBe("Valeu. Isso ajuda a saber onde vale a pena aparecer.");
    await fotos(a, "onboarding-pronto");
    expect(await a.p.locator(".pontos-do-onboarding .marcado").count()).toBe(7);
    await a.p.getByRole("button", { name: "Fechar e usar" }).click();

    await a.p.waitForSelector(".painel");
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "salvar_config"));
    const salvas = (await a.chamadas("salvar_config")).map((c) => c.args.nova as { onboarding_visto: boolean; nota_vista: string });
    expect(salvas.map((c) => [c.onboarding_visto, c.nota_vista])).toEqual([[true, "0.2.0"]]);
    // The running version's note counts as seen: no release-note dialog follows a fresh install.
    await a.p.clock.runFor(500);
    expect(await a.p.locator(".dialogo-das-novidades").count()).toBe(0);
    expect((await a.chamadas("mic_teste")).map((c) => c.args.ligar)).toEqual([true, false]);
    expect((await a.chamadas("tocar_som")).map((c) => c.args.nome)).toEqual(["certo", "tecla", "tecla", "certo", "certo", "tecla", "certo", "certo"]);
    expect(a.erros).toEqual([]);
    await a.fechar();
  });

  it('the microphone choice and a real dictation restart the test; "Não tenho microfone agora", "Pular" and "Depois" move on; the dictionary card opens its tab', async () => {
    const a = await abrir(paraOnboarding(), {}, true);
    await passo(a, "abertura");
    await a.p.getByRole("button", { name: "Bora ver" }).click();
    // On "mic", a microphone chosen is stored at once and the test restarts 200 ms later; a real dictation
    // that ends turns the test on again 250 ms later.
    await passo(a, "mic");
    // The page's own list, not the toolkit's popup: a button that opens a listbox in the panel's typeface.
    expect(await a.p.locator(".onboarding select").count()).toBe(0);
    await a.p.getByRole("button", { name: "Microfone", exact: true }).click();
    const lista = a.p.getByRole("listbox", { name: "Microfone" });
    expect(await lista.evaluate((l) => getComputedStyle(l).fontFamily.split(",")[0])).toBe('"Vozelo Sans"');
    expect(await lista.getByRole("option").allTextContents()).toEqual(["Padrão do sistema", "Microfone USB"]);
    // Whole inside the window, over the card's edge.
    const caixa = (await lista.boundingBox())!;
    expect(caixa.y + caixa.height).toBeLessThanOrEqual(800);
    expect(await lista.evaluate((l) => {
      const r = l.getBoundingClientRect();
      return document.elementFromPoint(r.left + r.width / 2, r.bottom - 6)?.closest('[role="listbox"]') === l;
    })).toBe(true);
    await a.p.screenshot({ path: join(artefatos, "onboarding-microfone-aberto.png") });
    await lista.getByRole("option", { name: "Microfone USB" }).click();
    await a.p.clock.runFor(250);
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.filter((c) => c.nome === "mic_teste").length === 3);
    expect((await a.chamadas("salvar_config")).map((c) => (c.args.nova as { microfone: string }).microfone)).toEqual(["Microfone USB"]);
    await ditado(a, "um ditado de verdade");
    await a.p.clock.runFor(300);
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.filter((c) => c.nome === "mic_teste").length === 4);
    expect((await a.chamadas("mic_teste")).map((c) => c.args.ligar)).toEqual([true, false, true, true]);
    await pularAtePronto(a);
    await a.p.locator(".sugestao-do-onboarding").click();
    await a.p.waitForSelector('.aba[data-aba="dicionario"]');
    expect(await a.chamadas("origem_declarar")).toEqual([]);
    expect(a.erros).toEqual([]);
    await a.fechar();
  });

  it("without a tray host the last step and the settings say how to come back, and the panel quits itself", async () => {
    // Every tab's tour already seen, so none covers the settings afterwards.
    const jaVistas = config({ onboarding_visto: false, nota_vista: "", atalho: "Ctrl+Win" }) as never;
    const a = await abrir(paraOnboarding({ bandeja_presente: false, ler_config: jaVistas }), { "plugin:processo|sair": { ok: null } }, true);
    await passo(a, "abertura");
    await a.p.getByRole("button", { name: "Bora ver" }).click();
    await pularAtePronto(a);
    expect((await a.p.locator(".cartao-do-onboarding p.texto").first().textContent())?.replace(/\s+/g, " ")).toBe(
      "Pode fechar esta janela. O Vozelo continua rodando, esperando o Ctrl + Win. Pra voltar, abre o Vozelo no menu de aplicativos; pra sair, vai em Ajustes.",
    );
    await fotos(a, "onboarding-pronto-sem-bandeja");
    await a.p.getByRole("button", { name: "Fechar e usar" }).click();
    await a.p.waitForSelector(".painel");
    await a.p.getByRole("button", { name: "Ajustes" }).click();
    const nota = a.p.locator(".modal-de-ajustes .nota-sem-bandeja");
    await nota.scrollIntoViewIfNeeded();
    expect(await a.p.locator(".modal-de-ajustes").textContent()).not.toContain("bandeja");
    await fotos(a, "ajustes-sem-bandeja");
    await a.p.getByRole("button", { name: "Sair do Vozelo" }).click();
    await expect.poll(async () => (await a.chamadas("plugin:processo|sair")).length).toBe(1);
    expect(a.erros).toEqual([]);
    await a.fechar();
  });

  it("the settings' replay brings it back, and leaving midway gives dictation outside back", async () => {
    const a = await abrir(basicas({ mic_teste: null, tocar_som: null, onboarding_libera_fora: null }), {}, true);
    await noPainel(a);
    await a.p.getByRole("button", { name: "Ajustes" }).click();
    await a.p.getByRole("button", { name: "Ver a apresentação de novo" }).click();
    await passo(a, "abertura");
    await a.p.keyboard.press("Enter");
    await passo(a, "mic");
    expect(await a.chamadas("onboarding_libera_fora")).toEqual([]);
    await a.p.evaluate(() => {
      const f = (window as unknown as { __ponte_falsa: { responder(n: string, r: unknown): void; emitir(e: string, d: unknown): void } }).__ponte_falsa;
      f.responder("conta_estado", { entrou: false, email: "", confirmar: false, cota: null });
      f.emitir("vozelo:conta", null);
    });
    await a.p.waitForSelector(".entrada");
    // The screen's clean-up sends its calls as it goes, which may be after the sign-in screen has painted.
    await expect.poll(async () => (await a.chamadas("onboarding_libera_fora")).length).toBe(1);
    await expect.poll(async () => (await a.chamadas("mic_teste")).map((c) => c.args.ligar)).toEqual([true, false]);
    await a.fechar();
  });
});

const ESTATISTICAS = (ditados: number) => ({
  ditados, palavras: ditados * 12, segundos_falados: ditados * 5, ms_ciclo: 900, dia: 20000, ditados_hoje: 3, palavras_hoje: 30,
  dias_seguidos: 2, dias: [], horas: new Array(24).fill(0), segundos_economizados: ditados * 10, media_ms: 900,
  palavras_por_minuto: 140, ppm_teclado: 40,
});

describe("banners", () => {
  it('the automatic-mode suggestion turns automatic mode on at once; the manual-choice notice goes with "Entendi"', async () => {
    const a = await abrir(basicas(), {}, true);
    await noPainel(a);
    await emitir(a, "sugere-automatico", null);
    await emitir(a, "automatico-excecao", null);
    await a.p.waitForSelector(".banner.excecao-automatica");
    expect(await a.p.locator(".banners .banner-titulo").allTextContents()).toEqual([
      "Quer que eu escolha o modo sozinho?",
      "Vou usar esse modo aqui, agora.",
    ]);
    await fotos(a, "banner-automatico");
    await a.p.getByRole("button", { name: "Pode escolher" }).click();
    await a.p.waitForSelector(".banner.sugestao-automatica", { state: "detached" });
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "salvar_config"));
    expect((await a.chamadas("salvar_config")).map((c) => (c.args.nova as { modo_automatico: boolean }).modo_automatico)).toEqual([true]);
    await a.p.getByRole("button", { name: "Entendi" }).click();
    await a.p.waitForSelector(".banner.excecao-automatica", { state: "detached" });
    expect(a.erros).toEqual([]);
    await a.fechar();
  });

  it("the feedback invite shows on the Ditado tab only, and after it is closed the social one waits for 40", async () => {
    const respostas = (ditados: number, feedback: boolean) =>
      basicas({
        ler_config: config({ convite_feedback_visto: feedback, convite_instagram_visto: false }) as never,
        ler_estatisticas: ESTATISTICAS(ditados) as never,
        feedback_enviar: null,
        abrir_url: null,
      });
    const a = await abrir(respostas(15, false), {}, true);
    await noPainel(a);
    await a.p.waitForSelector(".convite-feedback");
    await fotos(a, "banner-convite-feedback");
    await a.p.locator(".item-da-aba", { hasText: "Dicionário" }).click();
    await a.p.waitForSelector('.aba[data-aba="dicionario"]');
    expect(await a.p.locator(".convite").count()).toBe(0);
    await a.p.locator(".item-da-aba", { hasText: "Ditado" }).click();
    await a.p.waitForSelector(".convite-feedback");
    await a.p.locator(".convite-feedback").getByRole("button", { name: "Agora não" }).click();
    await a.p.waitForSelector(".convite-feedback", { state: "detached" });
    expect((await a.chamadas("salvar_config")).map((c) => (c.args.nova as { convite_feedback_visto: boolean }).convite_feedback_visto)).toEqual([true]);
    await a.p.clock.runFor(50);
    expect(await a.p.locator(".convite").count()).toBe(0);
    await a.fechar();

    const b = await abrir(respostas(40, false), {}, true);
    await noPainel(b);
    await b.p.waitForSelector(".convite-feedback");
    await b.p.locator(".convite-feedback").getByRole("button", { name: "Agora não" }).click();
    await b.p.waitForSelector(".convite-social");
    await fotos(b, "banner-convite-social");
    await b.p.getByRole("button", { name: "Seguir @vozelo.app" }).click();
    await b.p.waitForSelector(".convite-social", { state: "detached" });
    expect((await b.chamadas("abrir_url")).map((c) => c.args)).toEqual([{ url: "https://www.instagram.com/vozelo.app/" }]);
    const salvas = (await b.chamadas("salvar_config")).map((c) => c.args.nova as { convite_feedback_visto: boolean; convite_instagram_visto: boolean });
    // The fake program keeps answering the first settings, so each save carries its own change only.
    expect(salvas.map((c) => [c.convite_feedback_visto, c.convite_instagram_visto])).toEqual([[true, false], [false, true]]);
    expect(b.erros).toEqual([]);
    await b.fechar();
  });
});

describe("start with the system", () => {
  it("a refusal of the shell (the demonstration build's) is said under the switch, which stays off", async () => {
    const recusa =
      "Na demonstração isso fica desligado: este Vozelo só funciona junto com o servidor local do scripts/rodar. " +
      "Abrir junto com o Linux é coisa da build de verdade.";
    const a = await abrir(basicas(), { "plugin:inicio_automatico|ligar": { erro: recusa } });
    await noPainel(a);
    await a.p.locator(".botao-ajustes").click();
    const chave = a.p.getByRole("switch", { name: "Abrir junto com o Linux" });
    await chave.click();
    const aviso = a.p.locator(".modal-de-ajustes p.aviso", { hasText: "Na demonstração" });
    await aviso.waitFor();
    expect(await aviso.textContent()).toBe(recusa);
    expect(await chave.isChecked()).toBe(false);
    await aviso.scrollIntoViewIfNeeded();
    await a.p.screenshot({ path: join(artefatos, "inicio-automatico-recusado.png") });
    expect(a.erros).toEqual([]);
    await a.fechar();
  });
});
