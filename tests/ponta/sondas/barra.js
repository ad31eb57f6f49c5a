// The floating bar through one real dictation: a picture of the bar window in each phase it shows (recording,
// transcribing, the result), taken the moment the pill enters it.
"use strict";
if (__sonda.pagina === "/barra.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    const FASES = ["gravando", "transcrevendo", "pronto"];
    await s.esperar(() => s.achar(".pilula"), "a pílula");
    await s.sonda("pronta");
    const vistas = [];
    const fotos = [];
    const fase = () => {
      const p = document.querySelector(".pilula");
      const c = p && [...p.classList].find((c) => c.startsWith("fase-"));
      return c ? c.slice(5) : "";
    };
    await s.esperar(() => {
      const f = fase();
      if (FASES.includes(f) && !vistas.includes(f)) {
        vistas.push(f);
        // Not awaited: the polling goes on while the test takes the picture. The phase once it is taken says
        // what it shows: a phase never comes back, so the same one before and after is the one pictured.
        fotos.push(s.foto(`barra-${f}`).then(() => fase()));
      }
      return vistas.includes("pronto");
    }, "o resultado do ditado na barra", 60000);
    const fotografadas = await Promise.all(fotos);
    await s.sonda("fases", { vistas, fotografadas, rotulo: s.texto(document.querySelector(".pilula")) });
  });
