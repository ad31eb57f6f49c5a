// The release-notes feed of the product's web site: fetched anew on every call, read all or nothing (one
// malformed note makes the whole feed empty), never failing towards the page. Blocks up to 8 s; any thread
// but the main one.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/registro.hpp"
#include "plataforma/http.hpp"

namespace vozelo::nuvem {

struct NotaDeVersao {
  std::string versao;
  std::string data;
  std::string texto;
  bool operator==(const NotaDeVersao&) const = default;
};

// The feed document read by its rules (object or array form; every field required and a string).
std::expected<std::vector<NotaDeVersao>, std::string> ler_novidades(std::string_view corpo);

// GET on the feed's full address, no backend header. Any failure: an empty list.
std::vector<NotaDeVersao> novidades(plataforma::ClienteHttp& cliente, const std::string& endereco);

}  // namespace vozelo::nuvem

template <>
struct vozelo::base::json::Descricao<vozelo::nuvem::NotaDeVersao> {
  using N = vozelo::nuvem::NotaDeVersao;
  static constexpr auto campos =
      std::tuple{campo("versao", &N::versao), campo("data", &N::data), campo("texto", &N::texto)};
};
