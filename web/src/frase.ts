// A message the pages show as a sentence starts with a capital. The program's failure texts are written to
// follow a prefix as well as to stand alone ("sem conexão (…)", "não deu pra salvar: …"), so the page that
// shows one alone raises its first letter. Pure.
export function comoFrase(texto: string): string {
  const primeiro = texto.codePointAt(0);
  if (primeiro === undefined) return texto;
  const letra = String.fromCodePoint(primeiro);
  return letra.toLocaleUpperCase("pt-BR") + texto.slice(letra.length);
}
