// One note open in the panel's Rascunho tab and in the notepad: the test types into each window in turn
// with real keys, and each page reports once its editor shows every piece, its own and the other's.
"use strict";
const FINAL = "Começo. aba1 bloco1 aba2 bloco2";
const relatar = async (s, editor, foto) => {
  await s.esperar(() => s.texto(editor) === FINAL, `"${FINAL}" no editor (tem "${s.texto(editor)}")`);
  await s.foto(foto);
  await s.sonda("viu", { corpo: s.texto(editor) });
};
if (__sonda.pagina === "/index.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    await s.abrirORascunho();
    const editor = await s.esperar(() => {
      const e = s.achar(".editor-da-nota .editavel");
      return e && s.texto(e) === "Começo." && e;
    }, "a nota no Rascunho");
    await s.clicar('button[title="Abrir num post-it flutuante"]');
    await s.sonda("painel", { corpo: s.pontoDe(editor) });
    await relatar(s, editor, "rascunho-alternado");
  });
if (__sonda.pagina === "/notepad.html")
  __sonda.rodar(async () => {
    const s = __sonda;
    const editor = await s.esperar(() => {
      const e = s.achar(".notepad .editavel");
      return e && s.texto(e) === "Começo." && e;
    }, "a nota no notepad");
    await s.sonda("notepad", { corpo: s.pontoDe(editor) });
    await relatar(s, editor, "notepad-alternado");
  });
