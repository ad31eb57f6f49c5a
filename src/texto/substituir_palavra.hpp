// Whole-word, case-insensitive replacement, the one tool with which the dictionary corrections and the text
// shortcuts rewrite a transcript. A match needs the characters just before and just after it (when there
// are any) not to be letters or digits, and each character of the term to equal the text's character as it
// stands or after full Unicode lower-casing of both. The scan goes left to right, matches never overlap, and
// an inserted replacement is never searched again. `Substituicoes` gives the result of a whole ordered list
// of such replacements, each on the previous one's result, without one pass over the text per pair. Pure
// functions and immutable lookups; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vozelo::texto {

// The text with every whole-word occurrence of the trimmed term replaced by `troca`, inserted unchanged.
// An empty or blank term returns the text unchanged.
std::string substituir_palavra(std::string_view texto, std::string_view termo, std::string_view troca);

// The same replacement, given up (nothing) as soon as the result would pass `limite` bytes, so a crafted
// term and replacement cannot make one call build an arbitrarily large text.
std::optional<std::string> substituir_palavra_ate(std::string_view texto, std::string_view termo,
                                                  std::string_view troca, std::size_t limite);

struct Par {
  std::string termo;
  std::string troca;
};

// An ordered list of replacements and a lookup of their trimmed terms, built once. `aplicar` answers what
// calling `substituir_palavra_ate` with each pair in turn, on the previous result, would answer (a pair whose
// result would pass the limit changes nothing), but finds in one scan of the text the first pair that
// matches it anywhere: the pairs before it would change nothing, so only pairs that match cost a pass.
class Substituicoes {
 public:
  Substituicoes() = default;
  explicit Substituicoes(std::vector<Par> pares);

  std::string aplicar(std::string_view texto, std::size_t limite) const;
  std::size_t tamanho() const { return pares_.size(); }

 private:
  struct Aresta {
    std::uint32_t no;
    std::uint64_t letra;
    bool operator==(const Aresta&) const = default;
  };
  struct Espalhar {
    std::size_t operator()(const Aresta& a) const noexcept {
      return static_cast<std::size_t>((a.letra * 0x9E3779B97F4A7C15ull) ^ (a.no * 0xC2B2AE3D27D4EB4Full));
    }
  };

  // The first pair at `desde` or after whose term matches somewhere in `texto`; `tamanho()` when none does.
  std::size_t primeiro_que_casa(std::string_view texto, std::size_t desde) const;

  std::vector<Par> pares_;
  // A trie of the terms, one edge per lower-cased character; `finais_[no]` the pairs (in order) whose
  // whole term ends at that node.
  std::unordered_map<Aresta, std::uint32_t, Espalhar> filhos_;
  std::vector<std::vector<std::uint32_t>> finais_;
};

}  // namespace vozelo::texto
