// What every probe script shares: the page bridge's call, the "sonda" call to the test, waiting for what the
// page shows, and acting on it as a user would (a click, typing into a field). Loaded before the scenario's
// own part, in every page of the program.
"use strict";
(() => {
  const ponte = window.webkit.messageHandlers.vozelo;
  const chamar = async (cmd, args = {}) => {
    const r = await ponte.postMessage(JSON.stringify({ cmd, args }));
    const envelope = typeof r === "string" ? JSON.parse(r) : r;
    if ("erro" in envelope) throw new Error(envelope.erro);
    return envelope.ok;
  };
  // The answer of the test, once it has done its part of this step.
  const sonda = (passo, dados = {}) => chamar("sonda", { passo, ...dados });
  const pausa = (ms) => new Promise((pronto) => setTimeout(pronto, ms));
  // Polls `condicao` until it gives something; the page's own timers keep running meanwhile.
  const esperar = async (condicao, oque, ms = 30000) => {
    const fim = Date.now() + ms;
    for (;;) {
      const v = condicao();
      if (v) return v;
      if (Date.now() > fim) throw new Error(`esperei demais por ${oque}`);
      await pausa(50);
    }
  };
  const texto = (e) => (e.textContent || "").replace(/\s+/g, " ").trim();
  const achar = (seletor, conteudo) =>
    [...document.querySelectorAll(seletor)].find(
      (e) => conteudo === undefined || (conteudo instanceof RegExp ? conteudo.test(texto(e)) : texto(e) === conteudo),
    );
  // Clicks where a user would: at the element's centre, on whatever lies on top there. While something
  // covers it (a tour's veil, which that click closes) the click lands there and the next try reaches it.
  const clicar = async (seletor, conteudo) => {
    return esperar(() => {
      const e = achar(seletor, conteudo);
      if (!e) return null;
      e.scrollIntoView({ block: "center" });
      const r = e.getBoundingClientRect();
      const topo = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      if (!topo) return null;
      if (e === topo || e.contains(topo)) {
        e.click();
        return e;
      }
      topo.click();
      return null;
    }, `${seletor} ${conteudo ?? ""}`);
  };
  // Sets the field's value through its prototype's setter, as typing does, so the page's input handler sees it.
  const preencher = async (seletor, valor) => {
    const e = await esperar(() => achar(seletor), seletor);
    e.focus();
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(e), "value").set.call(e, valor);
    e.dispatchEvent(new Event("input", { bubbles: true }));
    return e;
  };
  // Waits until the opening layer is gone and the page has painted what it shows now, then asks the test
  // for a picture of the window (of the whole screen with `{ tela: true }`).
  const foto = async (nome, { tela = false } = {}) => {
    await esperar(() => !document.querySelector(".abertura"), "o fim da abertura");
    // Entrances and fades first, those running when the picture is asked; what loops for ever (a spinner)
    // or starts again with every new value (the level trace's short steps) does not hold the picture, or it
    // would be taken in a later phase.
    const entradas = document
      .getAnimations()
      .filter((a) => a.playState === "running" && a.effect?.getTiming().iterations !== Infinity);
    await esperar(() => entradas.every((a) => a.playState !== "running"), "o fim das animações", 10000).catch(() => {});
    await new Promise((pronto) => requestAnimationFrame(() => requestAnimationFrame(pronto)));
    return sonda("foto", tela ? { nome, tela } : { nome });
  };
  // Closes the tab's tour, so a picture shows the tab and not the balloon over it. A tour starts a moment
  // after its tab shows: it is given a second to come, which only delays the picture when none is due.
  const semTour = async () => {
    const fechar = await esperar(() => document.querySelector(".balao-do-tour .fechar-do-tour"), "o tour", 1000).catch(() => null);
    if (!fechar) return;
    fechar.click();
    await esperar(() => !document.querySelector(".balao-do-tour, .veu-do-tour, .destaque-do-tour"), "o fim do tour");
  };
  // The panel's Rascunho tab, open with its tour closed.
  const abrirORascunho = async () => {
    await esperar(() => achar(".painel"), "o painel");
    await clicar(".item-da-aba[data-aba=rascunho]");
    await semTour();
  };
  // Where the test clicks to reach a field: inside its first line, a little past its start (window coordinates).
  const pontoDe = (el) => {
    const r = el.getBoundingClientRect();
    return { x: Math.round(r.left + 40), y: Math.round(r.top + Math.min(20, r.height / 2)) };
  };
  // What lies over something else, or past the window's sides, inside the elements `seletor` names: the
  // elements that show text of their own or take a click, pairwise (one inside the other does not count; a
  // field counts inside its padding, where a button may be drawn), and the frames that scroll sideways.
  const sobreposicoes = (seletor) => {
    const raizes = [...document.querySelectorAll(seletor)];
    const folhas = [];
    const achados = [];
    const nome = (el) =>
      `${el.tagName.toLowerCase()}${typeof el.className === "string" && el.className ? "." + el.className.split(" ")[0] : ""} "${texto(el).slice(0, 24)}"`;
    for (const raiz of raizes)
      for (const el of [raiz, ...raiz.querySelectorAll("*")]) {
        const proprio = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
        if (!proprio && !el.matches("button, input, select, textarea, img, kbd")) continue;
        const r = el.getBoundingClientRect();
        const s = getComputedStyle(el);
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
        const a = folhas[i], b = folhas[j];
        if (a.el.contains(b.el) || b.el.contains(a.el)) continue;
        const x = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
        const y = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
        if (x > 1 && y > 1) achados.push(`${nome(a.el)} sobre ${nome(b.el)}`);
      }
    for (const raiz of raizes)
      for (const el of [raiz, ...raiz.querySelectorAll("*")])
        if (/(auto|scroll)/.test(getComputedStyle(el).overflowX) && el.scrollWidth > el.clientWidth + 1)
          achados.push(`${nome(el)} rola de lado`);
    return achados;
  };
  const rodar = (cenario) =>
    cenario().then(
      () => sonda("fim"),
      (e) => sonda("falhou", { erro: `${(e && e.message) || e}\n${(e && e.stack) || ""}` }),
    );
  window.__sonda = {
    chamar, sonda, esperar, achar, clicar, preencher, foto, semTour, abrirORascunho, pontoDe, rodar, texto, sobreposicoes,
    pagina: location.pathname,
  };
})();
