// The floating bar after a dictation whose upload failed twice and was kept: what of the error text the
// label really shows in the real window (its start, and the notice that the audio was kept), and a picture.
"use strict";
if (__sonda.pagina === "/barra.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.esperar(() => s.achar(".pilula"), "a pílula");
    await s.sonda("pronta");
    const rotulo = await s.esperar(() => s.achar(".pilula.fase-erro .rotulo.falha"), "o erro na barra", 60000);
    await s.foto("barra-erro");
    const caixa = rotulo.getBoundingClientRect();
    // Whether a piece of the text lies inside the label's box, where it is painted.
    const visivel = (trecho) => {
      const no = rotulo.firstChild;
      const inicio = (no.textContent || "").indexOf(trecho);
      if (inicio < 0) return false;
      const faixa = document.createRange();
      faixa.setStart(no, inicio);
      faixa.setEnd(no, inicio + trecho.length);
      const partes = [...faixa.getClientRects()];
      return (
        partes.length > 0 &&
        partes.every((c) => c.left >= caixa.left - 0.5 && c.right <= caixa.right + 0.5 && c.top >= caixa.top - 0.5 && c.bottom <= caixa.bottom + 0.5)
      );
    };
    const texto = rotulo.textContent || "";
    await s.sonda("erro", {
      texto,
      comeco: visivel(texto.slice(0, 12)),
      guardei: visivel("Guardei o áudio:"),
      linhas: Math.round(caixa.height / parseFloat(getComputedStyle(rotulo).lineHeight)),
    });
  });
