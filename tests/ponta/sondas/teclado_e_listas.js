// The tour's keys held with real key presses, the settings' paste test pasting for real, the page's own lists
// open, and the notepad and the bar in the panel's typeface, in the real windows, with pictures in both
// themes. The panel opens the notepad first (it stays above every window, so it is hidden again before the
// panel's pictures); each page reports what it measured.
"use strict";
const familia = (e) => getComputedStyle(e).fontFamily;
const quadro = () => new Promise((pronto) => requestAnimationFrame(() => requestAnimationFrame(pronto)));

if (__sonda.pagina === "/barra.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.esperar(() => document.querySelector("#barra > *"), "a barra montada");
    const carregada = await s.esperar(() => document.fonts.check('11px "Vozelo Sans"'), "a letra da barra", 10000).catch(() => false);
    await s.sonda("barra", { fonte: familia(document.body), carregada });
  });

if (__sonda.pagina === "/notepad.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    const barra = await s.esperar(() => document.querySelector(".barra-de-formatacao"), "a barra de formatação");
    await s.esperar(() => document.querySelector(".editavel h2"), "a nota no editor");
    await document.fonts.ready;
    // Rows: the distinct tops of the toolbar's buttons.
    const linhas = () => new Set([...barra.children].map((b) => Math.round(b.getBoundingClientRect().top))).size;
    const temas = {};
    for (const tema of ["escuro", "claro"]) {
      if (tema === "claro") document.documentElement.setAttribute("data-tema", "claro");
      else document.documentElement.removeAttribute("data-tema");
      await quadro();
      await s.foto(`notepad-400-${tema}`);
      temas[tema] = linhas();
    }
    await s.sonda("notepad", {
      largura: innerWidth,
      linhas: temas,
      fonte: familia(document.body),
      fontes: [...new Set([".titulo-da-nota", ".formato", ".editavel", ".copiar"].map((q) => familia(document.querySelector(q))))],
      carregada: document.fonts.check('14px "Vozelo Sans"'),
    });
    // Out of the way of the panel's pictures.
    await s.clicar('.acoes-da-janela button[title="Fechar"]');
  });

if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.esperar(() => s.achar(".painel"), "o painel");
    await s.esperar(() => !document.querySelector(".abertura"), "o fim da abertura");
    const relatorio = { fonte: familia(document.body), listas: {}, colagens: {} };

    // The notepad at its default size first, hidden again once it has reported.
    await s.abrirORascunho();
    await s.clicar('button[title="Abrir num post-it flutuante"]');
    await s.sonda("esperar_notepad");

    // The Ditado tab's tour, from the header's "?", moved by the keyboard alone.
    const titulo = () => s.texto(document.querySelector(".balao-do-tour h3") || document.createElement("i"));
    await s.clicar(".item-da-aba[data-aba=ditado]");
    await s.semTour();
    await s.clicar(".botao-do-tour");
    await s.esperar(() => document.querySelector(".balao-do-tour"), "o tour");
    const primeiro = titulo();
    await s.sonda("teclas", { teclas: ["Return"] });
    await s.esperar(() => titulo() !== primeiro, "o passo seguinte do tour", 5000);
    const segundo = titulo();
    const fora = [];
    const anotar = (ev) => {
      if (!ev.target.closest?.(".balao-do-tour")) fora.push(`${ev.target.tagName}.${ev.target.className}`);
    };
    document.addEventListener("focusin", anotar, true);
    await s.sonda("teclas", { teclas: ["Tab", "Tab", "Tab", "Tab", "Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"] });
    document.removeEventListener("focusin", anotar, true);
    const focado = document.activeElement?.closest(".balao-do-tour") ? "balão" : `${document.activeElement?.tagName}`;
    await s.foto("tour-teclado-escuro");
    await s.sonda("teclas", { teclas: ["Escape"] });
    await s.esperar(() => !document.querySelector(".balao-do-tour"), "o fim do tour", 5000);
    relatorio.tour = { primeiro, segundo, fora, focado };


    // The settings: the paste test pasting into its field, the lists open, in both themes.
    const ajustes = async () => {
      if (!document.querySelector(".modal-de-ajustes")) await s.clicar(".botao-ajustes");
      return s.esperar(() => document.querySelector(".modal-de-ajustes"), "os ajustes");
    };
    const colar = async (tema) => {
      await ajustes();
      // The paste goes to the window in front, which the test makes the panel.
      await s.sonda("focar");
      await s.clicar(".modal-de-ajustes button", "Testar colagem");
      const linha = await s.esperar(() => {
        const p = document.querySelector(".resultado-da-colagem");
        return p && s.texto(p) !== "Colando…" && p;
      }, "o resultado da colagem", 15000);
      const campo = document.querySelector(".campo-da-colagem");
      campo.scrollIntoView({ block: "center" });
      await s.foto(`ajustes-colagem-${tema}`);
      relatorio.colagens[tema] = { texto: s.texto(linha), campo: campo.value };
    };
    const abrirLista = async (rotulo, nome) => {
      const botao = await s.esperar(() => document.querySelector(`.lista-botao[aria-label="${rotulo}"]`), `a lista ${rotulo}`);
      botao.scrollIntoView({ block: "center" });
      botao.click();
      const lista = await s.esperar(() => document.querySelector(`[role=listbox][aria-label="${rotulo}"]`), `a lista ${rotulo} aberta`);
      if (!nome) return { botao, lista };
      await s.foto(nome);
      relatorio.listas[nome] = {
        opcoes: [...lista.querySelectorAll("[role=option]")].map(s.texto),
        fonte: familia(lista),
        dentro: lista.getBoundingClientRect().bottom <= innerHeight && lista.getBoundingClientRect().top >= 0,
      };
      return { botao, lista };
    };
    const fecharLista = async (botao) => {
      botao.click();
      await s.esperar(() => !document.querySelector("[role=listbox]"), "a lista fechada");
    };
    // The onboarding's microphone list, through "Ver a apresentação de novo"; `terminar` goes on to the end
    // by each step's last button.
    const microfone = async (tema, terminar) => {
      await ajustes();
      await s.clicar(".modal-de-ajustes button", "Ver a apresentação de novo");
      await s.esperar(() => s.achar(".abertura-do-onboarding"), "a abertura do onboarding");
      // The step starts once it has painted: a click before that is taken back by its start.
      await quadro();
      await new Promise((pronto) => setTimeout(pronto, 200));
      await s.clicar("button.primario", "Bora ver");
      await s.esperar(() => s.achar(".onda-do-onboarding"), "o passo do microfone");
      await fecharLista((await abrirLista("Microfone", `onboarding-microfone-${tema}`)).botao);
      if (!terminar) return;
      for (let i = 0; i < 10 && document.querySelector(".onboarding"); i++) {
        const passo = document.querySelector(".onboarding").className;
        const botoes = document.querySelectorAll(".acoes-do-onboarding button");
        botoes[botoes.length - 1].click();
        await s.esperar(() => document.querySelector(".onboarding")?.className !== passo, "o passo seguinte");
      }
      await s.esperar(() => s.achar(".painel .item-da-aba"), "o painel de volta");
    };
    const tourComTeclas = async (tema) => {
      await s.clicar(".item-da-aba[data-aba=ditado]");
      await s.semTour();
      await s.clicar(".botao-do-tour");
      await s.esperar(() => document.querySelector(".balao-do-tour"), "o tour de novo");
      await s.sonda("teclas", { teclas: ["Return"] });
      await s.esperar(() => titulo() === segundo, "o segundo passo", 5000);
      await s.foto(`tour-teclado-${tema}`);
      await s.sonda("teclas", { teclas: ["Escape"] });
      await s.esperar(() => !document.querySelector(".balao-do-tour"), "o fim do tour", 5000);
    };

    await colar("escuro");
    // The settings keep Shift+Tab too: from their first control it goes round to their last.
    {
      const modal = document.querySelector(".modal-de-ajustes");
      const fora = [];
      const anotar = (ev) => {
        if (!ev.target.closest?.(".modal-de-ajustes")) fora.push(`${ev.target.tagName}.${ev.target.className}`);
      };
      modal.querySelector("button").focus();
      document.addEventListener("focusin", anotar, true);
      await s.sonda("teclas", { teclas: ["shift+Tab", "shift+Tab", "Tab", "Tab"] });
      document.removeEventListener("focusin", anotar, true);
      relatorio.modal = { fora, dentro: modal.contains(document.activeElement) };
    }
    await fecharLista((await abrirLista("Tema", "lista-tema-escuro")).botao);
    await fecharLista((await abrirLista("Onde ela fica", "lista-onde-escuro")).botao);
    await microfone("escuro", true);

    await ajustes();
    const temas = await abrirLista("Tema", null);
    // Picked in the list itself: the panel turns light.
    [...temas.lista.querySelectorAll("[role=option]")].find((o) => s.texto(o) === "Claro").click();
    await s.esperar(() => document.documentElement.getAttribute("data-tema") === "claro", "o tema claro");
    await s.esperar(() => !document.querySelector("[role=listbox]"), "a lista fechada");
    await fecharLista((await abrirLista("Tema", "lista-tema-claro")).botao);
    await fecharLista((await abrirLista("Onde ela fica", "lista-onde-claro")).botao);
    await colar("claro");
    document.querySelector(".modal-de-ajustes .fechar").click();
    await s.esperar(() => !document.querySelector(".modal-de-ajustes"), "os ajustes fechados");
    await tourComTeclas("claro");
    await microfone("claro", false);
    await s.sonda("painel", relatorio);
  });
