// The signed-in session (`Sessao`) and its file "sessao.bin" in the data folder: the compact JSON of the
// record, sealed by the platform's session protection, never written in clear. Any thread; the file calls
// block on the disk and the key store. Callers serialise writers of the file (see conta/conta.hpp).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/registro.hpp"
#include "plataforma/protecao.hpp"

namespace vozelo::conta {

struct Sessao {
  std::string access_token;
  std::string refresh_token;
  std::uint64_t expira_em = 0;
  std::string email;
  std::string user_id;

  bool operator==(const Sessao&) const = default;
};

inline constexpr std::string_view kArquivoDeSessao = "sessao.bin";

// Seals and writes the file whole. Failure: "não consegui proteger a sessão" (nothing is written), or the
// file system's text.
std::expected<void, std::string> gravar_sessao(const std::filesystem::path& pasta_de_dados, const Sessao& s,
                                               plataforma::ProtecaoDeSessao& protecao);

// What reading "sessao.bin" gave: the session, or why a file that is there gave none (for the log; never
// a word of what it holds), and whether the same file may open later (the protection's key store was not
// up or locked). No file: no session and nothing to say.
struct SessaoLida {
  std::optional<Sessao> sessao;
  std::optional<std::string> motivo;
  bool tentar_de_novo = false;
};
SessaoLida ler_sessao_guardada(const std::filesystem::path& pasta_de_dados, plataforma::ProtecaoDeSessao& protecao);

// The session kept in the file, or nothing (no file, unreadable, not sealed by this user's key, bad JSON, a
// missing key, an empty refresh token). Silent; the file is left as it is.
std::optional<Sessao> carregar_sessao(const std::filesystem::path& pasta_de_dados,
                                      plataforma::ProtecaoDeSessao& protecao);

// Deletes the file; every failure is ignored.
void apagar_sessao(const std::filesystem::path& pasta_de_dados);

// The record read strictly from a JSON value: the five keys present, with their types.
std::expected<Sessao, std::string> ler_sessao(const base::json::Valor& v);

}  // namespace vozelo::conta

template <>
struct vozelo::base::json::Descricao<vozelo::conta::Sessao> {
  using S = vozelo::conta::Sessao;
  static constexpr auto campos = std::tuple{
      campo("access_token", &S::access_token), campo("refresh_token", &S::refresh_token),
      campo("expira_em", &S::expira_em),       campo("email", &S::email),
      campo("user_id", &S::user_id),
  };
};
