// The release manifest and the signed file that carries it (see docs/DESIGN.md, "Updater"):
//
//   latest.json = {"manifesto": "<the manifest's JSON text>", "assinatura": "<128 hex digits>"}
//   manifest    = {"versao": "0.1.64", "notas": "...", "url": "https://.../pacote.tar.gz",
//                  "tamanho": 12345678, "sha256": "<64 hex digits>"}
//
// The signature is Ed25519 over the manifest's exact bytes, so nothing is re-serialised before it is checked.
// Both documents are read with the strict JSON rules; every field is required. Pure; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/registro.hpp"

namespace vozelo::atualizacao {

struct Manifesto {
  std::string versao;
  std::string notas;
  std::string url;
  std::uint64_t tamanho = 0;
  std::string sha256;  // lower-case hex
};

struct ManifestoAssinado {
  std::string manifesto;
  std::string assinatura;  // hex
};

// Reads the signed file; the manifest inside is not read yet (it must be verified first).
std::expected<ManifestoAssinado, std::string> ler_manifesto_assinado(std::string_view texto);
// Reads a manifest whose signature was verified: a version as the program writes its own, an http(s)
// address, a size above zero and a 64-digit hash.
std::expected<Manifesto, std::string> ler_manifesto(std::string_view texto);

std::string escrever_manifesto(const Manifesto& m);                   // compact
std::string escrever_manifesto_assinado(const ManifestoAssinado& m);  // pretty

// Exactly 2 × `bytes` hex digits (either case); anything else, none.
std::optional<std::vector<std::uint8_t>> ler_hex(std::string_view texto, std::size_t bytes);
std::string escrever_hex(std::span<const std::uint8_t> bytes);

}  // namespace vozelo::atualizacao

template <>
struct vozelo::base::json::Descricao<vozelo::atualizacao::Manifesto> {
  using M = vozelo::atualizacao::Manifesto;
  static constexpr auto campos =
      std::tuple{campo("versao", &M::versao), campo("notas", &M::notas), campo("url", &M::url),
                 campo("tamanho", &M::tamanho), campo("sha256", &M::sha256)};
};

template <>
struct vozelo::base::json::Descricao<vozelo::atualizacao::ManifestoAssinado> {
  using M = vozelo::atualizacao::ManifestoAssinado;
  static constexpr auto campos = std::tuple{campo("manifesto", &M::manifesto), campo("assinatura", &M::assinatura)};
};
