// The administrator's tab: the side bar offers "Painel" only to an administrator, and the tab shows the
// figures of the stand-in's dashboard sample. The test says which account is signed in.
"use strict";
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    const { admin } = await s.sonda("inicio");
    await s.esperar(() => s.achar(".painel"), "o painel");
    // The administrator flag comes with the quota; once the quota box shows, the side bar is settled.
    await s.esperar(() => s.achar(".lateral .cota"), "a cota na lateral");
    const entrada = s.achar(".item-da-aba[data-aba=admin]");
    if (!admin) {
      if (entrada) throw new Error("a entrada Painel apareceu para uma conta que não é admin");
      await s.semTour();
      await s.foto("admin-sem-entrada");
      return;
    }
    if (!entrada || s.texto(entrada) !== "Painel") throw new Error("sem a entrada Painel para o admin");
    entrada.click();
    await s.esperar(() => s.achar(".admin .secao"), "as seções do painel de admin", 40000);
    const cartoes = [...document.querySelectorAll(".agora .cartao-valor")].map(s.texto);
    await s.sonda("figuras", { cartoes, secoes: document.querySelectorAll(".admin .secao").length });
    await s.foto("admin-painel");
    // The engine ladder opened: every count whole in the window's width.
    await s.clicar("details.escada summary");
    await s.esperar(() => s.achar(".degrau-contagem"), "a escada aberta");
    s.achar("details.escada").scrollIntoView();
    const cortadas = [...document.querySelectorAll(".degrau-contagem")]
      .filter((c) => c.scrollWidth > c.clientWidth + 1 || c.getBoundingClientRect().right > c.closest(".degrau").getBoundingClientRect().right + 0.5)
      .map(s.texto);
    if (cortadas.length) throw new Error(`contagens cortadas na escada: ${cortadas.join(", ")}`);
    await s.foto("admin-escada");
  });
