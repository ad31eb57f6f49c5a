// What a clipboard holds, form by form, as the program keeps it between a paste and the restore, and as it
// hands it to the small process that goes on serving it after the program ends.
//
// A form is one of the owner's targets ("image/png", "text/html", "text/uri-list", "UTF8_STRING"...), the
// type the owner answered with and the bytes. The protocol's own targets (the target list, MULTIPLE, the
// timestamp, the clipboard manager's SAVE_TARGETS and the side-effect targets) are not content and are
// never kept: the one who offers the content answers them itself.
//
// The whole is bounded (`kLimiteDoConteudo`): past it only the text forms are kept (`so_texto`), since a
// copy that large is not worth holding a paste's memory for, and the text is what a paste most needs back.
//
// `serializar`/`desserializar` carry a content over a pipe: per form the three strings, each as a
// little-endian 64-bit length and its bytes. A stream that does not read whole is refused.
//
// Threads: plain values, no state.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vozelo::plataforma {

inline constexpr std::uint64_t kLimiteDoConteudo = 64ull << 20;
inline constexpr std::string_view kAlvoUtf8 = "UTF8_STRING";
// The marks that clipboard managers honour to keep a content out of their history, each a target and the
// bytes it answers: the common one (Klipper's) and the one CopyQ 6 reads instead (it stores everything else,
// the common mark included, and passes content marked hidden by).
struct DicaAosGerentes {
  std::string_view alvo;
  std::string_view valor;
};
inline constexpr DicaAosGerentes kDicasDoDitado[] = {{"x-kde-passwordManagerHint", "secret"},
                                                     {"application/x-copyq-hidden", "1"}};

struct FormaDoConteudo {
  std::string alvo;
  std::string tipo;
  std::string bytes;
  friend bool operator==(const FormaDoConteudo&, const FormaDoConteudo&) = default;
};

struct ConteudoDaArea {
  std::vector<FormaDoConteudo> formas;
  bool so_texto = false;  // the owner offered more than the bound; only its text was kept

  // The bytes of a target, or nothing.
  const std::string* forma(std::string_view alvo) const;
  // The text a reader of UTF-8 text would get, when there is one.
  std::optional<std::string> texto() const;
  std::uint64_t tamanho() const;
  friend bool operator==(const ConteudoDaArea&, const ConteudoDaArea&) = default;
};

// Only the text.
ConteudoDaArea conteudo_de_texto(std::string_view texto);

// Whether a target the owner lists is content to keep (not one of the protocol's own).
bool alvo_de_conteudo(std::string_view alvo);
// Whether a target carries text (UTF8_STRING, STRING, TEXT, text/plain...), the forms kept past the bound.
bool alvo_de_texto(std::string_view alvo);

// Adds a form read from the owner. Past the bound the content is cut down to its text forms and marked
// `so_texto`; from then on only text forms are added. Answers false when the form was left out.
bool juntar_forma(ConteudoDaArea& conteudo, FormaDoConteudo forma, std::uint64_t limite = kLimiteDoConteudo);

std::string serializar(const ConteudoDaArea& conteudo);
std::expected<ConteudoDaArea, std::string> desserializar(std::string_view bytes);

}  // namespace vozelo::plataforma
