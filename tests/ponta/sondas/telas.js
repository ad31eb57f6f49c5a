// The last screens in the real window, at the panel's two sizes and in both themes: the sign-in (nothing to
// scroll), then, with an account made and a dictation in it, Dicionário after a save (nothing moved),
// Insights and its share dialog, and the settings with the microphone list open. Each is a picture for
// the test's folder; what can be measured goes to the test.
"use strict";
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    const tamanhos = [
      [980, 700],
      [1280, 800],
    ];
    const temas = ["escuro", "claro"];
    // On the sign-in screen the document's attribute, as the setting sets it; in the panel the header's own
    // button, since the panel lays the stored setting on the document again as it draws.
    const claro = () => document.documentElement.getAttribute("data-tema") === "claro";
    const tema = async (t) => {
      const botao = document.querySelector(".botao-tema");
      if (!botao) {
        if (t === "claro") document.documentElement.setAttribute("data-tema", "claro");
        else document.documentElement.removeAttribute("data-tema");
      } else if (claro() !== (t === "claro")) {
        botao.click();
        await s.esperar(() => claro() === (t === "claro"), `o tema ${t}`);
      }
    };
    const emCada = async (fazer) => {
      for (const [largura, altura] of tamanhos) {
        await s.sonda("tamanho", { largura, altura });
        await s.esperar(() => innerWidth === largura && innerHeight === altura, `a janela em ${largura}x${altura}`, 5000).catch(() => {});
        for (const t of temas) {
          await tema(t);
          await fazer(`${largura}x${altura}-${t}`);
        }
      }
      await tema("escuro");
    };
    const { email, senha } = await s.sonda("inicio");

    await s.esperar(() => s.achar(".entrada.fase-pronto"), "a tela de entrada");
    const rolagens = [];
    await emCada(async (nome) => {
      await s.foto(`entrada-${nome}`);
      rolagens.push(document.scrollingElement.scrollHeight - innerHeight);
    });

    await s.clicar(".entrada button.link", "Criar conta");
    await s.preencher("input[name=email]", email);
    await s.preencher("input[name=senha]", senha);
    await s.clicar("button[type=submit]", "Criar conta");
    await s.esperar(() => s.achar(".entrada h1", "Confirma seu e-mail."), "a confirmação do e-mail");
    await s.preencher("input[name=codigo]", await s.sonda("codigo", { email }));
    await s.esperar(() => s.achar(".painel"), "o painel");
    await s.semTour();
    await s.sonda("ditar");
    await s.esperar(() => document.querySelector(".numeros .numero"), "os números do ditado", 30000);

    const empurroes = [];
    let termo = 0;
    await emCada(async (nome) => {
      await s.clicar(".item-da-aba[data-aba=dicionario]");
      await s.semTour();
      // Measured from the tab's own top, which a scroll moves as well.
      const pacotes = () => {
        const p = document.querySelector("[data-guia=dic-pacotes]");
        return p.getBoundingClientRect().top - p.closest("section.aba").getBoundingClientRect().top;
      };
      await s.esperar(() => document.querySelector("[data-guia=dic-pacotes]"), "os pacotes do dicionário");
      const antes = pacotes();
      await s.preencher("[data-guia=dic-termos] input", `Termo${++termo}`);
      await s.clicar("[data-guia=dic-termos] button", "Adicionar");
      await s.esperar(() => s.achar(".aviso-salvamento.salvo"), "o Salvo.");
      empurroes.push(pacotes() - antes);
      await s.foto(`dicionario-salvo-${nome}`);

      await s.clicar(".item-da-aba[data-aba=insights]");
      await s.semTour();
      await s.foto(`insights-${nome}`);
      await s.clicar(".secao[data-guia=insights-print] button", "Compartilhar");
      await s.esperar(() => s.achar(".compartilhar"), "o diálogo do cartão");
      await s.foto(`insights-compartilhar-${nome}`);
      await s.clicar(".compartilhar button.fechar");

      await s.clicar(".botao-ajustes");
      const microfone = await s.esperar(() => s.achar(".modal-de-ajustes .lista-botao"), "a lista de microfones");
      microfone.scrollIntoView({ block: "center" });
      microfone.click();
      await s.esperar(() => s.achar(".lista-opcoes"), "a lista aberta");
      await s.foto(`ajustes-microfone-${nome}`);
      await s.clicar(".modal-de-ajustes .fechar");
      await s.esperar(() => !s.achar(".modal-de-ajustes"), "o fim dos ajustes");
    });
    await s.sonda("medidas", { rolagens, empurroes });
  });
