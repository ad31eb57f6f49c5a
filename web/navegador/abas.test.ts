// The Dicionário, Estilos, Atalhos and Insights tabs in Chromium, each mounted alone by the harness in
// navegador/abas/ (built here with the pages' policy), talking to the fake program side of the bridge: the
// refusals the tabs make themselves, the whole records they send, a refused save shown with the stored data
// read again, outside texts with markup shown as text, the share card saved and copied as a PNG, and
// screenshots of every tab in both themes (build/artefatos/abas/).
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import type { Browser, Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { POLITICA_DE_CONTEUDO } from "../src/comandos.gerado";
import { CONFIG_PADRAO } from "../src/config_padrao";
import type { ChamadaFeita, RespostasFalsas } from "../src/teste/ponte_falsa";
import { abrirNavegador, artefatos as raizDosArtefatos, cascaFalsa, ponteFalsaEmbrulhada } from "./comum";

const artefatos = join(raizDosArtefatos, "abas");
const XSS = '<img src=x onerror="window.__xss=1"><b>negrito</b>';

let pasta: string;
let servidor: Server;
let endereco: string;
let browser: Browser;
let injetar: string;

const tipos: Record<string, string> = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };

beforeAll(async () => {
  mkdirSync(artefatos, { recursive: true });
  pasta = mkdtempSync(join(tmpdir(), "vozelo-abas-"));
  await build({
    configFile: false,
    logLevel: "silent",
    root: join(__dirname, "abas"),
    base: "./",
    esbuild: { jsx: "automatic", jsxImportSource: "preact" },
    plugins: [
      {
        name: "vozelo-politica-de-conteudo",
        transformIndexHtml: () => [
          { tag: "meta", attrs: { "http-equiv": "Content-Security-Policy", content: POLITICA_DE_CONTEUDO }, injectTo: "head-prepend" },
        ],
      },
    ],
    build: { outDir: pasta, emptyOutDir: true, assetsInlineLimit: 0, rollupOptions: { input: join(__dirname, "abas", "abas.html") } },
  });
  servidor = createServer((pedido, resposta) => {
    const caminho = new URL(pedido.url ?? "/", "http://x").pathname;
    if (caminho === "/favicon.ico") return void resposta.writeHead(204).end();
    const arquivo = join(pasta, normalize(caminho));
    if (!arquivo.startsWith(pasta + "/") || !existsSync(arquivo)) return void resposta.writeHead(404).end();
    const tipo = tipos[extname(arquivo)] ?? "application/octet-stream";
    resposta.writeHead(200, { "Content-Type": `${tipo}; charset=utf-8` }).end(readFileSync(arquivo));
  });
  await new Promise<void>((pronto) => servidor.listen(0, "127.0.0.1", () => pronto()));
  endereco = `http://127.0.0.1:${(servidor.address() as AddressInfo).port}`;
  injetar = await ponteFalsaEmbrulhada();
  browser = await abrirNavegador();
});

afterAll(async () => {
  await browser?.close();
  await new Promise((fim) => servidor?.close(fim));
  if (pasta) rmSync(pasta, { recursive: true, force: true });
});

type Janela = {
  __ponte_falsa: {
    chamadas: ChamadaFeita[];
    recusar(nome: string, texto: string): void;
    responder(nome: string, resposta: unknown): void;
  };
  __xss?: number;
};

type Casca = Parameters<typeof cascaFalsa>[0];

async function abrir(aba: string, tema: string, respostas: RespostasFalsas, pronto: string, casca: Casca = {}) {
  const contexto = await browser.newContext({ viewport: { width: 1100, height: 800 } });
  const p = await contexto.newPage();
  const erros: string[] = [];
  p.on("console", (m) => m.type() === "error" && erros.push(m.text()));
  p.on("pageerror", (e) => erros.push(e.message));
  await p.addInitScript({
    content: `window.__respostas_falsas = ${JSON.stringify(respostas)};\n${injetar}\n${cascaFalsa(casca)}`,
  });
  await p.goto(`${endereco}/abas.html?aba=${aba}&tema=${tema}`);
  await p.waitForSelector(pronto);
  return { p, erros, fechar: () => contexto.close() };
}

const chamadasDe = (p: Page, nome: string) =>
  p.evaluate(
    (n) => (window as unknown as Janela).__ponte_falsa.chamadas.filter((c) => c.nome === n).map((c) => c.args),
    nome,
  );
const esperarChamada = (p: Page, nome: string, quantas = 1) =>
  p.waitForFunction(
    ([n, q]) => (window as unknown as Janela).__ponte_falsa.chamadas.filter((c) => c.nome === n).length >= (q as number),
    [nome, quantas] as const,
    { timeout: 5000 },
  );
const semXss = async (p: Page) => {
  expect(await p.evaluate(() => (window as unknown as Janela).__xss)).toBeUndefined();
  expect(await p.locator("section.aba img, section.aba b").count()).toBe(0);
};

const PACOTES = [
  { id: "tecnologia", nome: `Tecnologia ${XSS}`, sobre: `Ferramentas ${XSS}`, termos: ["GitHub", "Docker", XSS], correcoes: 1, ligado: true },
  { id: "ingles-do-dia", nome: "Inglês do dia a dia", sobre: "Palavras em inglês do trabalho.", termos: ["deadline"], correcoes: 0, ligado: false },
];
const DICIONARIO = { termos: ["Vozelo", XSS], correcoes: [{ de: "cloud code", para: `Claude Code ${XSS}` }], pacotes: ["tecnologia"] };

describe.each(["escuro", "claro"])("tabs (%s)", (tema) => {
  it("Dicionário: a duplicate term is refused, the last pack off sends an empty list, markup stays text", async () => {
    const { p, erros, fechar } = await abrir(
      "dicionario",
      tema,
      { ler_dicionario: DICIONARIO, ler_pacotes: PACOTES, salvar_dicionario: null, testar_texto: XSS },
      ".aba-dicionario .pacote",
    );
    await semXss(p);
    expect(await p.locator(".aba-dicionario .chip-texto").allTextContents()).toEqual(["Vozelo", XSS]);
    expect(await p.locator(".nome-do-pacote").first().textContent()).toBe(`Tecnologia ${XSS}`);

    const termo = p.getByPlaceholder("Ex: Ana Paula, Acme, Projeto Aurora");
    await termo.fill("VOZELO");
    await termo.press("Enter");
    expect(await p.locator(".nota-do-termo").textContent()).toBe('"VOZELO" já está no dicionário.');
    expect(await termo.inputValue()).toBe("");
    expect(await chamadasDe(p, "salvar_dicionario")).toHaveLength(0);

    await p.locator(".interruptor", { hasText: "Tecnologia" }).click();
    await esperarChamada(p, "salvar_dicionario");
    const [salvo] = (await chamadasDe(p, "salvar_dicionario")) as { novo: { pacotes: unknown; termos: string[] } }[];
    expect(salvo!.novo.pacotes).toEqual([]);
    expect(salvo!.novo.termos).toEqual(["Vozelo", XSS]);
    await p.waitForSelector(".aviso-salvamento.salvo");

    await p.getByPlaceholder("Digite como o ditado costuma sair errado").fill("cloud code");
    await p.getByRole("button", { name: "Testar" }).click();
    await p.waitForSelector(".resultado-do-teste");
    expect(await p.locator(".resultado-do-teste").textContent()).toBe(XSS);
    await p.locator(".pacote .botao-texto").first().click();
    await semXss(p);
    await p.screenshot({ path: join(artefatos, `dicionario-${tema}.png`), fullPage: true });
    expect(erros).toEqual([]);
    await fechar();
  });

  it("Atalhos: a two-letter trigger is refused, a refused save is shown and the stored list comes back", async () => {
    const guardados = [
      { gatilho: "manda pro meu pix", texto: "chave@exemplo.com.br", ligado: true },
      { gatilho: `assinatura ${XSS}`, texto: `Ana\n${XSS}`, ligado: false },
    ];
    const { p, erros, fechar } = await abrir("atalhos", tema, { ler_atalhos: guardados, salvar_atalhos: null }, ".atalho");
    await semXss(p);
    expect(await p.locator(".contador").textContent()).toBe("1 ligado");
    const gatilho = p.getByPlaceholder("O que você fala (ex: minha assinatura)");
    const texto = p.getByPlaceholder("O que entra no lugar. Pode ter várias linhas.");
    await gatilho.fill("oi");
    await texto.fill("Olá, tudo bem?");
    await p.getByRole("button", { name: "Criar atalho" }).click();
    expect(await p.locator(".erro-do-atalho").textContent()).toBe(
      "Gatilho curto demais. Use pelo menos 3 letras, senão ele dispara no meio de qualquer frase.",
    );
    expect(await chamadasDe(p, "salvar_atalhos")).toHaveLength(0);
    await p.screenshot({ path: join(artefatos, `atalhos-${tema}.png`), fullPage: true });

    await p.evaluate(() => (window as unknown as Janela).__ponte_falsa.recusar("salvar_atalhos", `disco cheio ${'<img src=x onerror="window.__xss=1">'}`));
    await gatilho.fill("olá");
    await p.getByRole("button", { name: "Criar atalho" }).click();
    await p.waitForSelector(".aviso-salvamento.recusado");
    expect(await p.locator(".texto-da-recusa").textContent()).toBe('disco cheio <img src=x onerror="window.__xss=1">');
    await esperarChamada(p, "ler_atalhos", 2);
    await p.waitForFunction(() => document.querySelectorAll(".atalho").length === 2);
    expect(await p.locator(".atalho .gatilho").allTextContents()).toEqual(["manda pro meu pix", `assinatura ${XSS}`]);
    // What the user typed is back in the form, to try again.
    expect(await gatilho.inputValue()).toBe("olá");
    expect(await texto.inputValue()).toBe("Olá, tudo bem?");
    const [enviado] = (await chamadasDe(p, "salvar_atalhos")) as { novos: { gatilho: string }[] }[];
    expect(enviado!.novos.map((a) => a.gatilho)).toEqual(["manda pro meu pix", `assinatura ${XSS}`, "olá"]);
    await semXss(p);
    await p.screenshot({ path: join(artefatos, `atalhos-recusado-${tema}.png`), fullPage: true });
    expect(erros).toEqual([]);
    await fechar();
  });

  it("Estilos: deleting the active custom style selects prompt", async () => {
    const estilos = [
      { id: "prompt", nome: "Prompt", instrucao: "Contexto: prompt.", embutido: true, quando: "Pra falar com IA", aprendidos: [`Nunca usar ${XSS}`] },
      { id: "whatsapp", nome: "WhatsApp", instrucao: "Contexto: WhatsApp.", embutido: true, quando: "Conversa rápida", aprendidos: [] },
      { id: "cru", nome: "Cru", instrucao: "", embutido: true, quando: "Do jeito que saiu", aprendidos: [] },
      { id: "ata", nome: `Ata ${XSS}`, instrucao: `Formal ${XSS}`, embutido: false, quando: `Reuniões ${XSS}`, aprendidos: [] },
    ];
    const config = { ...CONFIG_PADRAO, modo: "ata", modo_automatico: false, tema, atalho: "Ctrl+Alt" };
    const { p, erros, fechar } = await abrir(
      "estilos",
      tema,
      { ler_estilos: estilos, ler_config: config, salvar_config: null, salvar_estilos: null, lugares_vistos: [], apps_dos_modos: {}, novo_id_de_estilo: "estilo-novo" },
      ".cartao-estilo.ativo",
    );
    await semXss(p);
    expect(await p.locator('.cartao-estilo[data-estilo="prompt"] .botao-texto').count()).toBe(0);
    await p.screenshot({ path: join(artefatos, `estilos-${tema}.png`), fullPage: true });
    await p.locator('.cartao-estilo[data-estilo="ata"] .botao-texto').click();
    expect(await p.locator(".editor-de-estilo input").first().inputValue()).toBe(`Ata ${XSS}`);
    await p.screenshot({ path: join(artefatos, `estilos-editando-${tema}.png`), fullPage: true });
    // The mode-switch hotkey changed natively since the tab read the settings.
    const mudada = { ...config, atalho_modo: "Ctrl+Shift+M" };
    await p.evaluate((c) => (window as unknown as Janela).__ponte_falsa.responder("ler_config", c), mudada);
    await p.getByRole("button", { name: "Apagar" }).click();
    await esperarChamada(p, "salvar_estilos");
    await esperarChamada(p, "salvar_config");
    const [lista] = (await chamadasDe(p, "salvar_estilos")) as { novos: { id: string }[] }[];
    expect(lista!.novos.map((e) => e.id)).toEqual(["prompt", "whatsapp", "cru"]);
    const [cfg] = (await chamadasDe(p, "salvar_config")) as { nova: Record<string, unknown> }[];
    // The whole stored record, read again right before the write, with only the mode changed.
    expect(cfg!.nova).toEqual({ ...mudada, modo: "prompt" });
    await p.waitForSelector('.cartao-estilo.ativo[data-estilo="prompt"]');

    await p.getByRole("button", { name: "Novo estilo" }).click();
    await esperarChamada(p, "salvar_estilos", 2);
    expect(await chamadasDe(p, "novo_id_de_estilo")).toEqual([{ nome: "Estilo novo" }]);
    const novos = ((await chamadasDe(p, "salvar_estilos")) as { novos: { id: string; embutido: boolean }[] }[])[1]!.novos;
    expect(novos.at(-1)).toEqual({ id: "estilo-novo", nome: "Estilo novo", instrucao: "", embutido: false, quando: "", aprendidos: [] });
    expect(await p.locator('.cartao-estilo[data-estilo="estilo-novo"] .editor-de-estilo input').first().inputValue()).toBe("Estilo novo");
    expect(erros).toEqual([]);
    await fechar();
  });

  it("Estilos with automatic mode: apps per style and the app chooser", async () => {
    const estilos = [
      { id: "prompt", nome: "Prompt", instrucao: "", embutido: true, quando: "", aprendidos: [] },
      { id: "email", nome: "E-mail", instrucao: "", embutido: true, quando: "", aprendidos: [] },
      { id: "cru", nome: "Cru", instrucao: "", embutido: true, quando: "", aprendidos: [] },
    ];
    // The built-in tables hold several keys per program and name each key by itself.
    const prompt = [
      { chave: "chatgpt.exe", nome: "Chatgpt", embutido: true },
      { chave: "idea64.exe", nome: "Idea64", embutido: true },
      { chave: "chatgpt", nome: "Chatgpt", embutido: true },
    ];
    const apps = { email: [{ chave: "correio.exe", nome: `Outlook ${XSS}`, embutido: false }], prompt };
    const depois = { ...apps, email: [...apps.email, { chave: "slack.exe", nome: "Slack", embutido: false }] };
    const { p, erros, fechar } = await abrir(
      "estilos",
      tema,
      {
        ler_estilos: estilos,
        ler_config: { ...CONFIG_PADRAO, modo: "prompt", modo_automatico: true },
        lugares_vistos: [{ chave: "slack.exe", nome: `Slack ${XSS}`, modo_hoje: "WhatsApp" }],
        apps_dos_modos: apps,
        app_no_modo: depois,
        app_fora_do_modo: { ...depois, prompt: prompt.filter((a) => a.chave === "idea64.exe") },
      },
      ".cartao-estilo .chip.app",
    );
    const doPrompt = p.locator('.cartao-estilo[data-estilo="prompt"] .chip.app .chip-texto');
    expect(await doPrompt.allTextContents()).toEqual(["ChatGPT", "IntelliJ IDEA"]);
    expect(await p.locator('.cartao-estilo[data-estilo="cru"] .apps-do-estilo').count()).toBe(0);
    await p.locator('.cartao-estilo[data-estilo="email"] .chip-botao', { hasText: "App" }).click();
    expect(await p.locator(".escolha-titulo").textContent()).toBe("Usar E-mail em:");
    await semXss(p);
    await p.screenshot({ path: join(artefatos, `estilos-automatico-${tema}.png`), fullPage: true });
    await p.locator(".escolha-de-app .chip-botao", { hasText: "Slack" }).click();
    await esperarChamada(p, "app_no_modo");
    expect(await chamadasDe(p, "app_no_modo")).toEqual([{ chave: "slack.exe", modo: "email" }]);
    await p.waitForSelector(".escolha-de-app", { state: "detached" });
    expect(await p.locator('.cartao-estilo[data-estilo="email"] .chip.app .chip-texto').allTextContents()).toEqual([
      `Outlook ${XSS}`,
      "Slack",
    ]);
    // Taking the program out of the mode takes out every key that stands for it.
    await p.getByRole("button", { name: "Não usar o modo Prompt no ChatGPT", exact: true }).click();
    await esperarChamada(p, "app_fora_do_modo", 2);
    expect(await chamadasDe(p, "app_fora_do_modo")).toEqual([{ chave: "chatgpt.exe" }, { chave: "chatgpt" }]);
    await p.waitForFunction(() => document.querySelectorAll('.cartao-estilo[data-estilo="prompt"] .chip.app').length === 1);
    expect(await doPrompt.allTextContents()).toEqual(["IntelliJ IDEA"]);
    expect(await chamadasDe(p, "salvar_config")).toHaveLength(0);
    expect(erros).toEqual([]);
    await fechar();
  });

  it("Insights: a first day of use is one day among the 30 of the chart, at its right end", async () => {
    const umDia = {
      ditados: 3, palavras: 120, segundos_falados: 50, ms_ciclo: 0, dia: 20_400, ditados_hoje: 3, palavras_hoje: 120, dias_seguidos: 1,
      dias: [{ dia: 20_400, ditados: 3, palavras: 120, segundos_falados: 50 }], horas: new Array(24).fill(0).map((_, h) => (h === 10 ? 3 : 0)),
      segundos_economizados: 130, media_ms: 1500, palavras_por_minuto: 144, ppm_teclado: 40,
    };
    const { p, erros, fechar } = await abrir("insights", tema, { ler_estatisticas: umDia, abrir_url: null }, ".insights-marco");
    const grafico = (await p.locator(".grafico-dias").boundingBox())!;
    expect(await p.locator(".grafico-dias .coluna").count()).toBe(30);
    const barras = await p.locator(".grafico-dias .barra").all();
    expect(barras).toHaveLength(1);
    const barra = (await barras[0]!.boundingBox())!;
    expect(barra.width).toBeLessThan(grafico.width / 25);
    expect(Math.abs(barra.x + barra.width - (grafico.x + grafico.width))).toBeLessThan(1);
    await p.locator(".grafico-dias").screenshot({ path: join(artefatos, `insights-um-dia-${tema}.png`) });
    expect(erros).toEqual([]);
    await fechar();
  });

  it("Insights: the share card is saved and copied as a PNG", async () => {
    const hoje = 20_400;
    const estatisticas = {
      ditados: 412,
      palavras: 18_420,
      segundos_falados: 7900,
      ms_ciclo: 0,
      dia: hoje,
      ditados_hoje: 9,
      palavras_hoje: 380,
      dias_seguidos: 6,
      dias: Array.from({ length: 34 }, (_, i) => ({ dia: hoje - 33 + i, ditados: (i * 7) % 13, palavras: ((i * 37) % 23) * 40, segundos_falados: ((i * 37) % 23) * 14 })),
      horas: Array.from({ length: 24 }, (_, h) => (h >= 8 && h <= 22 ? ((h * 5) % 17) + 2 : 0)),
      segundos_economizados: 19_730,
      media_ms: 1840,
      palavras_por_minuto: 139.9,
      ppm_teclado: 40,
    };
    const { p, erros, fechar } = await abrir(
      "insights",
      tema,
      { ler_estatisticas: estatisticas, salvar_imagem_em: null, copiar_imagem: null, abrir_url: null },
      ".insights-marco",
      { "plugin:dialogo|salvar": { ok: "/home/u/Imagens/meu cartão.png" } },
    );
    expect(await p.locator(".marco-rotulo").textContent()).toBe("Marco: 3 horas");
    expect(await p.locator(".cartao-numero strong").allTextContents()).toEqual(["5h 28min", "18 mil", "140", "1.8s"]);
    await p.screenshot({ path: join(artefatos, `insights-${tema}.png`), fullPage: true });
    await p.getByRole("button", { name: "Compartilhar" }).click();
    await p.screenshot({ path: join(artefatos, `insights-compartilhar-${tema}.png`) });
    await p.getByRole("button", { name: "Salvar imagem" }).click();
    await p.getByRole("button", { name: "Imagem salva!" }).waitFor();
    expect(await p.evaluate(() => (window as unknown as { __casca: ChamadaFeita[] }).__casca)).toEqual([
      {
        nome: "plugin:dialogo|salvar",
        args: { titulo: "Salvar imagem", nome: "vozelo.png", filtros: [{ nome: "Imagem PNG", extensoes: ["png"] }] },
      },
    ]);
    expect(await chamadasDe(p, "salvar_imagem")).toEqual([]);
    const [salvo] = (await chamadasDe(p, "salvar_imagem_em")) as { caminho: string; base64: string }[];
    expect(salvo!.caminho).toBe("/home/u/Imagens/meu cartão.png");
    const png = Buffer.from(salvo!.base64, "base64");
    expect(png.subarray(0, 8)).toEqual(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
    // Three times the card's 360 × 440 CSS pixels at a pixel ratio of 1.
    expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([1080, 1320]);
    writeFileSync(join(artefatos, `cartao-${tema}.png`), png);
    // The saved picture is the preview: brought down to the card's size, it differs from a screenshot of the
    // card by no more than the smoothing of its edges (a few rows at the edges of the big figure, where the
    // screen's glyphs snap to whole pixels); a line laid out elsewhere makes a hundred rows differ.
    const previa = await p.locator(".cartao-para-postar").screenshot({ path: join(artefatos, `cartao-previa-${tema}.png`) });
    const diferenca = await p.evaluate(
      async ([salvoB64, previaB64]) => {
        const imagem = (b64: string) =>
          new Promise<HTMLImageElement>((pronto, falhou) => {
            const i = new Image();
            i.onload = () => pronto(i);
            i.onerror = falhou;
            i.src = `data:image/png;base64,${b64}`;
          });
        const [a, b] = await Promise.all([imagem(salvoB64), imagem(previaB64)]);
        const pixels = (i: HTMLImageElement) => {
          const c = document.createElement("canvas");
          c.width = b.naturalWidth;
          c.height = b.naturalHeight;
          const ctx = c.getContext("2d")!;
          ctx.drawImage(i, 0, 0, c.width, c.height);
          return ctx.getImageData(0, 0, c.width, c.height).data;
        };
        const [x, y] = [pixels(a), pixels(b)];
        const [largura, altura] = [b.naturalWidth, b.naturalHeight];
        // Rows of the card (its rounded corners left out) whose pixels differ on average by more than 24 of
        // 255, with the screenshot moved by up to a pixel (the dialog is centred, so the card may sit between
        // two pixels of the screen).
        const comparar = (dx: number, dy: number) => {
          const linhasDiferentes: number[] = [];
          let total = 0;
          for (let linha = 2; linha < altura - 2; linha++) {
            let soma = 0;
            for (let col = 20; col < largura - 20; col++) {
              const k = (linha * largura + col) * 4;
              const j = ((linha + dy) * largura + col + dx) * 4;
              soma += Math.abs(x[k]! - y[j]!) + Math.abs(x[k + 1]! - y[j + 1]!) + Math.abs(x[k + 2]! - y[j + 2]!);
            }
            const media = soma / ((largura - 40) * 3);
            total += media;
            if (media > 24) linhasDiferentes.push(linha);
          }
          return { dx, dy, linhasDiferentes, media: total / (altura - 4) };
        };
        const tentativas = [-1, 0, 1].flatMap((dx) => [-1, 0, 1].map((dy) => comparar(dx, dy)));
        return tentativas.reduce((melhor, t) => (t.media < melhor.media ? t : melhor));
      },
      [salvo!.base64, previa.toString("base64")] as const,
    );
    expect(diferenca.linhasDiferentes.length, JSON.stringify(diferenca)).toBeLessThanOrEqual(6);
    expect(diferenca.media, JSON.stringify(diferenca)).toBeLessThan(4);
    await p.getByRole("button", { name: "Copiar" }).click();
    await p.getByRole("button", { name: "Copiada!" }).waitFor();
    const [copiado] = (await chamadasDe(p, "copiar_imagem")) as { base64: string }[];
    expect(Buffer.from(copiado!.base64, "base64").subarray(1, 4).toString()).toBe("PNG");
    // The dialog cancelled: nothing saved, nothing said, the button usable again.
    await p.evaluate(() => {
      (window as unknown as { __casca_roteiro: Casca }).__casca_roteiro["plugin:dialogo|salvar"] = { ok: null };
    });
    await p.getByRole("button", { name: "Salvar imagem" }).click();
    await p.waitForFunction(() => (window as unknown as { __casca: unknown[] }).__casca.length === 2);
    await p.getByRole("button", { name: "Salvar imagem", disabled: false }).waitFor();
    expect(await chamadasDe(p, "salvar_imagem_em")).toHaveLength(1);
    expect(await p.getByText("Imagem salva!").count()).toBe(0);
    await p.getByRole("button", { name: "Fechar" }).click();
    await p.waitForSelector(".compartilhar", { state: "detached" });
    expect(erros).toEqual([]);
    await fechar();
  });
});
