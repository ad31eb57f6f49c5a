// The settings' hotkey capture in the real window: for each combination the test holds with real key presses,
// the probe opens the capture of the talk hotkey and reports what the button shows when it ends, with the
// keys as the engine named them.
"use strict";
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    const vistas = [];
    const anotar = (ev) => vistas.push(`${ev.type} ${ev.key} ${ev.code}`);
    window.addEventListener("keydown", anotar, true);
    window.addEventListener("keyup", anotar, true);
    await s.esperar(() => s.achar(".painel"), "o painel");
    await s.clicar(".botao-ajustes");
    const botao = '.botao-atalho[data-alvo="fala"]';
    for (;;) {
      const antes = s.texto(await s.esperar(() => s.achar(botao), "o botão do atalho"));
      await s.clicar(botao);
      await s.esperar(() => s.achar(`${botao}.capturando`), "a captura");
      vistas.length = 0;
      const { mais } = await s.sonda("segurar");
      await s.esperar(() => !s.achar(`${botao}.capturando`), "o fim da captura", 10000);
      // The button shows the new combination once the program has put it in force, a round trip after the
      // keys are up; one that did not change shows the old one after this wait.
      await s.esperar(() => s.texto(s.achar(botao)) !== antes, "o atalho novo no botão", 5000).catch(() => {});
      const aviso = s.achar(".modal-de-ajustes p.aviso");
      await s.sonda("capturou", { mostra: s.texto(s.achar(botao)), teclas: [...vistas], aviso: aviso ? s.texto(aviso) : "" });
      if (!mais) break;
    }
    await s.foto("ajustes-atalho-capturado");
  });
