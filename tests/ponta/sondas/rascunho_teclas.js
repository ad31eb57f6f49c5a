// A note's title typed with real key presses in the panel's Rascunho tab, then a click on the body and more
// keys: the test clicks and types where the probe says, and the probe reports what each field holds.
"use strict";
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.abrirORascunho();
    await s.clicar('.lista-topo button[title="Nova nota"]');
    const titulo = await s.esperar(() => s.achar(".editor-da-nota .titulo-da-nota"), "o título");
    const corpo = s.achar(".editor-da-nota .editavel");
    // A new note puts the focus in its body 60 ms after it is made: the test's click on the title, which
    // follows this call's round trip, comes after that.
    await s.sonda("digitar", { titulo: s.pontoDe(titulo), corpo: s.pontoDe(corpo) });
    // The body is saved 600 ms after its last key, and says so.
    await s.esperar(() => s.texto(corpo).includes("ok") && s.achar(".rodape-da-nota .salvo"), "o corpo digitado e salvo");
    await s.foto("rascunho-digitado");
    await s.sonda("viu", { titulo: titulo.value, corpo: s.texto(corpo) });
  });
