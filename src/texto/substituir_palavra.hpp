// Whole-word, case-insensitive replacement, the one tool with which the dictionary corrections and the text
// shortcuts rewrite a transcript. A match needs the characters just before and just after it (when there
// are any) not to be letters or digits, and each character of the term to equal the text's character as it
// stands or after full Unicode lower-casing of both. The scan goes left to right, matches never overlap, and
// an inserted replacement is never searched again. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vozelo::texto {

// The text with every whole-word occurrence of the trimmed term replaced by `troca`, inserted unchanged.
// An empty or blank term returns the text unchanged.
std::string substituir_palavra(std::string_view texto, std::string_view termo, std::string_view troca);

// The same replacement, given up (nothing) as soon as the result would pass `limite` bytes, so a crafted
// term and replacement cannot make one call build an arbitrarily large text.
std::optional<std::string> substituir_palavra_ate(std::string_view texto, std::string_view termo,
                                                  std::string_view troca, std::size_t limite);

}  // namespace vozelo::texto
