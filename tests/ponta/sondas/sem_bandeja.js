// A session without a tray: "Ajustes" says how to come back and offers the way out itself. The test closes
// the window and starts the program again, which shows it where it was; then the probe quits from the panel.
"use strict";
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.esperar(() => s.achar(".painel"), "o painel");
    await s.clicar(".botao-ajustes");
    const nota = await s.esperar(() => s.achar(".modal-de-ajustes p.nota-sem-bandeja"), "a nota sem bandeja");
    nota.scrollIntoView({ block: "center" });
    const tudo = s.texto(s.achar(".modal-de-ajustes"));
    await s.foto("ajustes-sem-bandeja");
    await s.sonda("sem_bandeja", {
      nota: s.texto(nota),
      sair: !!s.achar(".modal-de-ajustes button", "Sair do Vozelo"),
      fala_da_bandeja: /bandeja/.test(tudo),
    });
    await s.foto("segunda-partida", { tela: true });
    await s.sonda("sair");
    await s.clicar(".modal-de-ajustes button", "Sair do Vozelo");
  });
