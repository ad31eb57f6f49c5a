// The three-way merge of one text two pages changed from the same version: a note's body (an HTML fragment
// of the pages' editor) or its title (plain text). Pure; any thread.
//
// The texts are cut into tokens (words, white space, and each tag and character reference whole), and each
// side's tokens are matched against the common version's by a shortest edit script. Between the tokens both
// sides kept, a stretch only one side changed takes that side's change; a stretch both changed keeps both
// versions, the stored one first, parted by a space where two words would meet. So no word either side
// typed and no word neither side removed is ever lost, glued to another or cut, and no word appears that
// nobody wrote. A body's tags come out balanced: a closing tag that closes nothing is dropped, and what is
// left open is closed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vozelo::notas {

enum class TipoDeTexto { html, simples };

// The text cut into tokens: in HTML, a tag ("<…>", or what is left of the text after a "<" without its ">")
// and a character reference ("&name;", "&#…;") are one token each; elsewhere a run of non-space characters
// is a word, and each white-space character is a token of its own. Joined, the tokens are the text.
std::vector<std::string_view> tokens(std::string_view texto, TipoDeTexto tipo);

// `nosso` is this page's version, `deles` the stored one, both made from `base`.
std::string juntar_textos(std::string_view base, std::string_view nosso, std::string_view deles,
                          TipoDeTexto tipo = TipoDeTexto::html);

}  // namespace vozelo::notas
