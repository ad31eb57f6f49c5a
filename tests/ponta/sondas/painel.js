// The panel as a new user meets it: creates an account and confirms it with the e-mailed code, sees a real
// dictation land in the Ditado tab, saves the share card of Insights where the save dialog says, signs out and back in with the
// password; an address outside the allow-list is refused.
"use strict";
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    const { email, senha, ditado } = await s.sonda("inicio");

    // The form shows once the opening of the screen is over.
    await s.esperar(() => s.achar(".entrada.fase-pronto"), "a tela de entrada");
    await s.clicar(".entrada button.link", "Criar conta");
    await s.esperar(() => s.achar(".entrada h1", "Cria sua conta."), "o modo de criar conta");
    await s.preencher("input[name=email]", email);
    await s.preencher("input[name=senha]", senha);
    await s.foto("entrada-criar-conta");
    await s.clicar("button[type=submit]", "Criar conta");
    await s.esperar(() => s.achar(".entrada h1", "Confirma seu e-mail."), "a confirmação do e-mail");
    const codigo = await s.sonda("codigo", { email });
    await s.preencher("input[name=codigo]", codigo);
    await s.esperar(() => s.achar(".painel"), "o painel depois de confirmar");

    await s.sonda("ditar");
    await s.esperar(() => s.achar("[data-aba=ditado] *", ditado), "o ditado no histórico", 30000);
    await s.semTour();
    await s.foto("ditado-com-o-historico");

    let recusa = null;
    try {
      await s.chamar("abrir_url", { url: "https://exemplo.com.br/pagina" });
    } catch (e) {
      recusa = e.message;
    }
    await s.sonda("abrir_url", { recusa });

    await s.clicar(".item-da-aba[data-aba=insights]");
    await s.clicar(".secao[data-guia=insights-print] button", "Compartilhar");
    await s.clicar(".compartilhar button", "Salvar imagem");
    // The native save dialog is open now; the test answers it with real key presses.
    await s.sonda("dialogo");
    await s.esperar(() => s.achar(".compartilhar button", "Imagem salva!"), "a imagem salva");
    await s.foto("insights-cartao-salvo");
    await s.sonda("salvou");
    await s.clicar(".compartilhar button.fechar");

    await s.clicar(".item-da-aba[data-aba=perfil]");
    await s.clicar("button", "Sair desta conta");
    await s.clicar("button", "Sair agora");
    await s.esperar(() => s.achar(".entrada.fase-pronto"), "a tela de entrada depois de sair");
    if (s.achar(".entrada h1", "Cria sua conta.")) await s.clicar(".entrada button.link", "Já tenho conta");
    await s.preencher("input[name=email]", email);
    await s.preencher("input[name=senha]", senha);
    await s.clicar("button[type=submit]");
    await s.esperar(() => s.achar(".painel"), "o painel depois de entrar com a senha");
    await s.foto("painel-de-volta");
  });
