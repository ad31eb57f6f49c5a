// The first run with the user's own voice: the microphone step hears the speech played into the real
// microphone, and the hotkey step completes with a real dictation held on the real hotkey.
"use strict";
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.esperar(() => s.achar(".abertura-do-onboarding"), "a abertura do onboarding");
    await s.foto("onboarding-abertura");
    await s.clicar("button.primario", "Bora ver");
    await s.esperar(() => s.achar(".onda-do-onboarding"), "o passo do microfone");
    await s.sonda("falar");
    await s.esperar(() => s.achar(".certo"), "o microfone ouvido", 20000);
    await s.foto("onboarding-microfone-ouviu");
    await s.clicar("button.primario", "Continuar");
    await s.esperar(() => s.achar("p.frase"), "o passo do atalho");
    const esperado = await s.sonda("ditar");
    // The heard text is typed out a character at a time: the picture waits for the whole of it.
    const resultado = await s.esperar(
      () => s.achar(".resultado-do-onboarding", new RegExp(esperado.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"))),
      "o texto do ditado no passo",
      30000,
    );
    await s.foto("onboarding-atalho-feito");
    await s.sonda("resultado", { texto: s.texto(resultado), continuar: !!s.achar("button", "Continuar") });
  });
