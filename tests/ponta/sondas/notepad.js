// A note made in the panel's Rascunho tab reaches the open notepad window's page through the program.
"use strict";
const TITULO = "Lista do mercado";
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.esperar(() => s.achar(".painel"), "o painel");
    await s.clicar(".item-da-aba[data-aba=rascunho]");
    await s.clicar('button[title="Abrir num post-it flutuante"]');
    // The test answers once the notepad page is up, so the note below reaches it as news, not at its start.
    await s.sonda("aberto");
    await s.clicar('.lista-topo button[title="Nova nota"]');
    await s.preencher(".editor-da-nota .titulo-da-nota", TITULO);
    // The panel and the notepad it opened, side by side on the screen.
    await s.foto("rascunho-com-notepad", { tela: true });
  });
if (__sonda.pagina === "/notepad.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.esperar(() => s.achar(".notepad .sem-notas"), "o notepad sem notas");
    await s.sonda("pronto");
    const campo = await s.esperar(() => {
      const c = document.querySelector(".notepad .titulo-da-nota");
      return c && c.value === TITULO && c;
    }, "a nota salva no painel");
    await s.foto("notepad-com-a-nota");
    await s.sonda("viu", { titulo: campo.value });
  });
