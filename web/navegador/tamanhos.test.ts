// Every screen of the panel at its default window size (980×700) and at 1280×800, in both themes: a
// screenshot of each (build/artefatos/tamanhos/) and the parts of the layout that can be measured — no
// placeholder wider than its field, the note's footer and toolbar on one line, the settings modal's close
// button clear of the controls it scrolls over, the onboarding's cards and a new style inside the window,
// and the controls drawn in the theme's colours (selects, focus rings) rather than the browser's own.
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { CONFIG_PADRAO } from "../src/config_padrao";
import type { RespostasFalsas } from "../src/teste/ponte_falsa";
import { ambienteDeTeste } from "./comum";

const ambiente = ambienteDeTeste("tamanhos");
const amostraDoAdmin = JSON.parse(readFileSync(resolve(__dirname, "..", "..", "tests", "dados", "painel_admin.json"), "utf8"));
const artefatos = ambiente.artefatos;

const ABAS = ["ditado", "rascunho", "dicionario", "estilos", "atalhos", "insights", "perfil"];
const agora = Math.floor(Date.now() / 1000);
const dia = Math.floor(Date.now() / 86_400_000);

// A signed-in user with something on every tab, every tour seen; the name is empty so its placeholder shows.
function respostas(tema: string, mudancas: Record<string, unknown> = {}): RespostasFalsas {
  return {
    front_montou: null, perfil_foto: null, listar_microfones: ["Microfone interno", "Headset com um nome bem comprido"],
    ler_config: { ...CONFIG_PADRAO, tema, onboarding_visto: true, nota_vista: "9.9.9", convite_feedback_visto: true, convite_instagram_visto: true, abas_vistas: ABAS, instalacao: "id-1", ...mudancas } as never,
    listar_ancoras: [["rodape", "Rodapé, no centro"], ["livre", "Onde eu arrastei"]],
    ler_dicionario: { termos: ["Vozelo", "Kubernetes"], correcoes: [{ de: "cloud code", para: "Claude Code" }], pacotes: [] } as never,
    ler_pacotes: [{ id: "tecnologia", nome: "Tecnologia", sobre: "Ferramentas do dia a dia.", termos: ["GitHub"], correcoes: 0, ligado: false }] as never,
    ler_estilos: [
      { id: "prompt", nome: "Prompt de IA", instrucao: "", embutido: true, quando: "Pra conversar com assistentes de IA", aprendidos: [] },
      { id: "whatsapp", nome: "WhatsApp", instrucao: "", embutido: true, quando: "Mensagem curta", aprendidos: [] },
      { id: "email", nome: "E-mail", instrucao: "", embutido: true, quando: "Mensagem com começo, meio e fim", aprendidos: [] },
    ] as never,
    apps_dos_modos: {}, lugares_vistos: [], novo_id_de_estilo: "estilo-novo",
    ler_atalhos: [{ gatilho: "meu email", texto: "ana@exemplo.com.br", ligado: true }] as never,
    listar_notas: [{
      id: "n1", titulo: "Ideias do vídeo", corpo: "<h2>Abertura</h2><p>Abrir com a pergunta do público.</p>", fixada: false,
      criada_em: "2025-01-01T10:00:00.000Z", atualizada_em: new Date(Date.now() - 7200_000).toISOString(),
    }, {
      id: "n2", titulo: "Roteiro comprido da apresentação de resultados do trimestre", corpo: "<p>Slides.</p>", fixada: false,
      criada_em: "2025-01-01T10:00:00.000Z", atualizada_em: "2025-03-12T15:00:00.000Z",
    }],
    conta_estado: { entrou: true, email: "ana@exemplo.com.br", confirmar: false, cota: null } as never,
    ler_historico: [
      { texto: "Oi, tudo bem? Amanhã eu passo aí às dez.", ms: 1400, em: agora - 120 },
      { texto: "", ms: 0, em: agora - 300, pendente: "0123456789abcdef0123456789abcdef", falha: "sem conexão" },
      { texto: "Revisar o contrato antes da reunião de sexta.", ms: 1800, em: agora - 90_000 },
    ],
    ler_estatisticas: {
      ditados: 42, palavras: 18_420, segundos_falados: 5400, ms_ciclo: 60_000, dia, ditados_hoje: 6, palavras_hoje: 1500, dias_seguidos: 3,
      dias: [{ dia, ditados: 6, palavras: 1500, segundos_falados: 420 }], horas: new Array(24).fill(0), segundos_economizados: 100,
      media_ms: 1500, palavras_por_minuto: 204.6, ppm_teclado: 40,
    } as never,
    perfil_dados: { nome: "", email: "ana@exemplo.com.br", criado_em: "2025-03-05T12:00:00Z" },
    salvar_config: null, salvar_notas: null, salvar_estilos: null, salvar_dicionario: null, medir: null, copiar: null, tocar_som: null,
    mic_teste: null, onboarding_libera_fora: null, origem_declarar: null,
  };
}

async function abrir(largura: number, altura: number, r: RespostasFalsas) {
  const contexto = await ambiente.browser.newContext({ viewport: { width: largura, height: altura }, reducedMotion: "reduce" });
  const p = await contexto.newPage();
  const erros: string[] = [];
  p.on("pageerror", (e) => erros.push(e.message));
  await p.addInitScript({ content: `window.__respostas_falsas = ${JSON.stringify(r)};\n${ambiente.injetar}` });
  await p.goto(`${ambiente.endereco}/index.html`);
  return { p, erros, fechar: () => contexto.close() };
}

// Single-line fields whose placeholder, in the field's own font, is wider than the room inside the field.
const placeholdersCortados = (p: Page) =>
  p.evaluate(() => {
    const regua = document.createElement("canvas").getContext("2d")!;
    const cortados: string[] = [];
    for (const campo of document.querySelectorAll<HTMLInputElement>("input[placeholder]")) {
      if (!campo.getClientRects().length) continue;
      const s = getComputedStyle(campo);
      regua.font = `${s.fontStyle} ${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
      const sala = campo.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
      const texto = regua.measureText(campo.placeholder).width;
      if (texto > sala + 0.5) cortados.push(`${campo.placeholder} (${Math.round(texto)} > ${Math.round(sala)})`);
    }
    return cortados;
  });

// How many lines an element's content sits on: the distinct vertical centres (4 px apart at least) of its
// children and of every line box of its text, so a child whose text wraps counts for each of its lines.
const linhasDe = (p: Page, seletor: string) =>
  p.locator(seletor).evaluate((el) => {
    const retangulos = [...el.children].filter((c) => c.getClientRects().length).map((c) => c.getBoundingClientRect());
    const textos = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let t = textos.nextNode(); t; t = textos.nextNode()) {
      if (!t.textContent?.trim()) continue;
      const faixa = document.createRange();
      faixa.selectNodeContents(t);
      retangulos.push(...faixa.getClientRects());
    }
    const centros: number[] = [];
    for (const r of retangulos) {
      const c = (r.top + r.bottom) / 2;
      if (r.height > 0 && !centros.some((x) => Math.abs(x - c) < 4)) centros.push(c);
    }
    return centros.length;
  });

// Selects left to the toolkit's drawing, or drawn without their arrow.
const semSetaDoTema = (p: Page) =>
  p.locator("select").evaluateAll((ss) => ss.filter((s) => s.getClientRects().length).flatMap((s) => {
    const estilo = getComputedStyle(s);
    return estilo.appearance !== "none" || estilo.backgroundImage === "none" ? [`select ${s.textContent?.slice(0, 20)}`] : [];
  }));

// What lies over something else, or past the window's sides, in the part of the page `seletor` names: the
// elements that show text of their own or take a click, pairwise (one inside the other does not count), and
// the scrolling frames that would need a sideways scroll.
const sobreposicoes = (p: Page, seletor: string) =>
  p.evaluate((seletor) => {
    const raizes = [...document.querySelectorAll<HTMLElement>(seletor)];
    const folhas: { el: Element; r: DOMRect }[] = [];
    const achados: string[] = [];
    const nome = (el: Element) => `${el.tagName.toLowerCase()}${el.className && typeof el.className === "string" ? "." + el.className.split(" ")[0] : ""} "${(el.textContent || el.getAttribute("placeholder") || el.getAttribute("title") || "").trim().slice(0, 24)}"`;
    for (const raiz of raizes)
      for (const el of [raiz, ...raiz.querySelectorAll("*")]) {
        const proprio = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent!.trim());
        if (!proprio && !el.matches("button, input, select, textarea, img, kbd")) continue;
        const r = el.getBoundingClientRect();
        const s = getComputedStyle(el);
        // A field's text stays inside its padding; a button drawn in that padding lies over no text.
        if (el.matches("input")) {
          r.x += parseFloat(s.paddingLeft);
          r.width -= parseFloat(s.paddingLeft) + parseFloat(s.paddingRight);
        }
        if (r.width < 1 || r.height < 1 || s.visibility === "hidden" || Number(s.opacity) === 0) continue;
        if (r.right > innerWidth + 0.5 || r.left < -0.5) achados.push(`${nome(el)} fora da janela (${Math.round(r.left)}..${Math.round(r.right)})`);
        folhas.push({ el, r });
      }
    for (let i = 0; i < folhas.length; i++)
      for (let j = i + 1; j < folhas.length; j++) {
        const a = folhas[i]!, b = folhas[j]!;
        if (a.el.contains(b.el) || b.el.contains(a.el)) continue;
        const x = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
        const y = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
        if (x > 1 && y > 1) achados.push(`${nome(a.el)} sobre ${nome(b.el)}`);
      }
    for (const raiz of raizes)
      for (const el of [raiz, ...raiz.querySelectorAll<HTMLElement>("*")]) {
        const s = getComputedStyle(el);
        if (/(auto|scroll)/.test(s.overflowX) && el.scrollWidth > el.clientWidth + 1) achados.push(`${nome(el)} rola de lado`);
      }
    return achados;
  }, seletor);

const caixa = (p: Page, seletor: string) => p.locator(seletor).first().evaluate((el) => {
  const r = el.getBoundingClientRect();
  return { topo: r.top, base: r.bottom, esquerda: r.left, direita: r.right, altura: r.height };
});

// The panel's window at 96 dpi and on a larger screen, then the page sizes the window leaves on a 1280×800
// work area at 120 and 144 dpi (125 % and 150 %): the size it opens at and the smallest it can be made.
const TAMANHOS: [number, number][] = [[980, 700], [1280, 800], [720, 560], [980, 592], [837, 485], [720, 485]];
const casos = TAMANHOS.flatMap(([largura, altura]) => ["escuro", "claro"].map((tema) => ({ largura, altura, tema })));

describe.each(casos)("$largura×$altura, $tema", ({ largura, altura, tema }) => {
  const foto = (p: Page, nome: string) => p.screenshot({ path: join(artefatos, `${nome}-${largura}x${altura}-${tema}.png`) });

  it("every tab: no placeholder cut, the note's footer and toolbar on one line each, themed controls", async () => {
    const a = await abrir(largura, altura, respostas(tema));
    await a.p.waitForSelector(".painel");
    await a.p.keyboard.press("Shift");
    await a.p.waitForSelector(".abertura", { state: "detached" });
    const cortados: string[] = [];
    const encavalados: string[] = [];
    for (const aba of ABAS) {
      await a.p.locator(`.item-da-aba[data-aba="${aba}"]`).click();
      await a.p.waitForSelector(`section.aba[data-aba="${aba}"] > *`);
      await a.p.waitForTimeout(50);
      await foto(a.p, aba);
      cortados.push(...(await placeholdersCortados(a.p)).map((c) => `${aba}: ${c}`));
      encavalados.push(...(await sobreposicoes(a.p, ".lateral, .cabecalho, section.aba")).map((c) => `${aba}: ${c}`));
      // The side bar whole, "Ajustes" and the version included.
      const lateral = await a.p.locator(".lateral").evaluate((l) => l.scrollHeight - l.clientHeight);
      expect.soft(lateral, `${aba}: a barra lateral rola (px)`).toBeLessThanOrEqual(0);
      // One typeface for the window: the tab's text in the frame's.
      const familias = await a.p.locator(`section.aba[data-aba="${aba}"]`).evaluate((s) =>
        [...new Set([s, ...s.querySelectorAll("p, span, h2, h3, button, input, li, strong, b")].map((e) => getComputedStyle(e).fontFamily.split(",")[0]))]);
      expect.soft(familias, `letra da aba ${aba}`).toEqual(['"Vozelo Sans"']);
      if (aba === "insights") {
        // The four number cards in one row, or two rows of two.
        const fileiras = await a.p.locator(".insights-cartoes .cartao-numero").evaluateAll((cs) => {
          const topos = new Map<number, number>();
          for (const c of cs) {
            const t = Math.round(c.getBoundingClientRect().top);
            topos.set(t, (topos.get(t) ?? 0) + 1);
          }
          return [...topos.values()];
        });
        expect.soft([[4], [2, 2]], `cartões do Insights: ${fileiras}`).toContainEqual(fileiras);
        // The share dialog: its card centred in it, each card telling its own figure.
        const naPagina = await a.p.locator(".previa-do-cartao").evaluate((c) => [c.querySelector(".numero")?.textContent, c.querySelector(".frase")?.textContent]);
        await a.p.getByRole("button", { name: "Compartilhar" }).click();
        await a.p.waitForSelector(".compartilhar");
        const centro = await a.p.locator(".compartilhar").evaluate((d) => {
          const fora = d.getBoundingClientRect();
          const dentro = d.querySelector(".cartao-para-postar")!.getBoundingClientRect();
          return Math.round(dentro.left - fora.left - (fora.right - dentro.right));
        });
        expect.soft(centro, "cartão fora do centro do diálogo (px)").toBe(0);
        // Its close button in its own header, beside the title.
        const fechar = await a.p.locator(".compartilhar").evaluate((d) => {
          const x = d.querySelector(".fechar")!.getBoundingClientRect();
          const cabeca = d.querySelector(".compartilhar-cabeca")!.getBoundingClientRect();
          return x.top >= cabeca.top && x.bottom <= cabeca.bottom && x.right <= cabeca.right;
        });
        expect.soft(fechar, "o × do diálogo do cartão no cabeçalho dele").toBe(true);
        const noDialogo = await a.p.locator(".cartao-para-postar").evaluate((c) => [c.querySelector(".numero")?.textContent, c.querySelector(".frase")?.textContent]);
        expect.soft(naPagina[1], "a frase do cartão da página").toMatch(/^é o tempo que eu não passei digitando\. Falei .+ palavras? a \d+ por minuto, enquanto o teclado faz \d+\.$/);
        expect.soft(["que eu não passei digitando essa semana.", "que eu já economizei sem digitar."], "a frase do cartão do diálogo").toContain(noDialogo[1]);
        await foto(a.p, "insights-compartilhar");
        await a.p.keyboard.press("Escape");
        await a.p.waitForSelector(".compartilhar", { state: "detached" });
      }
      if (aba === "dicionario") {
        // "Salvo." shows without moving what is below it.
        const antes = await caixa(a.p, '[data-guia="dic-pacotes"]');
        await a.p.locator('[data-guia="dic-termos"] input').first().fill("Aurora");
        await a.p.locator('[data-guia="dic-termos"] input').first().press("Enter");
        await a.p.waitForSelector(".aviso-salvamento.salvo");
        expect.soft((await caixa(a.p, '[data-guia="dic-pacotes"]')).topo - antes.topo, "o aviso de salvo empurrou a aba (px)").toBe(0);
        await foto(a.p, "dicionario-salvo");
      }
      if (aba === "rascunho") {
        // The hint is shown whole (on a line of its own where the editor is narrow), the buttons on one line.
        const dica = await a.p.locator(".rodape-da-nota .dica").evaluate((el) => ({
          texto: el.textContent, visivel: el.getClientRects().length > 0, cortada: el.scrollWidth > el.clientWidth + 1,
        }));
        expect.soft(dica, "dica do rodapé da nota").toEqual({ texto: "Clique aqui e segure WinAlt.", visivel: true, cortada: false });
        expect.soft(await linhasDe(a.p, ".rodape-da-nota"), "rodapé da nota").toBeLessThanOrEqual(2);
        expect.soft(await linhasDe(a.p, ".rodape-direita"), "botões do rodapé da nota").toBe(1);
        // The notes' search a field's height, the list below it taking the rest.
        expect.soft((await caixa(a.p, ".lista-de-notas .busca")).altura, "busca das notas (px)").toBeLessThan(48);
        // One row where the editor has the room; on a window a larger text scale leaves small, two at most.
        expect.soft(await linhasDe(a.p, ".barra-de-formatacao"), "barra de formatação").toBeLessThanOrEqual(largura >= 980 ? 1 : 2);
        // A cut title keeps clear of its age.
        const folgas = await a.p.locator(".nota-da-lista").evaluateAll((itens) => itens.map((li) => {
          const titulo = li.querySelector(".nota-titulo")!.getBoundingClientRect();
          const idade = li.querySelector(".nota-idade")!.getBoundingClientRect();
          return Math.round(idade.left - titulo.right);
        }));
        expect.soft(Math.min(...folgas), "folga entre o título e a idade").toBeGreaterThanOrEqual(6);
      }
      if (aba === "estilos") {
        // A new style's editor opens where it can be seen.
        await a.p.getByRole("button", { name: "Novo estilo" }).click();
        await a.p.waitForSelector(".editor-de-estilo");
        await a.p.waitForTimeout(400);
        const editor = await caixa(a.p, ".editor-de-estilo");
        expect.soft(editor.topo, "editor do estilo novo").toBeGreaterThanOrEqual(0);
        expect.soft(editor.base, "editor do estilo novo").toBeLessThanOrEqual(altura + 1);
        await foto(a.p, "estilos-novo");
        cortados.push(...(await placeholdersCortados(a.p)).map((c) => `estilos (novo): ${c}`));
      }
    }
    expect.soft(cortados).toEqual([]);
    expect.soft(encavalados, "nada sobre nada, nada além da janela").toEqual([]);

    // The correction of a dictation: its hint on one line.
    await a.p.locator('.item-da-aba[data-aba="ditado"]').click();
    await a.p.locator(".texto-do-ditado").first().click();
    await a.p.waitForSelector("textarea.correcao");
    const dica = await caixa(a.p, ".acoes-da-correcao .dica");
    const linha = await a.p.locator(".acoes-da-correcao .dica").evaluate((el) => parseFloat(getComputedStyle(el).lineHeight));
    expect.soft(dica.altura, "dica da correção").toBeLessThan(linha * 1.5);
    await a.p.locator(".linha.editando").screenshot({ path: join(artefatos, `ditado-correcao-${largura}x${altura}-${tema}.png`) });

    // Focus rings and selects in the theme's colours.
    const cores = await a.p.evaluate(() => {
      const raiz = getComputedStyle(document.documentElement);
      const emRgb = (cor: string) => {
        const el = document.createElement("div");
        el.style.color = cor;
        document.body.append(el);
        const rgb = getComputedStyle(el).color;
        el.remove();
        return rgb;
      };
      const busca = document.querySelector<HTMLInputElement>("input.busca")!;
      busca.focus();
      const s = getComputedStyle(busca);
      return {
        destaque: emRgb(raiz.getPropertyValue("--destaque")),
        superficie: emRgb(raiz.getPropertyValue("--superficie")),
        borda: s.borderColor, contorno: s.outlineStyle === "none" ? s.outlineStyle : s.outlineColor,
      };
    });
    expect.soft(cores.borda).toBe(cores.destaque);
    expect.soft(cores.contorno).not.toMatch(/^rgb\((0, 95, 204|16, 16, 16|0, 0, 0)\)$/);
    // A button reached by Tab shows the theme's ring, not the browser's blue one.
    await a.p.locator(".botao-tema").focus();
    await a.p.keyboard.press("Tab");
    await a.p.keyboard.press("Shift+Tab");
    const anel = await a.p.evaluate(() => {
      const s = getComputedStyle(document.activeElement!);
      return { estilo: s.outlineStyle, cor: s.outlineColor };
    });
    expect.soft(anel.estilo).not.toBe("none");
    expect.soft(anel.cor).toBe(cores.destaque);
    await foto(a.p, "foco");

    // The settings: every list the page's own, drawn as the fields are; the close button clear of what
    // scrolls under it.
    await a.p.locator(".botao-ajustes").click();
    await a.p.waitForSelector(".modal-de-ajustes");
    await a.p.waitForTimeout(50);
    expect.soft(await a.p.locator(".modal-de-ajustes select").count(), "select nativo nos ajustes").toBe(0);
    const fundos = await a.p.locator(".modal-de-ajustes .lista-botao").evaluateAll((ss) => ss.map((s) => getComputedStyle(s).backgroundColor));
    expect(fundos.length).toBe(3);
    expect.soft(fundos.filter((f) => f !== cores.superficie)).toEqual([]);
    await foto(a.p, "ajustes");
    expect.soft(await sobreposicoes(a.p, ".modal-lateral, .modal-corpo"), "ajustes: nada sobre nada").toEqual([]);
    // The microphone list opens in the palette and the panel's typeface; Escape closes it and not the settings.
    const microfone = a.p.getByRole("button", { name: "Microfone" });
    await microfone.scrollIntoViewIfNeeded();
    await microfone.click();
    const lista = a.p.getByRole("listbox", { name: "Microfone" });
    await lista.waitFor();
    const aparencia = await lista.evaluate((l) => {
      const s = getComputedStyle(l);
      return { fundo: s.backgroundColor, letra: s.fontFamily.split(",")[0] };
    });
    expect.soft(aparencia).toEqual({ fundo: cores.superficie, letra: '"Vozelo Sans"' });
    expect.soft(await lista.getByRole("option").allTextContents()).toEqual(["Padrão do sistema", "Microfone interno", "Headset com um nome bem comprido"]);
    await foto(a.p, "ajustes-microfone");
    await a.p.keyboard.press("Escape");
    await lista.waitFor({ state: "detached" });
    expect(await a.p.locator(".modal-de-ajustes").count()).toBe(1);
    // Opened by the keyboard, an entry picked is saved at once.
    await microfone.focus();
    await a.p.keyboard.press("ArrowDown");
    await lista.getByRole("option", { name: "Headset com um nome bem comprido" }).click();
    await a.p.waitForFunction(() => (window as unknown as { __ponte_falsa: { chamadas: { nome: string; args: { nova?: { microfone?: string } } }[] } })
      .__ponte_falsa.chamadas.some((c) => c.nome === "salvar_config" && c.args.nova?.microfone === "Headset com um nome bem comprido"));
    expect(await microfone.textContent()).toBe("Headset com um nome bem comprido");
    await a.p.locator(".modal-corpo").evaluate((c) => (c.scrollTop = 0));
    const sobrepostos: string[] = [];
    const corpo = a.p.locator(".modal-corpo");
    const fim = await corpo.evaluate((c) => c.scrollHeight - c.clientHeight);
    for (let y = 0; y <= fim + 40; y += 40) {
      sobrepostos.push(...await corpo.evaluate((c, topo) => {
        c.scrollTop = topo;
        const x = c.querySelector(".fechar")!.getBoundingClientRect();
        const achados: string[] = [];
        for (const el of c.querySelectorAll<HTMLElement>("input, select, button:not(.fechar), textarea, .opcao-rotulo")) {
          const r = el.getBoundingClientRect();
          if (!r.width || r.bottom <= c.getBoundingClientRect().top) continue;
          if (r.left < x.right && r.right > x.left && r.top < x.bottom && r.bottom > x.top)
            achados.push(`${topo}: ${el.tagName.toLowerCase()} ${(el.textContent || el.getAttribute("aria-label") || "").trim().slice(0, 30)}`);
        }
        return achados;
      }, y));
      if (y === 200) await foto(a.p, "ajustes-rolado");
    }
    expect.soft(sobrepostos).toEqual([]);
    await a.p.locator(".item-da-secao", { hasText: "Dados e privacidade" }).click();
    await a.p.waitForTimeout(50);
    expect.soft(await a.p.locator(".modal-corpo").evaluate((c) => c.scrollTop), "a outra seção abre no topo").toBe(0);
    await foto(a.p, "ajustes-privacidade");
    expect(a.erros).toEqual([]);
    await a.fechar();
  });

  it("the administrator's tab: the engine ladder's counts whole, inside the tab", async () => {
    const admin = { entrou: true, email: "admin@vozelo.teste", confirmar: false, cota: { teto: null, usadas: 0, proximo_bloqueado: false, sem_limpeza: false, admin: true } };
    const a = await abrir(largura, altura, { ...respostas(tema), conta_estado: admin as never, admin_painel: amostraDoAdmin as never });
    await a.p.waitForSelector(".painel");
    await a.p.keyboard.press("Shift");
    await a.p.waitForSelector(".abertura", { state: "detached" });
    await a.p.locator('.item-da-aba[data-aba="admin"]').click();
    await a.p.locator("details.escada summary").click();
    await a.p.waitForSelector(".degrau-contagem");
    const cortadas = await a.p.locator(".degrau").evaluateAll((linhas) => {
      const aba = document.querySelector("section.aba")!.getBoundingClientRect();
      return linhas.flatMap((li) => {
        const c = li.querySelector<HTMLElement>(".degrau-contagem")!;
        const r = c.getBoundingClientRect();
        const dentro = r.right <= Math.min(aba.right, li.getBoundingClientRect().right) + 0.5 && r.left >= aba.left - 0.5;
        return c.scrollWidth > c.clientWidth + 1 || !dentro ? [`${c.textContent} (${Math.round(r.left)}..${Math.round(r.right)})`] : [];
      });
    });
    await a.p.locator("details.escada").scrollIntoViewIfNeeded();
    await foto(a.p, "admin-escada");
    expect.soft(cortadas).toEqual([]);
    expect(a.erros).toEqual([]);
    await a.fechar();
  });

  it("the sign-in screen: its fields' placeholders whole, its card inside the window", async () => {
    const fora = { entrou: false, email: "", cota: null, confirmar: false };
    const a = await abrir(largura, altura, { ...respostas(tema), conta_estado: fora as never });
    await a.p.waitForSelector(".entrada.fase-pronto");
    await a.p.waitForTimeout(700);
    for (const modo of ["entrar", "criar"]) {
      await foto(a.p, `entrada-${modo}`);
      expect.soft(await placeholdersCortados(a.p), modo).toEqual([]);
      expect.soft(await sobreposicoes(a.p, ".entrada"), `${modo}: nada sobre nada`).toEqual([]);
      const cartao = await caixa(a.p, ".entrada-cartao");
      expect.soft(cartao.topo >= 0 && cartao.base <= altura, `${modo}: ${cartao.topo}..${cartao.base}`).toBe(true);
      // A form that fits does not scroll.
      expect.soft(await a.p.evaluate(() => document.scrollingElement!.scrollHeight - innerHeight), `${modo}: rolagem`).toBeLessThanOrEqual(0);
      if (modo === "entrar") await a.p.locator(".entrada button.link", { hasText: "Criar conta" }).click();
    }
    expect(a.erros).toEqual([]);
    await a.fechar();
  });

  it("the notepad at its default size: its toolbar on one row", async () => {
    const contexto = await ambiente.browser.newContext({ viewport: { width: 400, height: 520 }, reducedMotion: "reduce" });
    const p = await contexto.newPage();
    const r = { listar_notas: respostas(tema).listar_notas, ler_config: { tema }, salvar_notas: null };
    await p.addInitScript({ content: `window.__respostas_falsas = ${JSON.stringify(r)};\n${ambiente.injetar}` });
    await p.goto(`${ambiente.endereco}/notepad.html`);
    await p.waitForSelector(".editavel h2");
    await p.screenshot({ path: join(artefatos, `notepad-400x520-${tema}.png`) });
    expect.soft(await linhasDe(p, ".barra-de-formatacao"), "barra de formatação do bloquinho").toBe(1);
    await contexto.close();
  });

  it("the notepad and the bar in the panel's typeface, loaded", async () => {
    const contexto = await ambiente.browser.newContext({ viewport: { width: 400, height: 520 }, reducedMotion: "reduce" });
    const p = await contexto.newPage();
    const r = { ...respostas(tema), ler_perfil_barra: { atalho: "Ctrl+Alt", modo: "prompt", modo_rotulo: "Prompt de IA", sempre: false, tema } };
    await p.addInitScript({ content: `window.__respostas_falsas = ${JSON.stringify(r)};\n${ambiente.injetar}` });
    // Each page's families where text shows, and whether the face is really there (not a fallback).
    const letras = (seletores: string[]) => p.evaluate(async (ss) => {
      await document.fonts.ready;
      const familias = ss.flatMap((s) => [...document.querySelectorAll(s)].map((e) => `${s}: ${getComputedStyle(e).fontFamily}`));
      return { familias: [...new Set(familias)], carregada: document.fonts.check('14px "Vozelo Sans"') };
    }, seletores);
    await p.goto(`${ambiente.endereco}/index.html`);
    await p.waitForSelector(".painel");
    const doPainel = await p.evaluate(() => getComputedStyle(document.body).fontFamily);
    expect(doPainel.split(",")[0]).toBe('"Vozelo Sans"');
    await p.goto(`${ambiente.endereco}/notepad.html`);
    await p.waitForSelector(".editavel h2");
    const notepad = await letras(["body", ".marca", ".troca-botao", ".titulo-da-nota", ".formato", ".editavel", ".editavel h2", ".dica", ".copiar"]);
    expect.soft(notepad.familias.filter((f) => !f.endsWith(doPainel))).toEqual([]);
    expect.soft(notepad.carregada, "fonte do bloquinho").toBe(true);
    // The bar's preview of a phase, as it shows outside the program (no bridge).
    const semPonte = await ambiente.browser.newContext({ viewport: { width: 392, height: 112 }, reducedMotion: "reduce" });
    const barra = await Promise.all(["gravando", "pronto", "parado"].map(async (fase) => {
      const pb = await semPonte.newPage();
      await pb.goto(`${ambiente.endereco}/barra.html?fase=${fase}`);
      await pb.waitForSelector(`#barra .fase-${fase}`, { state: "attached" });
      return pb.evaluate(async (ss) => {
        await document.fonts.ready;
        const familias = ss.flatMap((s) => [...document.querySelectorAll(s)].map((e) => `${s}: ${getComputedStyle(e).fontFamily}`));
        return { familias, carregada: document.fonts.check('11px "Vozelo Sans"') };
      }, ["body", ".pilula", ".rotulo", ".chip", ".relogio", "kbd"]);
    })).then((rs) => ({ familias: [...new Set(rs.flatMap((r) => r.familias))], carregada: rs.every((r) => r.carregada) }));
    await semPonte.close();
    expect.soft(barra.familias.filter((f) => !f.endsWith(doPainel))).toEqual([]);
    expect.soft(barra.carregada, "fonte da barra").toBe(true);
    await contexto.close();
  });

  it("the onboarding's cards stay inside the window", async () => {
    const a = await abrir(largura, altura, respostas(tema, { onboarding_visto: false, abas_vistas: [], nota_vista: "" }));
    const fora: string[] = [];
    for (let i = 0; i < 12; i++) {
      const passo = await a.p.waitForSelector(".onboarding").then((o) => o.getAttribute("class"));
      const nome = passo!.replace(/.*passo-(\w+).*/, "$1");
      await a.p.waitForTimeout(50);
      const cartao = await caixa(a.p, ".cartao-do-onboarding");
      if (cartao.topo < 0 || cartao.base > altura) fora.push(`${nome}: ${Math.round(cartao.topo)}..${Math.round(cartao.base)}`);
      // a select drawn by the page, its arrow included
      for (const s of await semSetaDoTema(a.p)) fora.push(`${nome}: ${s}`);
      for (const s of await sobreposicoes(a.p, ".cartao-do-onboarding")) fora.push(`${nome}: ${s}`);
      // A step that fits does not scroll.
      const rola = await a.p.evaluate(() => document.scrollingElement!.scrollHeight - innerHeight);
      if (rola > 0) fora.push(`${nome}: rola ${rola} px`);
      await foto(a.p, `onboarding-${nome}`);
      if (nome === "pronto") break;
      // every step has a way on without a microphone or a dictation: its last button
      await a.p.locator(".acoes-do-onboarding button").last().click();
      await a.p.waitForFunction((c) => document.querySelector(".onboarding")?.getAttribute("class") !== c, passo);
    }
    expect.soft(fora).toEqual([]);
    expect(a.erros).toEqual([]);
    await a.fechar();
  });
});
