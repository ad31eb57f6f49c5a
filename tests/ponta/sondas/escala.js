// Every screen in the real window at the desktop's text scale the test set (Xft.dpi, GDK_SCALE), in both
// themes: the onboarding's steps, each tab, the settings, the notepad, the bar's failure text and the
// sign-in. Each is a picture; what lies over what, what leaves the window and what scrolls goes to the test
// as "medidas" {nome, achados}.
"use strict";
const TEMAS = ["escuro", "claro"];
const FALHA = "Sem conexão (a conexão caiu). Guardei o áudio: dá pra recuperar na lista de ditados.";

// The theme on the document itself, as the setting sets it (the onboarding, the sign-in, the notepad, the
// bar); kept there while a page that draws often (the microphone step) lays the stored setting on it again.
let temaDesejado = null;
const porNoDocumento = () => {
  const claro = document.documentElement.getAttribute("data-tema") === "claro";
  if (temaDesejado === "claro" && !claro) document.documentElement.setAttribute("data-tema", "claro");
  else if (temaDesejado === "escuro" && claro) document.documentElement.removeAttribute("data-tema");
};
new MutationObserver(porNoDocumento).observe(document.documentElement, { attributes: true, attributeFilter: ["data-tema"] });
const temaNoDocumento = (t) => {
  temaDesejado = t;
  porNoDocumento();
};
// The pictures' names start with the scale's, which the test gives each page at its start.
let prefixo = "";
const foto = (nome) => __sonda.foto(`${prefixo}-${nome}`);
// A fractional window (485.33 page pixels at 150 %) leaves a last pixel that is no scroll.
const rolagem = () => Math.max(0, document.scrollingElement.scrollHeight - innerHeight - 1);

if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    const medir = (nome, seletor, extras = []) => s.sonda("medidas", { nome, achados: [...extras, ...s.sobreposicoes(seletor)] });
    prefixo = (await s.sonda("inicio", { largura: innerWidth, altura: innerHeight, razao: devicePixelRatio })).prefixo;

    // The onboarding, step by step, each by its last button (every step has one that goes on without a
    // microphone or a dictation); at "pronto", "Fechar e usar".
    await s.esperar(() => s.achar(".onboarding"), "o onboarding");
    for (let i = 0; i < 12; i++) {
      const o = document.querySelector(".onboarding");
      const classe = o.getAttribute("class");
      const passo = classe.replace(/.*passo-(\w+).*/, "$1");
      for (const t of TEMAS) {
        temaNoDocumento(t);
        await foto(`onboarding-${passo}-${t}`);
        const cartao = document.querySelector(".cartao-do-onboarding").getBoundingClientRect();
        const extras = [];
        if (rolagem() > 0) extras.push(`a página rola ${rolagem()} px`);
        if (cartao.top < 0 || cartao.bottom > innerHeight + 0.5) extras.push(`cartão em ${Math.round(cartao.top)}..${Math.round(cartao.bottom)}`);
        const c = document.querySelector(".cartao-do-onboarding");
        await s.sonda("medidas", { nome: `onboarding-${passo}-${t}`, achados: [...extras, ...s.sobreposicoes(".cartao-do-onboarding")], rola_dentro: c.scrollHeight - c.clientHeight });
      }
      temaNoDocumento("escuro");
      if (passo === "pronto") {
        await s.clicar(".acoes-do-onboarding button", "Fechar e usar");
        break;
      }
      const botoes = document.querySelectorAll(".acoes-do-onboarding button");
      botoes[botoes.length - 1].click();
      await s.esperar(() => document.querySelector(".onboarding")?.getAttribute("class") !== classe, "o passo seguinte");
    }

    await s.esperar(() => s.achar(".painel"), "o painel");
    temaDesejado = null;
    await s.sonda("painel");
    // The invitations an account with figures gets are answered, so the pictures show the tabs themselves.
    for (let i = 0; i < 3; i++) {
      const depois = await s.esperar(() => s.achar(".banners button", "Agora não"), "um convite", 1500).catch(() => null);
      if (!depois) break;
      depois.click();
      await s.esperar(() => !document.body.contains(depois), "o fim do convite");
    }
    const claro = () => document.documentElement.getAttribute("data-tema") === "claro";
    const temaDoPainel = async (t) => {
      if (claro() === (t === "claro")) return;
      await s.clicar(".botao-tema");
      await s.esperar(() => claro() === (t === "claro"), `o tema ${t}`);
    };
    for (const t of TEMAS) {
      await temaDoPainel(t);
      for (const aba of ["ditado", "rascunho", "dicionario", "estilos", "atalhos", "insights", "perfil"]) {
        await s.clicar(`.item-da-aba[data-aba=${aba}]`);
        await s.semTour();
        await s.esperar(() => document.querySelector(`section.aba[data-aba=${aba}] > *`), `a aba ${aba}`);
        await foto(`${aba}-${t}`);
        const lateral = document.querySelector(".lateral");
        const extras = lateral.scrollHeight > lateral.clientHeight + 1 ? [`a barra lateral rola ${lateral.scrollHeight - lateral.clientHeight} px`] : [];
        await medir(`${aba}-${t}`, ".lateral, .cabecalho, section.aba", extras);
      }
      await s.clicar(".botao-ajustes");
      await s.esperar(() => s.achar(".modal-de-ajustes"), "os ajustes");
      await foto(`ajustes-${t}`);
      await medir(`ajustes-${t}`, ".modal-lateral, .modal-corpo");
      await s.clicar(".modal-de-ajustes .fechar");
      await s.esperar(() => !s.achar(".modal-de-ajustes"), "o fim dos ajustes");
    }
    await temaDoPainel("escuro");

    // The notepad, opened from the Rascunho tab; its page takes its own pictures.
    await s.clicar(".item-da-aba[data-aba=rascunho]");
    await s.clicar('button[title="Abrir num post-it flutuante"]');
    await s.sonda("notepad-aberto");

    // Signed out: the sign-in, then the account creation.
    await s.clicar(".item-da-aba[data-aba=perfil]");
    await s.clicar("section.aba[data-aba=perfil] button", "Sair desta conta");
    await s.clicar(".confirmacao button", "Sair agora");
    await s.esperar(() => s.achar(".entrada.fase-pronto"), "a tela de entrada");
    temaDesejado = null;
    for (const modo of ["entrar", "criar"]) {
      if (modo === "criar") await s.clicar(".entrada button.link", "Criar conta");
      for (const t of TEMAS) {
        temaNoDocumento(t);
        await foto(`entrada-${modo}-${t}`);
        await medir(`entrada-${modo}-${t}`, ".entrada", rolagem() > 0 ? [`a página rola ${rolagem()} px`] : []);
      }
      temaNoDocumento("escuro");
    }
  });

if (__sonda.pagina === "/notepad.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    prefixo = (await s.sonda("inicio")).prefixo;
    await s.esperar(() => s.achar(".notepad .editavel"), "o notepad com a nota");
    for (const t of TEMAS) {
      temaNoDocumento(t);
      await foto(`notepad-${t}`);
      await s.sonda("medidas", { nome: `notepad-${t}`, achados: s.sobreposicoes(".notepad") });
    }
    temaNoDocumento("escuro");
    // Out of the way of the sign-in's pictures (it stays above the panel).
    await s.clicar('.notepad button[title="Fechar"]');
  });

// The bar's failure as the dictation's state event brings it, once the panel is past the onboarding (the
// bar shows from then on): its text whole, in both themes.
if (__sonda.pagina === "/barra.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    prefixo = (await s.sonda("inicio")).prefixo;
    await s.esperar(() => s.achar(".pilula"), "a pílula");
    await s.sonda("barra");
    for (const t of TEMAS) {
      temaNoDocumento(t);
      window.__vozelo_evento("vozelo:estado", { estado: "erro", texto: null, erro: FALHA, ms: null, travado: false });
      const rotulo = await s.esperar(() => s.achar(".pilula.fase-erro .rotulo.falha"), "o erro na barra");
      await foto(`barra-erro-${t}`);
      const pilula = document.querySelector(".pilula").getBoundingClientRect();
      const achados = [];
      if (rotulo.scrollHeight > rotulo.clientHeight + 1 || rotulo.scrollWidth > rotulo.clientWidth + 1) achados.push(`o texto cortado: ${rotulo.scrollWidth}x${rotulo.scrollHeight} em ${rotulo.clientWidth}x${rotulo.clientHeight}`);
      if (pilula.left < 0 || pilula.right > innerWidth || pilula.top < 0 || pilula.bottom > innerHeight) achados.push("a pílula fora da janela");
      await s.sonda("medidas", { nome: `barra-erro-${t}`, achados, texto: rotulo.textContent });
      window.__vozelo_evento("vozelo:estado", { estado: "ocioso", texto: null, erro: null, ms: null, travado: false });
    }
    temaNoDocumento("escuro");
  });
