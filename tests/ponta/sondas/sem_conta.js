// Nobody signed in yet, on the first sign-up screen: the hotkey records only with the floating bar on screen,
// which says a sign-in is needed; once more with the panel closed. The bar tells each phase to the test, which
// looks at the windows and the microphone meanwhile.
"use strict";
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.esperar(() => s.achar(".entrada.fase-pronto"), "a tela de entrada");
    await s.esperar(() => s.achar(".entrada h1", "Cria sua conta."), "a primeira tela, de criar conta");
    await s.foto("sem-conta-cadastro");
    await s.sonda("cadastro");
  });
if (__sonda.pagina === "/barra.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.esperar(() => s.achar(".pilula"), "a pílula");
    await s.sonda("pronta");
    for (const vez of [1, 2]) {
      await s.esperar(() => s.achar(".pilula.fase-gravando"), "a gravação na barra", 60000);
      await s.foto(`barra-sem-conta-gravando-${vez}`);
      await s.sonda("gravando", { vez });
      const rotulo = await s.esperar(() => s.achar(".pilula.fase-erro .rotulo.falha"), "o pedido de entrar na barra", 60000);
      await s.foto(`barra-sem-conta-erro-${vez}`);
      await s.sonda("erro", { vez, texto: rotulo.textContent || "" });
    }
  });
