// Signed in when the server stops knowing the session: the dictation's upload is refused as such, the panel
// goes to the sign-in screen, and after signing in again the kept recording is there to be sent.
"use strict";
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    const { email, senha } = await s.sonda("inicio");
    await s.esperar(() => s.achar(".painel"), "o painel");
    await s.semTour();
    await s.sonda("ditar");
    await s.esperar(() => s.achar(".entrada.fase-pronto"), "a tela de entrada depois da sessão recusada", 60000);
    await s.foto("entrada-depois-da-sessao-recusada");
    if (s.achar(".entrada h1", "Cria sua conta.")) await s.clicar(".entrada button.link", "Já tenho conta");
    await s.preencher("input[name=email]", email);
    await s.preencher("input[name=senha]", senha);
    await s.clicar("button[type=submit]");
    await s.esperar(() => s.achar(".painel"), "o painel depois de entrar de novo");
    await s.semTour();
    await s.esperar(() => s.achar(".linha.pendente"), "o ditado guardado no histórico");
    await s.foto("ditado-guardado-depois-de-entrar");
    await s.clicar("button", "Recuperar transcrição");
    const texto = await s.esperar(() => s.achar(".linha .texto-do-ditado"), "o ditado recuperado", 30000);
    await s.sonda("recuperado", { texto: s.texto(texto) });
  });
