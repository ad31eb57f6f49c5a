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

type Janela = { __ponte_falsa: { chamadas: ChamadaFeita[] }; __casca: ChamadaFeita[] };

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
