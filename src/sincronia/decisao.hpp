// What the synchronisation does with one kind: the fingerprint of a local text, the decision between
// upload, download and nothing from the local text, the kind's mark and the account's stamp, and the layer
// above it that keeps the marks of one account from deciding for another. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/marcas.hpp"

namespace vozelo::sincronia {

enum class Decisao { nada, subir, descer };

// FNV-1a, 64 bits, over the text trimmed of Unicode white space at both ends (a byte-order mark counts).
std::uint64_t impressao(std::string_view texto);

// The decision for the local text (none: no readable file), the kind's mark (none: never marked) and the
// `em` of the account's row (none: the account holds no copy). An empty local text, or "null", "[]" or
// "{}", takes the account's copy; once the kind has been exchanged (the mark holds a fingerprint or a
// stamp), "[]" and "{}" are a deliberate local change like any other text.
Decisao decidir_sincronia(std::optional<std::string_view> local, const std::optional<lib::Marca>& marca,
                          std::optional<std::int64_t> em);

// The stamp a mark gets when a kind's local text belongs to another account and this one holds no copy:
// the text is kept, not uploaded, until it changes here.
inline constexpr std::int64_t kSemCopiaNaConta = INT64_MIN;

struct DecisaoNaConta {
  Decisao decisao = Decisao::nada;
  std::optional<lib::Marca> marca_nova;  // a mark to store although nothing is exchanged
};

// The decision for the signed-in account `usuario`. A mark that records an exchange with another account
// counts as none, and the local text, being that account's, is never uploaded: with a row the account's
// copy comes down; without one the text stays, marked as this account's with `kSemCopiaNaConta`, so it
// goes up only after a local change.
DecisaoNaConta decidir_na_conta(std::optional<std::string_view> local, const std::optional<lib::Marca>& marca,
                                std::optional<std::int64_t> em, std::string_view usuario);

}  // namespace vozelo::sincronia
