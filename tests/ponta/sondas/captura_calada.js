// The capture of the talk hotkey while the user holds the current one on the way to a longer combination:
// the probe keeps what the program tells the pages (the dictation's states, the hotkey's keys going down and
// up) and reports, once the capture has ended, whether a dictation started and which keys are still lit.
// Then the new combination, held for real, dictates: the hotkeys are back.
"use strict";
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.esperar(() => s.achar(".painel"), "o painel");
    const acesas = new Set();
    const estados = [];
    const daPagina = window.__vozelo_evento;
    window.__vozelo_evento = (nome, dados) => {
      if (nome === "vozelo:tecla" && dados) dados.baixa ? acesas.add(dados.nome) : acesas.delete(dados.nome);
      if (nome === "vozelo:estado" && dados) estados.push(dados.estado);
      return daPagina(nome, dados);
    };
    await s.clicar(".botao-ajustes");
    await s.sonda("focar");
    const botao = '.botao-atalho[data-alvo="fala"]';
    await s.clicar(botao);
    await s.esperar(() => s.achar(`${botao}.capturando`), "a captura");
    await s.sonda("segurar");
    await s.esperar(() => !s.achar(`${botao}.capturando`), "o fim da captura", 10000);
    // The releases come through the program a moment after the keys moved.
    await s.esperar(() => acesas.size === 0, "as teclas soltas", 3000).catch(() => {});
    const aviso = s.achar(".modal-de-ajustes p.aviso");
    await s.foto("ajustes-captura-sem-ditado");
    await s.sonda("capturou", {
      mostra: s.texto(s.achar(botao)),
      aviso: aviso ? s.texto(aviso) : "",
      estados: [...estados],
      acesas: [...acesas],
    });
    estados.length = 0;
    const { segurou } = await s.sonda("de_novo");
    if (segurou) await s.esperar(() => estados.includes("gravando"), "um ditado na combinação nova", 20000);
    await s.sonda("voltou", { estados: [...estados] });
  });
