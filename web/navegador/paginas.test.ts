// Browser smoke test: each packed page (web/dist, as the build made it) is served from a local server on a
// free port and opened in Debian's Chromium, with the fake program side of the bridge put in first. Every
// page must render, without a console error, a page error or a refused request (a policy violation shows as
// a console error), and its screenshot goes to build/artefatos/.
import { mkdirSync, existsSync } from "node:fs";
import type { Server } from "node:http";
import { join } from "node:path";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ChamadaFeita } from "../src/teste/ponte_falsa";
import { CONFIG_PADRAO } from "../src/config_padrao";
import { abrirNavegador, artefatos, dist, ponteFalsaEmbrulhada, servir } from "./comum";

const paginas = [
  { arquivo: "index.html", largura: 1100, altura: 720, pronta: "#raiz .painel .conteudo h1" },
  { arquivo: "barra.html", largura: 392, altura: 112, pronta: "#barra .palco" },
  { arquivo: "notepad.html", largura: 480, altura: 600, pronta: "#raiz .notepad" },
];

// The panel shows its tabs once the settings and a signed-in account have arrived.
const respostas = {
  front_montou: null,
  ler_config: { ...CONFIG_PADRAO, onboarding_visto: true },
  conta_estado: { entrou: true, email: "ana@exemplo.com.br", cota: null, confirmar: false },
};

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

describe.each(paginas)("$arquivo", ({ arquivo, largura, altura, pronta }) => {
  it("renders with the fake bridge, without errors, and leaves a screenshot", async () => {
    const contexto = await browser.newContext({ viewport: { width: largura, height: altura } });
    const pagina = await contexto.newPage();
    const erros: string[] = [];
    pagina.on("console", (m) => {
      if (m.type() === "error") erros.push(`console: ${m.text()}`);
    });
    pagina.on("pageerror", (e) => erros.push(`página: ${e.message}`));
    pagina.on("requestfailed", (r) => erros.push(`pedido: ${r.url()} ${r.failure()?.errorText ?? ""}`));
    pagina.on("response", (r) => {
      if (r.status() >= 400) erros.push(`resposta: ${r.status()} ${r.url()}`);
    });
    await pagina.addInitScript({
      content: `window.__respostas_falsas = ${JSON.stringify(respostas)};\n${injetar}`,
    });

    await pagina.goto(`${endereco}/${arquivo}`);
    await pagina.waitForSelector(pronta, { state: "attached" });
    // An event the page does not listen to reaches it harmlessly, through the page's own bridge.
    await pagina.evaluate(() => (window as unknown as { __ponte_falsa: { emitir(e: string, d: unknown): void } })
      .__ponte_falsa.emitir("vozelo:nivel", 0.5));
    const chamadas = await pagina.evaluate(
      () => (window as unknown as { __ponte_falsa: { chamadas: ChamadaFeita[] } }).__ponte_falsa.chamadas,
    );
    if (arquivo === "index.html") {
      await pagina.waitForFunction(() =>
        (window as unknown as { __ponte_falsa: { chamadas: ChamadaFeita[] } }).__ponte_falsa.chamadas.some(
          (c) => c.nome === "front_montou",
        ),
      );
      expect(await pagina.locator(".conteudo h1").textContent()).toBe("Ditado");
    } else if (arquivo === "notepad.html") {
      expect(chamadas.map((c) => c.nome).sort()).toEqual(["ler_config", "listar_notas"]);
    } else if (arquivo === "barra.html") {
      // The bar asks for its profile and the dictation state at load, and reports what it paints (the shape a
      // window without a compositor is cut to), and nothing else.
      const esperadas = ["ler_perfil_barra", "estado_atual", "plugin:janela|forma"];
      expect(chamadas.map((c) => c.nome).filter((n) => !esperadas.includes(n))).toEqual([]);
    } else {
      expect(chamadas).toEqual([]);
    }
    await pagina.screenshot({ path: join(artefatos, `pagina-${arquivo.replace(".html", "")}.png`) });
    expect(erros).toEqual([]);
    await contexto.close();
  });
});
