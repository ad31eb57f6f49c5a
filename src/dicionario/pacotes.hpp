// The four built-in vocabulary packs, the vocabulary text sent with each recording (the user's terms first,
// then the active packs' terms, at most 96, each lower-case form once), and the corrections step (the active
// packs' pairs the user has not redefined, then the user's own). Pure functions; callers hold the
// `dicionario` lock around `montar_vocabulario` and the `aplicar_correcoes` that takes the dictionary; the
// prepared lookup is immutable and needs no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/derivado.hpp"
#include "base/json.hpp"
#include "base/registro.hpp"
#include "dicionario/dicionario.hpp"
#include "texto/substituir_palavra.hpp"

namespace vozelo::dicionario {

struct Par {
  std::string_view de;
  std::string_view para;
};

struct Pacote {
  std::string_view chave;
  std::string_view nome;
  std::string_view descricao;
  std::span<const std::string_view> termos;
  std::span<const Par> correcoes;
};

inline constexpr std::size_t kMaximoDeTermos = 96;
// Far above any real vocabulary (96 short names are a few kilobytes): a term that would make the text
// longer is left out, so a crafted dictionary cannot make every upload huge.
inline constexpr std::size_t kLimiteDoVocabulario = 64 * 1024;
// Far above any transcript: a correction whose result would pass it is skipped, so a crafted list cannot
// grow the text without end.
inline constexpr std::size_t kLimiteDoTextoCorrigido = 1024 * 1024;

std::span<const Pacote> pacotes_embutidos();
inline constexpr std::string_view pacotes_padrao[] = {"tecnologia", "ingles-do-dia"};

const Pacote* pacote_por_chave(std::string_view chave);
std::vector<const Pacote*> pacotes_ativos(const Dicionario& d);

// A built-in pack as the Dicionário tab lists it: its terms, how many corrections it brings, and whether the
// dictionary has it on.
struct PacoteListado {
  std::string id;
  std::string nome;
  std::string sobre;
  std::vector<std::string> termos;
  std::uint64_t correcoes = 0;
  bool ligado = false;
};

// One `PacoteListado` per built-in pack, as the reply of `ler_pacotes`.
base::json::Valor listar_pacotes(const std::vector<std::string_view>& chaves_ativas);

std::string montar_vocabulario(const Dicionario& d);
// The corrections step as one lookup: the active packs' pairs the user has not redefined, then the user's
// own with a non-blank `de`, in the order they apply.
texto::Substituicoes preparar_correcoes(const Dicionario& d);
std::string aplicar_correcoes(const texto::Substituicoes& correcoes, std::string_view texto);
// The same, building the lookup for this one call.
std::string aplicar_correcoes(const Dicionario& d, std::string_view texto);

// The lookup of the dictionary in memory, built once per saved dictionary (see base/derivado.hpp).
using CorrecoesProntas = base::Derivado<Dicionario, texto::Substituicoes>;
std::shared_ptr<const texto::Substituicoes> correcoes_de(const base::Protegido<Dicionario>& dicionario,
                                                         CorrecoesProntas& prontas);

}  // namespace vozelo::dicionario

template <>
struct vozelo::base::json::Descricao<vozelo::dicionario::PacoteListado> {
  using P = vozelo::dicionario::PacoteListado;
  static constexpr auto campos =
      std::tuple{campo("id", &P::id),         campo("nome", &P::nome),           campo("sobre", &P::sobre),
                 campo("termos", &P::termos), campo("correcoes", &P::correcoes), campo("ligado", &P::ligado)};
};
