// The Rascunho tab opened over the user's notes (none, or a long-time user's thousands): the time from the
// click on the tab to its list drawn, for the test, which reads the web process's memory before the click,
// once the list shows and once it has settled (`ocioso` seconds, the test's answer). With notes, pictures of
// the list at its top, scrolled to its middle and searching, and what each showed.
"use strict";
if (__sonda.pagina === "/index.html") {
  // How long the program takes to answer the page's listar_notas (as the page sees it: the call to its
  // answer) and how long that answer is; the rest of the time to the list is the page's own.
  const listagem = { ms: -1, tamanho: -1 };
  const ponte = window.webkit.messageHandlers.vozelo;
  const postar = ponte.postMessage.bind(ponte);
  ponte.postMessage = (m) => {
    if (JSON.parse(m).cmd !== "listar_notas") return postar(m);
    const t = performance.now();
    return Promise.resolve(postar(m)).then((r) => {
      listagem.ms = Math.round(performance.now() - t);
      listagem.tamanho = typeof r === "string" ? r.length : -1;
      return r;
    });
  };
  __sonda.rodar(async () => {
    const s = __sonda;
    const pausa = (ms) => new Promise((pronto) => setTimeout(pronto, ms));
    const quadro = () => new Promise((pronto) => requestAnimationFrame(() => requestAnimationFrame(pronto)));
    await s.esperar(() => s.achar(".painel"), "o painel");
    await s.esperar(() => !document.querySelector(".abertura"), "o fim da abertura");
    const { ocioso } = await s.sonda("antes");
    await pausa(ocioso * 1000);
    await s.sonda("parado");

    const aba = s.achar(".item-da-aba[data-aba=rascunho]");
    const inicio = performance.now();
    aba.click();
    // The list, or its empty text, drawn.
    for (;;) {
      if (document.querySelector(".lista-de-notas .nota-da-lista, .lista-de-notas .vazio")) break;
      if (performance.now() - inicio > 120000) throw new Error("a lista não apareceu em 2 min");
      await pausa(5);
    }
    await quadro();
    const ms = Math.round(performance.now() - inicio);
    const linhas = () => document.querySelectorAll(".nota-da-lista").length;
    const { ocioso: assentar } = await s.sonda("lista", { ms, linhas: linhas(), listagem });
    await pausa(assentar * 1000);
    await s.sonda("assentou");
    await s.semTour();
    if (!linhas()) return;

    const rolagem = s.achar(".rolagem-das-notas");
    const titulo = (li) => s.texto(li.querySelector(".nota-titulo"));
    // The titles of the rows whose middle lies inside the list's box.
    const aVista = () => {
      const caixa = (rolagem ?? document.querySelector(".lista-de-notas ul")).getBoundingClientRect();
      return [...document.querySelectorAll(".nota-da-lista")]
        .filter((li) => {
          const r = li.getBoundingClientRect();
          return r.top + r.height / 2 > caixa.top && r.top + r.height / 2 < caixa.bottom;
        })
        .map(titulo);
    };
    const topo = { linhas: linhas(), titulos: aVista(), atual: s.texto(s.achar(".nota-da-lista.atual")?.querySelector(".nota-titulo") ?? document.body) };
    await s.foto("rascunho-muitas-notas-topo");

    const linha = document.querySelector(".nota-da-lista").getBoundingClientRect().height;
    rolagem.scrollTop = 5000 * linha;
    await s.esperar(() => aVista()[0] === "Nota 4999", "as linhas do meio da lista", 10000).catch(() => {});
    const rolado = { linhas: linhas(), titulos: aVista() };
    await s.foto("rascunho-muitas-notas-rolado");

    await s.preencher(".lista-de-notas .busca", "nota 43");
    await s.esperar(() => aVista()[0] === "Nota 43", "o que a busca achou", 10000).catch(() => {});
    const busca = { linhas: linhas(), titulos: aVista() };
    await s.foto("rascunho-muitas-notas-busca");
    await s.sonda("viu", { topo, rolado, busca });
  });
}
