// The panel in Chromium with the fake bridge recording every call: the sign-in flows, the history's
// recovery and correction, the hotkey capture, the profile photo, outside text with markup, a rejected
// save, and screenshots of the sign-in, every tab in the frame (the administrator's too) and the settings
// modal in both themes (build/artefatos/painel/).
import { existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import type { Server } from "node:http";
import { join, resolve } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { TOURS } from "../src/painel/guia/tours";
import type { ChamadaFeita, RespostasFalsas } from "../src/teste/ponte_falsa";
import { abrirNavegador, artefatos as raizDosArtefatos, dist, ponteFalsaEmbrulhada, servir } from "./comum";

const artefatos = join(raizDosArtefatos, "painel");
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

const MARCACAO = `<img src=x onerror="window.__xss=1"><b>negrito</b>`;
const agora = Math.floor(Date.now() / 1000);

// Every tab's tour already seen, so no tour covers what these flows click; guia.test.ts has the tours.
const config = (mudancas: Record<string, unknown> = {}) => ({
  modelo_stt: "m", modelo_limpeza: "l", atalho: "Win+Alt", modo: "prompt", modo_automatico: false, sugeriu_automatico: false,
  abas_vistas: ["ditado", "rascunho", "dicionario", "estilos", "atalhos", "insights", "perfil"], convite_feedback_visto: false, convite_instagram_visto: false, atalho_modo: "", tema: "escuro",
  vocabulario: "", limpeza_ligada: true, som_ligado: true, pausar_musica: true, microfone: "", onboarding_visto: true,
  nota_vista: "", instalacao: "id-1", barra_ligada: true, barra_sempre: true, barra_ancora: "rodape", barra_x: 0, barra_y: 0,
  ...mudancas,
});
const dentro = { entrou: true, email: "ana@exemplo.com.br", confirmar: false, cota: { teto: 2000, usadas: 1240, restantes: 760, reinicia_em: new Date(Date.now() + 50 * 3_600_000).toISOString(), proximo_bloqueado: false } };
const fora = { entrou: false, email: "", cota: null, confirmar: false };
const hoje = Math.floor((Date.now() - 3 * 3_600_000) / 86_400_000);
const estatisticas = {
  ditados: 42, palavras: 18_420, segundos_falados: 5400, ms_ciclo: 60_000, dia: hoje, ditados_hoje: 6, palavras_hoje: 1500,
  dias_seguidos: 3, dias: [{ dia: hoje, ditados: 6, palavras: 1500, segundos_falados: 420 }], horas: new Array(24).fill(0),
  segundos_economizados: 100, media_ms: 1500, palavras_por_minuto: 204.6, ppm_teclado: 40,
};
const estilos = [
  { id: "prompt", nome: "Prompt de IA", quando: "Pra conversar com assistentes de IA" },
  { id: "whatsapp", nome: "WhatsApp", quando: "Mensagem curta" },
];
const historico = [
  { texto: "Oi, tudo bem? Amanhã eu passo aí às dez.", ms: 1400, em: agora - 120 },
  { texto: "", ms: 0, em: agora - 3600, pendente: "0123456789abcdef", falha: "sem conexão" },
  { texto: "Revisar o contrato antes da reunião de sexta.", ms: 1800, em: agora - 90_000 },
];
const notas = [
  { id: "n1", titulo: "Ideias do vídeo", corpo: "<h2>Abertura</h2><p>Abrir com a pergunta do público.</p><ul><li>um</li><li>dois</li></ul>", fixada: true, criada_em: "2025-01-01T10:00:00.000Z", atualizada_em: new Date(Date.now() - 7200_000).toISOString() },
  { id: "n2", titulo: "", corpo: "<p>Lista de compras: pão, leite</p>", fixada: false, criada_em: "2025-01-01T10:00:00.000Z", atualizada_em: new Date(Date.now() - 86_400_000 * 3).toISOString() },
];

const basicas = (mudancas: RespostasFalsas = {}): RespostasFalsas => ({
  front_montou: null, perfil_foto: null, listar_microfones: ["Microfone interno"], ler_config: config() as never,
  listar_ancoras: [["rodape", "Rodapé, no centro"], ["livre", "Onde eu arrastei"]], ler_dicionario: {} as never, ler_pacotes: [],
  ler_estilos: estilos as never, apps_dos_modos: {}, ler_atalhos: [], listar_notas: notas, conta_estado: dentro as never,
  ler_historico: historico, ler_estatisticas: estatisticas as never, salvar_config: null, salvar_notas: null, medir: null, copiar: null,
  perfil_dados: { nome: "Ana Souza", email: "ana@exemplo.com.br", criado_em: "2025-03-05T12:00:00Z" }, tocar_som: null,
  ...mudancas,
});

type Janela = { __ponte_falsa: { chamadas: ChamadaFeita[]; recusar(n: string, t: string): void; responder(n: string, r: unknown): void; emitir(e: string, d: unknown): void }; __xss?: number };

interface Aberta {
  p: Page;
  erros: string[];
  chamadas(nome?: string): Promise<ChamadaFeita[]>;
  fechar(): Promise<void>;
}

async function abrir(
  respostas: RespostasFalsas,
  opcoes: { recusas?: Record<string, string>; tema?: string; largura?: number; relogio?: boolean } = {},
): Promise<Aberta> {
  const contexto = await browser.newContext({ viewport: { width: opcoes.largura ?? 1200, height: 800 }, reducedMotion: "reduce" });
  const p = await contexto.newPage();
  if (opcoes.relogio) await p.clock.install();
  const erros: string[] = [];
  p.on("console", (m) => m.type() === "error" && erros.push(m.text()));
  p.on("pageerror", (e) => erros.push(e.message));
  const recusas = JSON.stringify(opcoes.recusas ?? {});
  await p.addInitScript({
    content: `window.__respostas_falsas = ${JSON.stringify(respostas)};\n${injetar}\n` +
      `for (const [n, t] of Object.entries(${recusas})) window.__ponte_falsa.recusar(n, t);`,
  });
  await p.goto(`${endereco}/index.html`);
  return {
    p,
    erros,
    chamadas: (nome) => p.evaluate((n) => (window as unknown as Janela).__ponte_falsa.chamadas.filter((c) => !n || c.nome === n), nome),
    fechar: () => contexto.close(),
  };
}

// Past the opening animation: a key press ends it.
async function noPainel(a: Aberta) {
  await a.p.waitForSelector(".painel");
  await a.p.keyboard.press("Shift");
  await a.p.waitForSelector(".abertura", { state: "detached" });
}

const semErros = (a: Aberta) => expect(a.erros).toEqual([]);

describe("release build", () => {
  it("carries no sample data of the development build's demo mode", () => {
    const scripts = readdirSync(join(dist, "assets")).filter((f) => f.endsWith(".js"));
    expect(scripts.length).toBeGreaterThan(0);
    for (const f of scripts) expect(readFileSync(join(dist, "assets", f), "utf8")).not.toContain("Headset USB");
  });
});

describe("sign-in", () => {
  it("signed out with the onboarding not seen lands on the sign-up screen without the opening", async () => {
    const a = await abrir(basicas({ ler_config: config({ onboarding_visto: false, instalacao: "" }) as never, conta_estado: fora as never }));
    await a.p.waitForSelector(".entrada");
    expect(await a.p.locator(".abertura").count()).toBe(0);
    expect(await a.p.locator(".entrada h1").textContent()).toBe("Cria sua conta.");
    expect(await a.p.locator("button[type=submit]").textContent()).toBe("Criar conta");
    // The usage ping, with a fresh installation id saved first.
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "medir"));
    const medir = (await a.chamadas("medir"))[0]!.args;
    expect(medir.tipo).toBe("app_abriu");
    expect(medir.instalacao).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(((await a.chamadas("salvar_config"))[0]!.args.nova as { instalacao: string }).instalacao).toBe(medir.instalacao);
    semErros(a);
    await a.fechar();
  });

  it("shows a refusal exactly as the command gave it, markup included", async () => {
    const recusa = `E-mail ou senha não conferem. ${MARCACAO}`;
    const a = await abrir(basicas({ conta_estado: fora as never }), { recusas: { conta_entrar_senha: recusa } });
    await a.p.waitForSelector(".entrada");
    await a.p.fill("input[name=email]", "ana@exemplo.com.br");
    await a.p.fill("input[name=senha]", "errada");
    await a.p.press("input[name=senha]", "Enter");
    await a.p.waitForSelector(".entrada .erro");
    expect(await a.p.locator(".entrada .erro").textContent()).toBe(recusa);
    expect(await a.p.locator(".entrada img, .entrada .erro b").count()).toBe(0);
    expect(await a.p.evaluate(() => (window as unknown as Janela).__xss)).toBeUndefined();
    semErros(a);
    await a.fechar();
  });

  it("a Tab right after the sixth digit of a recovery code, which moved on to the password, stays there", async () => {
    const a = await abrir(basicas({ conta_estado: fora as never, conta_recuperar: null }));
    await a.p.waitForSelector(".entrada");
    await a.p.locator(".entrada button.link", { hasText: "Esqueci a senha" }).click();
    await a.p.fill("input[name=email]", "ana@exemplo.com.br");
    await a.p.press("input[name=email]", "Enter");
    await a.p.waitForSelector("input[name=codigo]");
    await a.p.locator("input[name=codigo]").focus();
    await a.p.keyboard.type("123456");
    await a.p.keyboard.press("Tab");
    await a.p.keyboard.type("senha-nova-boa");
    expect(await a.p.locator("input[name=senha]").inputValue()).toBe("senha-nova-boa");
    // Once typed into, Tab goes on as usual.
    await a.p.keyboard.press("Tab");
    expect(await a.p.evaluate(() => document.activeElement?.textContent)).toBe("mostrar");
    semErros(a);
    await a.fechar();
  });

  it("signs in with the password", async () => {
    const a = await abrir(basicas({ conta_estado: fora as never, conta_entrar_senha: dentro as never }));
    await a.p.waitForSelector(".entrada");
    expect(await a.p.locator(".entrada h1").textContent()).toBe("Você fala. O texto aparece.");
    const botao = a.p.locator("button[type=submit]");
    await a.p.fill("input[name=email]", "ana@exemplo.com.br");
    expect(await botao.isDisabled()).toBe(true);
    await a.p.fill("input[name=senha]", "segredo");
    await botao.click();
    await a.p.waitForSelector(".painel");
    expect((await a.chamadas("conta_entrar_senha")).map((c) => c.args)).toEqual([{ email: "ana@exemplo.com.br", senha: "segredo" }]);
    semErros(a);
    await a.fechar();
  });

  it("recovers the password with the e-mailed code and a new password", async () => {
    const a = await abrir(basicas({ conta_estado: fora as never, conta_recuperar: null, conta_nova_senha: dentro as never }));
    await a.p.waitForSelector(".entrada");
    await a.p.getByRole("button", { name: "Esqueci a senha" }).click();
    expect(await a.p.locator(".entrada h1").textContent()).toBe("Esqueceu a senha?");
    await a.p.fill("input[name=email]", "ana@exemplo.com.br");
    await a.p.getByRole("button", { name: "Enviar código" }).click();
    await a.p.waitForSelector("input[name=codigo]");
    expect(await a.p.locator(".entrada h1").textContent()).toBe("Código e senha nova.");
    expect(await a.p.getByRole("button", { name: /^Reenviar em \d+s$/ }).isDisabled()).toBe(true);
    // A pasted code keeps its digits; the sixth one moves the focus to the new password.
    await a.p.locator("input[name=codigo]").pressSequentially("12-34 56");
    expect(await a.p.inputValue("input[name=codigo]")).toBe("123456");
    expect(await a.p.evaluate(() => (document.activeElement as HTMLInputElement | null)?.name)).toBe("senha");
    await a.p.keyboard.type("1234567");
    expect(await a.p.locator(".dica-da-senha").textContent()).toBe("faltam 1");
    expect(await a.p.getByRole("button", { name: "Trocar senha e entrar" }).isDisabled()).toBe(true);
    await a.p.keyboard.type("8");
    await a.p.keyboard.press("Enter");
    await a.p.waitForSelector(".painel");
    expect((await a.chamadas("conta_recuperar")).map((c) => c.args)).toEqual([{ email: "ana@exemplo.com.br" }]);
    expect((await a.chamadas("conta_nova_senha")).map((c) => c.args)).toEqual([{ email: "ana@exemplo.com.br", codigo: "123456", senha: "12345678" }]);
    semErros(a);
    await a.fechar();
  });

  it("a new account confirms its e-mail: the sixth digit sends the code at once", async () => {
    const a = await abrir(basicas({
      ler_config: config({ onboarding_visto: false }) as never, conta_estado: fora as never,
      conta_cadastrar: { ...fora, email: "novo@exemplo.com.br", confirmar: true } as never, conta_confirmar_email: dentro as never,
    }));
    await a.p.waitForSelector(".entrada");
    await a.p.fill("input[name=email]", "novo@exemplo.com.br");
    await a.p.fill("input[name=senha]", "boa-senha");
    await a.p.getByRole("button", { name: "Criar conta" }).click();
    await a.p.waitForSelector("input[name=codigo]");
    expect(await a.p.locator(".entrada h1").textContent()).toBe("Confirma seu e-mail.");
    await a.p.locator("input[name=codigo]").pressSequentially("654321");
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "conta_confirmar_email"));
    expect((await a.chamadas("conta_confirmar_email")).map((c) => c.args)).toEqual([{ email: "novo@exemplo.com.br", codigo: "654321" }]);
    semErros(a);
    await a.fechar();
  });

  it.each(["escuro", "claro"])("screenshots of the sign-in screen (%s)", async (tema) => {
    const a = await abrir(basicas({ ler_config: config({ tema }) as never, conta_estado: fora as never }));
    await a.p.waitForSelector(".entrada");
    await a.p.screenshot({ path: join(artefatos, `entrada-${tema}.png`) });
    await a.fechar();
  });
});

// Files the program could read neither in place nor from their backup: said at start, before any save is
// refused, over the panel and over the sign-in screen alike.
describe("files that could not be read", () => {
  const retidos = [
    "não consegui ler a cópia de config.json no resguardo e a deixei como está; não gravo config.json enquanto não conseguir lê-la, para não perder o que ela guarda",
    "não consegui ler dicionario.json e não gravo por cima dele, para não perder o que ele guarda",
  ];

  it.each(["escuro", "claro"])("a banner over the panel says which and why, until dismissed (%s)", async (tema) => {
    const a = await abrir(basicas({ ler_config: config({ tema }) as never, arquivos_retidos: retidos }));
    await noPainel(a);
    const aviso = a.p.locator(".banners .arquivos-retidos");
    await aviso.waitFor();
    expect(await aviso.getAttribute("role")).toBe("alert");
    expect(await aviso.locator(".banner-titulo").textContent()).toBe("Não consegui ler alguns arquivos seus.");
    expect(await aviso.locator("li").allTextContents()).toEqual([
      "Não consegui ler a cópia de config.json no resguardo e a deixei como está; não gravo config.json enquanto não conseguir lê-la, para não perder o que ela guarda.",
      "Não consegui ler dicionario.json e não gravo por cima dele, para não perder o que ele guarda.",
    ]);
    expect(await a.chamadas("salvar_config")).toEqual([]);
    await a.p.screenshot({ path: join(artefatos, `arquivos-retidos-${tema}.png`) });
    await aviso.getByRole("button", { name: "Entendi" }).click();
    await aviso.waitFor({ state: "detached" });
    semErros(a);
    await a.fechar();
  });

  it("over the sign-in screen too", async () => {
    const a = await abrir(basicas({ conta_estado: fora as never, arquivos_retidos: retidos.slice(0, 1) }));
    await a.p.waitForSelector(".entrada");
    const aviso = a.p.locator(".arquivos-retidos.solto");
    await aviso.waitFor();
    expect(await aviso.locator(".banner-titulo").textContent()).toBe("Não consegui ler um arquivo seu.");
    await a.p.screenshot({ path: join(artefatos, "arquivos-retidos-entrada.png") });
    semErros(a);
    await a.fechar();
  });
});

describe("Ditado", () => {
  it("recovers a kept recording and copies the returned text; the stage shows it alone, and nothing once the history is cleared", async () => {
    const a = await abrir(basicas({ recupera_pendente: "Texto recuperado da gravação.", limpar_historico: null }));
    await noPainel(a);
    // A dictation before: its text and its time on the stage.
    await a.p.evaluate(() =>
      (window as unknown as Janela).__ponte_falsa.emitir("vozelo:estado", { estado: "ocioso", texto: "Ditado de antes.", erro: null, ms: 1400, travado: false }),
    );
    await a.p.waitForFunction(() => document.querySelector(".palco .ultimo-texto")?.textContent?.includes("1.4s do soltar até colar"));
    await a.p.getByRole("button", { name: "Recuperar transcrição" }).click();
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "copiar"));
    expect((await a.chamadas("recupera_pendente")).map((c) => c.args)).toEqual([{ id: "0123456789abcdef" }]);
    expect((await a.chamadas("copiar")).map((c) => c.args)).toEqual([{ t: "Texto recuperado da gravação." }]);
    expect(await a.p.locator(".palco .ultimo-texto").textContent()).toBe("Texto recuperado da gravação.");
    await a.p.locator(".palco").screenshot({ path: join(artefatos, "palco-depois-da-recuperacao.png") });

    await a.p.locator(".botao-ajustes").click();
    await a.p.getByRole("button", { name: "Limpar histórico de ditados" }).first().click();
    await a.p.waitForFunction(() => document.querySelector(".palco .ultimo-texto") === null);
    expect(await a.chamadas("limpar_historico")).toHaveLength(1);
    semErros(a);
    await a.fechar();
  });

  it("a failed dictation shows its error as long as the bar does, and the side bar never says Ouvindo without a recording", async () => {
    const a = await abrir(basicas({ recupera_pendente: "Texto recuperado da gravação." }), { relogio: true });
    await noPainel(a);
    // The page's clock stands still between the steps: a busy machine must not carry the error past its end.
    await a.p.clock.pauseAt((await a.p.evaluate(() => Date.now())) + 1000);
    const emitir = (estado: string, erro: string | null = null) =>
      a.p.evaluate(
        ([e, x]) => (window as unknown as Janela).__ponte_falsa.emitir("vozelo:estado", { estado: e, texto: null, erro: x, ms: null, travado: false }),
        [estado, erro] as const,
      );
    const tela = async () => ({
      palco: await a.p.locator(".palco-rotulo").textContent(),
      lateral: await a.p.locator(".linha-de-estado span:nth-child(2)").textContent(),
      erro: await a.p.locator(".palco p.erro").count(),
    });
    for (const [estado, palavra] of [["gravando", "Ouvindo"], ["transcrevendo", "Transcrevendo"], ["erro", "Deu ruim"]] as const) {
      await emitir(estado, estado === "erro" ? "sem conexão" : null);
      await a.p.waitForFunction((e) => document.querySelector(`.palco.estado-${e}`) !== null, estado);
      expect((await tela()).lateral, estado).toBe(palavra);
    }
    expect(await tela()).toEqual({ palco: "Deu ruim", lateral: "Deu ruim", erro: 1 });
    await a.p.clock.runFor(4900);
    expect((await tela()).palco).toBe("Deu ruim");
    await a.p.clock.runFor(200);
    expect(await tela()).toEqual({ palco: "Pronto", lateral: "Pronto", erro: 0 });
    // A later state cancels the end of an earlier error; a kept recording transcribed after all ends it at once.
    await emitir("erro", "sem conexão");
    await a.p.clock.runFor(3000);
    await emitir("gravando");
    await emitir("erro", "microfone: sumiu");
    await a.p.clock.runFor(3000);
    expect((await tela()).palco).toBe("Deu ruim");
    await a.p.getByRole("button", { name: "Recuperar transcrição" }).click();
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "copiar"));
    expect(await tela()).toEqual({ palco: "Pronto", lateral: "Pronto", erro: 0 });
    expect(await a.p.locator(".ultimo-texto").textContent()).toContain("Texto recuperado da gravação.");
    semErros(a);
    await a.fechar();
  });

  it.each(["escuro", "claro"])("a dictation nothing in focus could take is marked in the history, and its copy button copies it (%s)", async (tema) => {
    const a = await abrir(basicas({ ler_config: config({ tema }) as never }));
    await noPainel(a);
    await a.p.waitForSelector(".linha .texto-do-ditado");
    expect(await a.p.locator(".nao-colado").count()).toBe(0);
    // The dictation ends with no window to take it: its entry comes marked in the history read afterwards.
    const texto = "Manda o relatório pra equipe até amanhã cedo.";
    await a.p.evaluate(
      ([t, h]) => {
        const ponte = (window as unknown as Janela).__ponte_falsa;
        ponte.responder("ler_historico", [{ texto: t, ms: 1300, em: Math.floor(Date.now() / 1000), colado: false }, ...h]);
        ponte.emitir("vozelo:ditado", { fora_do_app: true, palavras: 8, colado: false });
        ponte.emitir("vozelo:estado", { estado: "ocioso", texto: t, erro: null, ms: 1300, travado: false });
      },
      [texto, historico] as const,
    );
    const linha = a.p.locator(".linha", { hasText: texto });
    await linha.locator(".nao-colado").waitFor();
    expect(await linha.locator(".nao-colado").textContent()).toBe("Não colado: nada estava em foco");
    expect(await a.p.locator(".nao-colado").count()).toBe(1);
    // Never pasted: neither its row nor the stage gives it a time to paste.
    expect(await linha.locator(".tempo").count()).toBe(0);
    expect(await a.p.locator(".palco .ultimo-texto").textContent()).toBe(texto);
    await a.p.locator(".palco").screenshot({ path: join(artefatos, `palco-nao-colado-${tema}.png`) });
    await linha.getByTitle("Copiar de novo").click();
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "copiar"));
    expect((await a.chamadas("copiar")).map((c) => c.args)).toEqual([{ t: texto }]);
    expect(await linha.locator(".botao-icone").textContent()).toBe("Copiado");
    await a.p.locator(".grupo-do-dia").first().screenshot({ path: join(artefatos, `historico-nao-colado-${tema}.png`) });
    // Its text still opens the correction like any other.
    await linha.locator(".texto-do-ditado").click();
    expect(await a.p.locator("textarea.correcao").inputValue()).toBe(texto);
    semErros(a);
    await a.fechar();
  });

  it("a correction saves, asks what was learned, and Guardar keeps the rule", async () => {
    const a = await abrir(basicas({ corrigir_ditado: true, o_que_aprendi: "Escrever 'às dez' com crase.", aprender_regra: true }));
    await noPainel(a);
    await a.p.getByRole("button", { name: "Oi, tudo bem? Amanhã eu passo aí às dez." }).click();
    await a.p.fill("textarea.correcao", "Oi, tudo bem? Amanhã passo aí às 10h.");
    await a.p.keyboard.press("Control+Enter");
    await a.p.waitForSelector(".proposta-de-regra");
    expect((await a.chamadas("corrigir_ditado")).map((c) => c.args)).toEqual([
      { indice: 0, antes: "Oi, tudo bem? Amanhã eu passo aí às dez.", depois: "Oi, tudo bem? Amanhã passo aí às 10h." },
    ]);
    expect((await a.chamadas("o_que_aprendi")).map((c) => c.args)).toEqual([
      { antes: "Oi, tudo bem? Amanhã eu passo aí às dez.", depois: "Oi, tudo bem? Amanhã passo aí às 10h." },
    ]);
    expect(await a.p.locator(".proposta-de-regra b").textContent()).toBe("Prompt de IA");
    const estilosAntes = (await a.chamadas("ler_estilos")).length;
    await a.p.getByRole("button", { name: "Guardar" }).click();
    await a.p.waitForSelector(".proposta-de-regra", { state: "detached" });
    expect((await a.chamadas("aprender_regra")).map((c) => c.args)).toEqual([{ modo: "prompt", regra: "Escrever 'às dez' com crase." }]);
    expect((await a.chamadas("ler_estilos")).length).toBe(estilosAntes + 1);
    semErros(a);
    await a.fechar();
  });

  it("outside text with markup renders literally: history, failure, rule proposal, profile, server errors", async () => {
    const a = await abrir(basicas({
      ler_historico: [{ texto: `Ditado ${MARCACAO}`, ms: 900, em: agora - 60 }, { texto: "", ms: 0, em: agora - 120, pendente: "abc", falha: MARCACAO }],
      corrigir_ditado: true, o_que_aprendi: `Regra ${MARCACAO}`,
      perfil_dados: { nome: `Nome ${MARCACAO}`, email: `x${MARCACAO}@y.com`, criado_em: "2025-03-05T12:00:00Z" },
    }), { recusas: { recupera_pendente: `Falhou ${MARCACAO}` } });
    await noPainel(a);
    expect(await a.p.locator(".texto-do-ditado").first().textContent()).toBe(`Ditado ${MARCACAO}`);
    expect(await a.p.locator(".nao-transcrito").getAttribute("title")).toBe(MARCACAO);
    await a.p.getByRole("button", { name: "Recuperar transcrição" }).click();
    await a.p.waitForSelector(".linha.pendente .erro");
    expect(await a.p.locator(".linha.pendente .erro").textContent()).toBe(`Falhou ${MARCACAO}`);
    await a.p.locator(".texto-do-ditado").first().click();
    await a.p.fill("textarea.correcao", "Ditado corrigido");
    await a.p.getByRole("button", { name: "Salvar correção" }).click();
    await a.p.waitForSelector(".proposta-de-regra");
    expect(await a.p.locator(".proposta-de-regra .regra").textContent()).toBe(`Regra ${MARCACAO}`);
    await a.p.locator('.item-da-aba[data-aba="perfil"]').click();
    await a.p.waitForFunction(() => (document.querySelector(".campo-do-nome") as HTMLInputElement | null)?.value.startsWith("Nome"));
    expect(await a.p.inputValue(".campo-do-nome")).toBe(`Nome ${MARCACAO}`);
    expect(await a.p.locator(".perfil-email").textContent()).toBe(`x${MARCACAO}@y.com`);
    expect(await a.p.locator(".conteudo img").count()).toBe(0);
    expect(await a.p.evaluate(() => (window as unknown as Janela).__xss)).toBeUndefined();
    await a.p.screenshot({ path: join(artefatos, "marcacao-literal.png") });
    semErros(a);
    await a.fechar();
  });

  it.each(["escuro", "claro"])("every tab in the frame, the administrator's included (%s)", async (tema) => {
    const admin = JSON.parse(readFileSync(resolve(__dirname, "..", "..", "tests", "dados", "painel_admin.json"), "utf8"));
    const a = await abrir(
      basicas({
        ler_config: config({ tema }) as never,
        conta_estado: { ...dentro, cota: { ...dentro.cota, admin: true } } as never,
        ler_dicionario: { termos: ["Vozelo", "Kubernetes"], correcoes: [{ de: "cloud code", para: "Claude Code" }], pacotes: [] } as never,
        ler_pacotes: [{ id: "tecnologia", nome: "Tecnologia", sobre: "Ferramentas do dia a dia.", termos: ["GitHub"], correcoes: 0, ligado: false }] as never,
        ler_estilos: [
          { id: "prompt", nome: "Prompt de IA", instrucao: "", embutido: true, quando: "Pra conversar com assistentes de IA", aprendidos: [] },
          { id: "whatsapp", nome: "WhatsApp", instrucao: "", embutido: true, quando: "Mensagem curta", aprendidos: [] },
        ] as never,
        lugares_vistos: [],
        ler_atalhos: [{ gatilho: "meu email", texto: "ana@exemplo.com.br", ligado: true }] as never,
        admin_painel: admin,
      }),
      { tema },
    );
    await noPainel(a);
    const abas = ["ditado", "rascunho", "dicionario", "estilos", "atalhos", "insights", "perfil", "admin"];
    expect(await a.p.locator(".item-da-aba").evaluateAll((bs) => bs.map((b) => b.getAttribute("data-aba")))).toEqual(abas);
    for (const aba of abas) {
      await a.p.locator(`.item-da-aba[data-aba="${aba}"]`).click();
      await a.p.waitForSelector(`section.aba[data-aba="${aba}"] > *`);
      // One title on screen: the header's.
      expect(await a.p.locator(".conteudo h1").count()).toBe(1);
      await a.p.screenshot({ path: join(artefatos, `quadro-${aba}-${tema}.png`) });
    }
    // The style picked in the header's switcher is the Estilos tab's active card at once.
    await a.p.locator('.item-da-aba[data-aba="estilos"]').click();
    await a.p.waitForSelector('.cartao-estilo.ativo[data-estilo="prompt"]');
    await a.p.locator(".troca-de-estilo-botao").click();
    await a.p.locator(".linha-de-estilo", { hasText: "WhatsApp" }).click();
    await a.p.waitForSelector('.cartao-estilo.ativo[data-estilo="whatsapp"]');
    expect((await a.chamadas("salvar_config")).map((c) => (c.args.nova as { modo: string }).modo)).toEqual(["whatsapp"]);
    semErros(a);
    await a.fechar();
  });

  it("every step of every tab's tour points at a mark the tab shows", async () => {
    const a = await abrir(
      basicas({
        ler_config: config({ modo_automatico: true }) as never,
        ler_dicionario: { termos: ["Vozelo"], correcoes: [{ de: "cloud code", para: "Claude Code" }], pacotes: [] } as never,
        ler_pacotes: [{ id: "tecnologia", nome: "Tecnologia", sobre: "Ferramentas.", termos: ["GitHub"], correcoes: 0, ligado: false }] as never,
        ler_estilos: [
          { id: "prompt", nome: "Prompt de IA", instrucao: "", embutido: true, quando: "IA", aprendidos: ["Frases curtas."] },
          { id: "whatsapp", nome: "WhatsApp", instrucao: "", embutido: true, quando: "Conversa", aprendidos: [] },
        ] as never,
        apps_dos_modos: { whatsapp: [{ chave: "whatsapp.exe", nome: "WhatsApp", embutido: true }] } as never,
        lugares_vistos: [],
        ler_atalhos: [{ gatilho: "meu email", texto: "ana@exemplo.com.br", ligado: true }] as never,
      }),
    );
    await noPainel(a);
    const faltam: string[] = [];
    for (const [aba, passos] of Object.entries(TOURS)) {
      await a.p.locator(`.item-da-aba[data-aba="${aba}"]`).click();
      await a.p.waitForSelector(`section.aba[data-aba="${aba}"] > *`);
      for (const { alvo } of passos)
        if (alvo && !(await a.p.locator(alvo).count())) faltam.push(`${aba}: ${alvo}`);
    }
    expect(faltam).toEqual([]);
    semErros(a);
    await a.fechar();
  });

  it.each(["escuro", "claro"])("screenshots of the Ditado, Rascunho and Perfil tabs (%s)", async (tema) => {
    const a = await abrir(basicas({ ler_config: config({ tema, atalho_modo: "Ctrl+Shift+M" }) as never }));
    await noPainel(a);
    await a.p.screenshot({ path: join(artefatos, `ditado-${tema}.png`) });
    // Recording: the stage's halo and the wave of the levels.
    await a.p.evaluate(() => {
      const f = (window as unknown as Janela).__ponte_falsa;
      f.emitir("vozelo:estado", { estado: "gravando", texto: null, erro: null, ms: null, travado: false });
      for (let i = 0; i < 97; i++) f.emitir("vozelo:nivel", Math.abs(Math.sin(i / 5)) * 0.9);
    });
    await a.p.waitForSelector(".palco.estado-gravando .onda");
    expect(await a.p.locator(".palco-rotulo").textContent()).toBe("Ouvindo você");
    expect(await a.p.locator(".linha-de-estado span:nth-child(2)").textContent()).toBe("Ouvindo");
    await a.p.locator(".palco").screenshot({ path: join(artefatos, `ditado-gravando-${tema}.png`) });
    await a.p.evaluate(() => (window as unknown as Janela).__ponte_falsa.emitir("vozelo:estado", { estado: "ocioso", texto: "Pronto, colado.", erro: null, ms: 1234, travado: false }));
    await a.p.waitForSelector(".ultimo-texto");
    expect(await a.p.locator(".ultimo-texto").textContent()).toBe("Pronto, colado. 1.2s do soltar até colar");
    await a.p.locator(".troca-de-estilo-botao").click();
    await a.p.screenshot({ path: join(artefatos, `troca-de-estilo-${tema}.png`) });
    await a.p.keyboard.press("Escape");
    await a.p.locator('.item-da-aba[data-aba="rascunho"]').click();
    await a.p.waitForSelector(".editavel h2");
    await a.p.screenshot({ path: join(artefatos, `rascunho-${tema}.png`) });
    await a.p.locator('.item-da-aba[data-aba="perfil"]').click();
    await a.p.waitForSelector(".usando-desde");
    await a.p.screenshot({ path: join(artefatos, `perfil-${tema}.png`) });
    semErros(a);
    await a.fechar();
  });
});

describe("Rascunho", () => {
  it("rewrites a note into plain paragraphs, undoes it, pins and deletes in one click, saves the body after typing", async () => {
    const a = await abrir(basicas({ transformar_texto: "Primeira linha <b>\n\nSegunda" }));
    await noPainel(a);
    await a.p.locator('.item-da-aba[data-aba="rascunho"]').click();
    await a.p.waitForSelector(".editavel h2");
    await a.p.getByRole("button", { name: "Transformar" }).click();
    await a.p.getByRole("menuitem", { name: /Revisar/ }).click();
    await a.p.waitForSelector(".faixa-da-reescrita");
    expect((await a.chamadas("transformar_texto")).map((c) => c.args)).toEqual([{ texto: "Abertura Abrir com a pergunta do público. um dois", tipo: "revisar" }]);
    expect(await a.p.locator(".editavel").innerHTML()).toBe("<p>Primeira linha &lt;b&gt;</p><p><br></p><p>Segunda</p>");
    await a.p.getByRole("button", { name: "Desfazer" }).click();
    expect(await a.p.locator(".editavel h2").textContent()).toBe("Abertura");
    expect(await a.p.locator(".editavel li").count()).toBe(2);
    const ultimaLista = async () => (await a.chamadas("salvar_notas")).at(-1)!.args.lista as { id: string; fixada: boolean; corpo: string; atualizada_em: string }[];
    expect((await ultimaLista()).find((n) => n.id === "n1")!.corpo).toContain("<h2>Abertura</h2>");

    // Pinning the second note moves it up without touching its age.
    const segunda = a.p.locator(".nota-da-lista").nth(1);
    await segunda.click();
    await segunda.getByRole("button", { name: "Fixar" }).click();
    const fixada = (await ultimaLista()).find((n) => n.id === "n2")!;
    expect([fixada.fixada, fixada.atualizada_em]).toEqual([true, notas[1]!.atualizada_em]);

    // Typing saves the body after the keys stop, and says so.
    await a.p.locator(".editavel p").first().click();
    await a.p.keyboard.press("End");
    await a.p.keyboard.type(" e ovos");
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) =>
      c.nome === "salvar_notas" && (c.args.lista as { id: string; corpo: string }[]).some((n) => n.id === "n2" && n.corpo.includes("pão, leite e ovos"))));
    await a.p.waitForSelector(".rodape-da-nota .salvo");

    await a.p.locator(".nota-da-lista.atual").getByRole("button", { name: "Apagar" }).click();
    expect((await ultimaLista()).map((n) => n.id)).toEqual(["n1"]);
    semErros(a);
    await a.fechar();
  });

  it("a rewrite's answer goes to the note it started on, even when another note is on screen when it arrives", async () => {
    const a = await abrir(basicas());
    await noPainel(a);
    // The program holds each answer until the test lets it go.
    const segurar = () =>
      a.p.evaluate(() => {
        const j = window as unknown as Janela & { __soltar?: (t: string) => void };
        (j.__ponte_falsa as unknown as { responder(n: string, f: () => Promise<string>): void }).responder(
          "transformar_texto",
          () => new Promise<string>((soltar) => (j.__soltar = soltar)),
        );
      });
    const soltar = (texto: string) =>
      a.p.evaluate((t) => (window as unknown as { __soltar: (t: string) => void }).__soltar(t), texto);
    const transformar = async () => {
      await a.p.getByRole("button", { name: "Transformar" }).click();
      await a.p.getByRole("menuitem", { name: /Revisar/ }).click();
      await a.p.waitForFunction(() => typeof (window as unknown as { __soltar?: unknown }).__soltar === "function");
    };
    const salvas = async () => (await a.chamadas("salvar_notas")).map((c) => c.args.lista as { id: string; corpo: string }[]);
    const corpoDe = async (id: string) => (await salvas()).at(-1)?.find((n) => n.id === id)?.corpo;
    const editor = a.p.locator(".editavel");
    const primeira = a.p.locator(".nota-da-lista", { hasText: "Ideias do vídeo" });
    const segunda = a.p.locator(".nota-da-lista", { hasText: "Lista de compras" });
    await a.p.locator('.item-da-aba[data-aba="rascunho"]').click();
    await a.p.waitForSelector(".editavel h2");

    // Started on the first note, answered while the second is on screen: the first note takes it.
    await segurar();
    await transformar();
    await segunda.click();
    await a.p.waitForFunction(() => document.querySelector(".editavel")?.textContent?.includes("Lista de compras"));
    await soltar("Texto revisado da primeira");
    await a.p.waitForFunction(async () => {
      const c = (window as unknown as Janela).__ponte_falsa.chamadas.filter((x) => x.nome === "salvar_notas").at(-1);
      return (c?.args.lista as { id: string; corpo: string }[] | undefined)?.some((n) => n.id === "n1" && n.corpo === "<p>Texto revisado da primeira</p>");
    });
    expect(await corpoDe("n2")).toBe(notas[1]!.corpo);
    expect(await editor.innerHTML()).toBe(notas[1]!.corpo);
    expect(await a.p.locator(".faixa-da-reescrita").count()).toBe(0);
    // The second note's next save keeps its own body.
    await a.p.locator(".editavel p").first().click();
    await a.p.keyboard.press("End");
    await a.p.keyboard.type(" e ovos");
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) =>
      c.nome === "salvar_notas" && (c.args.lista as { id: string; corpo: string }[]).some((n) => n.id === "n2" && n.corpo.includes("pão, leite e ovos"))));
    expect(await corpoDe("n1")).toBe("<p>Texto revisado da primeira</p>");
    await primeira.click();
    await expect.poll(() => editor.innerHTML()).toBe("<p>Texto revisado da primeira</p>");

    // A note changed while its rewrite ran keeps the change, and the user is told.
    await segunda.click();
    await segurar();
    const antes = (await salvas()).length;
    await transformar();
    await a.p.locator(".editavel p").first().click();
    await a.p.keyboard.press("End");
    await a.p.keyboard.type(" e café");
    await primeira.click();
    await soltar("Outra coisa");
    await a.p.waitForSelector(".editor-da-nota p.erro");
    expect(await a.p.locator(".editor-da-nota p.erro").textContent()).toBe(
      'A nota "Lista de compras: pão, leite e ovos e café" mudou enquanto eu transformava, então deixei como estava.',
    );
    await a.p.screenshot({ path: join(artefatos, "rascunho-reescrita-de-nota-mudada.png") });
    expect((await salvas()).length).toBeGreaterThan(antes);
    expect(await corpoDe("n2")).toContain("e ovos e café");
    expect(await corpoDe("n1")).toBe("<p>Texto revisado da primeira</p>");
    semErros(a);
    await a.fechar();
  });

  it("a refused save never shows as saved: the text stays and the page says it did not save", async () => {
    const a = await abrir(basicas(), { recusas: { salvar_notas: "não consegui gravar notas.json" } });
    await noPainel(a);
    await a.p.locator('.item-da-aba[data-aba="rascunho"]').click();
    await a.p.locator(".editavel p").first().click();
    await a.p.keyboard.type(" mais");
    await a.p.waitForSelector(".rodape-da-nota .erro");
    expect(await a.p.locator(".rodape-da-nota .erro").textContent()).toBe("Não salvou. O texto continua aqui.");
    expect(await a.p.locator(".rodape-da-nota .salvo").count()).toBe(0);
    expect(await a.p.locator(".editavel").textContent()).toContain("mais");
    semErros(a);
    await a.fechar();
  });
});

describe("settings", () => {
  it("captures Ctrl, Alt, then the release of Alt as Ctrl+Alt", async () => {
    const a = await abrir(basicas({ aplicar_atalho: true }));
    await noPainel(a);
    await a.p.getByRole("button", { name: "Ajustes" }).click();
    await a.p.locator('.botao-atalho[data-alvo="fala"]').click();
    expect(await a.p.locator('.botao-atalho[data-alvo="fala"]').textContent()).toBe("Pressione as teclas...");
    await a.p.keyboard.down("Control");
    await a.p.keyboard.down("Alt");
    expect(await a.p.locator('.botao-atalho[data-alvo="fala"]').textContent()).toBe("Ctrl + Alt");
    await a.p.keyboard.up("Alt");
    await a.p.keyboard.up("Control");
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "aplicar_atalho"));
    expect((await a.chamadas("aplicar_atalho")).map((c) => c.args)).toEqual([{ combo: "Ctrl+Alt" }]);
    expect(await a.p.locator('.botao-atalho[data-alvo="fala"]').textContent()).toBe("Ctrl + Alt");
    // Escape cancels a capture without a warning and without closing the modal.
    await a.p.locator('.botao-atalho[data-alvo="modo"]').click();
    await a.p.keyboard.press("Escape");
    expect(await a.p.locator('.botao-atalho[data-alvo="modo"]').textContent()).toBe("Sem atalho");
    expect(await a.p.locator(".modal-de-ajustes .aviso").count()).toBe(0);
    // A single letter is refused for the talk hotkey.
    await a.p.locator('.botao-atalho[data-alvo="fala"]').click();
    await a.p.keyboard.press("a");
    expect(await a.p.locator(".modal-de-ajustes .aviso").textContent()).toBe(
      '"A" dispararia sozinho enquanto você escreve. Segure junto com Ctrl, Alt, Shift ou Win, ou use uma tecla de função como F8.');
    expect((await a.chamadas("aplicar_atalho")).length).toBe(1);
    // The hotkey put in force reached the file at once, without "Salvar", laid on the settings read again.
    const depois = (await a.chamadas()).slice((await a.chamadas()).findIndex((c) => c.nome === "aplicar_atalho"));
    const salvas = depois.filter((c) => c.nome === "salvar_config");
    expect(salvas.map((c) => (c.args.nova as { atalho: string }).atalho)).toEqual(["Ctrl+Alt"]);
    expect(depois.findIndex((c) => c.nome === "ler_config")).toBeLessThan(depois.indexOf(salvas[0]!));
    expect(depois.some((c) => c.nome === "ler_config")).toBe(true);
    semErros(a);
    await a.fechar();
  });

  it('"Tema" and "Onde ela fica" are the page\'s own lists: each opens in the palette and saves at once', async () => {
    const a = await abrir(basicas());
    await noPainel(a);
    await a.p.getByRole("button", { name: "Ajustes" }).click();
    await a.p.waitForSelector(".modal-de-ajustes");
    expect(await a.p.locator(".modal-de-ajustes select").count()).toBe(0);
    const salvo = (chave: string, valor: string) =>
      a.p.waitForFunction(([k, v]) => (window as unknown as Janela).__ponte_falsa.chamadas
        .some((c) => c.nome === "salvar_config" && (c.args.nova as Record<string, unknown>)[k!] === v), [chave, valor]);
    // By the mouse.
    const tema = a.p.getByRole("button", { name: "Tema", exact: true });
    expect(await tema.textContent()).toBe("Escuro");
    await tema.click();
    const temas = a.p.getByRole("listbox", { name: "Tema" });
    expect(await temas.getByRole("option").allTextContents()).toEqual(["Escuro", "Claro"]);
    expect(await temas.evaluate((l) => getComputedStyle(l).fontFamily.split(",")[0])).toBe('"Vozelo Sans"');
    await temas.getByRole("option", { name: "Claro" }).click();
    await salvo("tema", "claro");
    await a.p.waitForFunction(() => document.documentElement.getAttribute("data-tema") === "claro");
    expect(await tema.textContent()).toBe("Claro");
    // By the keyboard.
    const onde = a.p.getByRole("button", { name: "Onde ela fica", exact: true });
    expect(await onde.textContent()).toBe("Rodapé, no centro");
    await onde.focus();
    await a.p.keyboard.press("Enter");
    expect(await a.p.getByRole("listbox", { name: "Onde ela fica" }).getByRole("option").allTextContents()).toEqual(["Rodapé, no centro", "Onde eu arrastei"]);
    await a.p.keyboard.press("ArrowDown");
    await a.p.keyboard.press("Enter");
    await salvo("barra_ancora", "livre");
    expect(await onde.textContent()).toBe("Onde eu arrastei");
    // With the bar off it cannot be opened.
    await a.p.getByRole("switch", { name: "Mostrar a barra durante o ditado" }).click();
    await expect.poll(() => onde.isDisabled()).toBe(true);
    await onde.click({ force: true });
    expect(await a.p.getByRole("listbox").count()).toBe(0);
    semErros(a);
    await a.fechar();
  });

  it('"Testar colagem" pastes into its own field and says what happened', async () => {
    const a = await abrir(basicas(), { relogio: true });
    await noPainel(a);
    await a.p.getByRole("button", { name: "Ajustes" }).click();
    await a.p.waitForSelector(".modal-de-ajustes");
    const botao = a.p.getByRole("button", { name: "Testar colagem" });
    const campo = a.p.getByRole("textbox", { name: "Onde a colagem de teste cai" });
    const resultado = a.p.locator(".resultado-da-colagem");
    // Each reply of the program: what the fake does when called, and what the page then says.
    const casos: { nome: string; resposta: string; espera?: number; diz: string; campo: string }[] = [
      { nome: "pasted", resposta: "colar", diz: 'Colou: "Vozelo funcionando." chegou no campo, do jeito que chega nos outros apps.', campo: "Vozelo funcionando." },
      { nome: "sent, nothing arrived", resposta: "true", espera: 2000, diz: "Mandei colar, mas o texto não chegou no campo. Tenta de novo; se continuar, conta pra gente aqui embaixo.", campo: "" },
      { nome: "nothing in focus", resposta: "false", diz: "Não colei: nada em foco pra receber o texto. Clica no campo e tenta de novo.", campo: "" },
      { nome: "failed", resposta: "recusar", diz: "Não consegui colar. Outra colagem está em andamento; tenta de novo", campo: "" },
    ];
    for (const c of casos) {
      await a.p.evaluate((r) => {
        const ponte = (window as unknown as Janela).__ponte_falsa;
        if (r === "recusar") ponte.recusar("testar_colagem", "outra colagem está em andamento; tenta de novo");
        else ponte.responder("testar_colagem", (() => {
          // The program's paste lands where the focus is.
          (window as unknown as { __foco: string }).__foco = document.activeElement?.className ?? "";
          if (r === "colar") document.execCommand("insertText", false, "Vozelo funcionando.");
          return r !== "false";
        }) as never);
      }, c.resposta);
      await campo.fill("antes");
      await botao.click();
      if (c.espera) {
        await a.p.waitForFunction(() => document.querySelector(".resultado-da-colagem")?.textContent === "Colando…");
        await a.p.clock.runFor(c.espera);
      }
      await expect.poll(() => resultado.textContent(), { message: c.nome }).toBe(c.diz);
      expect(await campo.inputValue(), c.nome).toBe(c.campo);
      if (c.resposta !== "recusar") expect(await a.p.evaluate(() => (window as unknown as { __foco: string }).__foco), c.nome).toBe("campo-da-colagem");
      if (c.nome === "pasted") await a.p.screenshot({ path: join(artefatos, "ajustes-colagem.png") });
    }
    expect((await a.chamadas("testar_colagem")).map((c) => c.args)).toEqual(casos.map(() => ({ t: "Vozelo funcionando." })));
    semErros(a);
    await a.fechar();
  });

  it("a rejected save is shown and the stored settings come back", async () => {
    const a = await abrir(basicas(), { recusas: { salvar_config: "não consegui gravar config.json: disco cheio" } });
    await noPainel(a);
    await a.p.getByRole("button", { name: "Mudar para o tema claro" }).click();
    await a.p.waitForSelector(".erro-de-ajustes");
    expect(await a.p.locator(".erro-de-ajustes p").textContent()).toBe("Não salvei o ajuste: não consegui gravar config.json: disco cheio");
    expect(await a.p.evaluate(() => document.documentElement.getAttribute("data-tema"))).toBeNull();
    expect(await a.p.getByRole("button", { name: "Mudar para o tema claro" }).count()).toBe(1);
    await a.p.screenshot({ path: join(artefatos, "ajuste-recusado.png") });
    semErros(a);
    await a.fechar();
  });

  it("a setting the program changed since the page read it survives the next save", async () => {
    const a = await abrir(basicas());
    await noPainel(a);
    // The mode-switch hotkey changed natively: the stored record now differs from the page's copy.
    await a.p.evaluate((c) => (window as unknown as Janela).__ponte_falsa.responder("ler_config", c), config({ modo: "whatsapp", sugeriu_automatico: true }));
    await a.p.evaluate(() => (window as unknown as Janela).__ponte_falsa.emitir("vozelo:modo-trocado", "WhatsApp"));
    await a.p.waitForSelector(".troca-de-estilo-botao b >> text=WhatsApp");
    await a.p.getByRole("button", { name: "Mudar para o tema claro" }).click();
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "salvar_config"));
    const nova = (await a.chamadas("salvar_config")).at(-1)!.args.nova as { modo: string; sugeriu_automatico: boolean; tema: string };
    expect([nova.modo, nova.sugeriu_automatico, nova.tema]).toEqual(["whatsapp", true, "claro"]);
    semErros(a);
    await a.fechar();
  });

  it.each(["escuro", "claro"])("screenshots of the settings modal (%s)", async (tema) => {
    const a = await abrir(basicas({ ler_config: config({ tema }) as never }));
    await noPainel(a);
    await a.p.getByRole("button", { name: "Ajustes" }).click();
    await a.p.waitForSelector(".modal-de-ajustes");
    await a.p.screenshot({ path: join(artefatos, `ajustes-geral-${tema}.png`) });
    await a.p.getByRole("button", { name: "Dados e privacidade" }).click();
    await a.p.screenshot({ path: join(artefatos, `ajustes-privacidade-${tema}.png`) });
    semErros(a);
    await a.fechar();
  });
});

describe("Perfil", () => {
  it("a 1200 × 800 photo is sent as its centred square, 256 × 256 PNG", async () => {
    const a = await abrir(basicas({ perfil_salvar_foto: "data:image/png;base64,AAAA" }));
    await noPainel(a);
    await a.p.locator('.item-da-aba[data-aba="perfil"]').click();
    await a.p.waitForSelector(".foto-do-perfil");
    // A landscape picture: red side bands, a green centre square.
    const png = await a.p.evaluate(() => {
      const c = document.createElement("canvas");
      c.width = 1200;
      c.height = 800;
      const x = c.getContext("2d")!;
      x.fillStyle = "#ff0000";
      x.fillRect(0, 0, 1200, 800);
      x.fillStyle = "#00ff00";
      x.fillRect(200, 0, 800, 800);
      return c.toDataURL("image/png").split(",")[1]!;
    });
    await a.p.locator('input[type="file"]').setInputFiles({ name: "foto.png", mimeType: "image/png", buffer: Buffer.from(png, "base64") });
    await a.p.waitForFunction(() => (window as unknown as Janela).__ponte_falsa.chamadas.some((c) => c.nome === "perfil_salvar_foto"));
    const enviada = (await a.chamadas("perfil_salvar_foto"))[0]!.args.base64 as string;
    expect(enviada.startsWith("data:image/png;base64,")).toBe(true);
    const bytes = Buffer.from(enviada.split(",")[1]!, "base64");
    expect(bytes.subarray(1, 4).toString("latin1")).toBe("PNG");
    expect([bytes.readUInt32BE(16), bytes.readUInt32BE(20)]).toEqual([256, 256]);
    // Only the centre square was kept: its corners are green.
    const canto = await a.p.evaluate(async (endereco) => {
      const img = new Image();
      img.src = endereco;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = 256;
      c.height = 256;
      const x = c.getContext("2d")!;
      x.drawImage(img, 0, 0);
      return [...x.getImageData(1, 1, 1, 1).data.slice(0, 3), ...x.getImageData(254, 254, 1, 1).data.slice(0, 3)];
    }, enviada);
    expect(canto).toEqual([0, 255, 0, 0, 255, 0]);
    semErros(a);
    await a.fechar();
  });
});
