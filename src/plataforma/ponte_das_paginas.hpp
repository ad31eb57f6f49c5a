// The native half of the page bridge's wire format (its page half is web/src/ponte.ts), shared by every
// window layer so both sides speak exactly the same texts:
// - a page posts the JSON text {"cmd": NAME, "args": {...}} to the script-message handler `kManipulador`;
// - the reply is the JSON text {"ok": VALUE} or {"erro": "TEXT"}, which the page unwraps into a resolved or
//   rejected promise (the rejection is TEXT unchanged);
// - an event is delivered by running `kFuncaoDeEvento`(NAME, PAYLOAD) in each page, both as JSON literals;
//   a page whose bridge has not loaded yet (or never will) simply misses it;
// - every page is served under `kPoliticaDeConteudo`. The pages' build writes the same text into each page's
//   meta tag: it reaches them through the generated web/src/comandos.gerado.ts, so this is its one source.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace vozelo::plataforma::ponte {

inline constexpr std::string_view kManipulador = "vozelo";
inline constexpr std::string_view kFuncaoDeEvento = "__vozelo_evento";

// No remote, inline or evaluated script; nothing loads from outside the program's own pages.
inline constexpr std::string_view kPoliticaDeConteudo =
    "default-src 'self' vozelo:; script-src 'self' vozelo:; style-src 'self' vozelo:; "
    "img-src 'self' vozelo: data: blob:; font-src 'self' vozelo: data:; connect-src 'self' vozelo:; "
    "media-src 'self' vozelo:; object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'";

// The largest message a page may post. The largest a page really sends is a long-time user's notes save
// (10,000 notes are about 13 MB; a save sends the list once), beside a 4 MiB picture in base64 (about
// 5.6 MiB); the bound keeps what one message can cost to read in check.
inline constexpr std::size_t kMaiorMensagem = 16 * 1024 * 1024;
inline constexpr std::string_view kTextoMensagemGrandeDemais = "mensagem da página grande demais (mais de 16 MiB)";

struct Pedido {
  std::string nome;
  base::json::Valor argumentos = base::json::Objeto{};  // as the page sent it; an empty object when it sent none
};

// A page's message, read once: its arguments are handed on as read. Failure: a Portuguese text for the rejection (the page's own bridge never sends one);
// a message longer than `kMaiorMensagem` is refused before it is read.
std::expected<Pedido, std::string> ler_pedido(std::string_view mensagem);

// The JSON text (or script) in ASCII: every other character as its \u escape (a pair of them beyond U+FFFF),
// which means the same wherever a JSON or JavaScript string may hold it. What a page is handed goes so: the
// engine keeps an ASCII text at one byte a character, and one with a single accent at two, in each copy it
// makes on the way (the program's, the message's, the page's, the strings the page reads out of it).
std::string em_ascii(std::string texto);

// The reply envelope: with `ok`, `texto` is the compact JSON of the value (the envelope is built in its buffer);
// otherwise the rejection text.
std::string envelope(bool ok, std::string texto);

// The script that hands one event to a page; `dados_json` is the compact JSON of the payload.
std::string script_de_evento(std::string_view evento, std::string_view dados_json);

}  // namespace vozelo::plataforma::ponte
