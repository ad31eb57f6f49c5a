// The panel in front when a dictation's text is ready, twice: first with no text field in focus (nothing may
// land, the history marks the entry), then with the focus in the history's search field (the text lands
// there). The probe keeps what the program tells the pages of each finished dictation and reports it with
// what the page shows.
"use strict";
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.esperar(() => s.achar(".painel"), "o painel");
    const concluidos = [];
    const daPagina = window.__vozelo_evento;
    window.__vozelo_evento = (nome, dados) => {
      if (nome === "vozelo:ditado") concluidos.push(dados);
      return daPagina(nome, dados);
    };
    await s.esperar(() => !document.querySelector(".abertura"), "o fim da abertura");
    await s.semTour();
    const busca = await s.esperar(() => s.achar(".busca"), "a busca");

    // The window in front with the focus on the page itself, as after a click on its background.
    await s.sonda("focar");
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
    await s.sonda("sem_campo");
    const linha = await s.esperar(() => s.achar(".linha.nao-colada"), "a marca no histórico", 20000);
    await s.foto("painel-ditado-nao-colado");
    await s.sonda("viu_sem_campo", {
      marca: s.texto(linha.querySelector(".nao-colado")),
      texto: s.texto(linha.querySelector(".texto-do-ditado")),
      busca: busca.value,
      concluidos: [...concluidos],
    });

    concluidos.length = 0;
    busca.focus();
    await s.sonda("no_campo");
    await s.esperar(() => concluidos.length > 0 && busca.value, "o texto na busca", 30000);
    await s.sonda("viu_no_campo", { busca: busca.value, concluidos: [...concluidos] });
  });
