// What the authentication server answers and what the user reads of it: the session reply, the error body,
// the check of a typed e-mail address, and the one Portuguese sentence for every refusal. Pure except for
// the log line of the translation's fallback; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/registro.hpp"
#include "conta/sessao.hpp"
#include "nuvem/pedido.hpp"
#include "plataforma/http.hpp"

namespace vozelo::conta {

struct UsuarioResposta {
  std::string id;
  std::optional<std::string> email;
};

struct RespostaSessao {
  std::string access_token;
  std::string refresh_token;
  std::uint64_t expires_in = 0;
  std::optional<UsuarioResposta> user;
};

struct ErroGoTrue {
  std::string error_code, msg, error_description, message;
};

// Trimmed (Unicode white space) and in lower case; valid with an "@" and at least 5 bytes.
std::expected<std::string, std::string> validar_email(std::string_view digitado);

// "Sem conexão com o servidor ({})." with the client's description.
std::string mensagem_sem_conexao(const plataforma::FalhaHttp& falha);

// The session reply read strictly (required keys, no negative or fractional lifetime).
std::expected<RespostaSessao, std::string> ler_resposta_sessao(std::string_view corpo);

// The kept session built from a reply: the expiry saturates instead of wrapping.
Sessao sessao_da_resposta(const RespostaSessao& r, std::string_view email, std::uint64_t agora_em_segundos);

// The error body; anything else reads as four empty texts.
ErroGoTrue ler_erro_gotrue(std::string_view corpo);
std::string codigo_do_erro(std::string_view corpo);

std::string traduzir_erro_de_conta(int status, std::string_view corpo, const nuvem::Registrador& diario);

// A reply of a call that carries a session, or its user text.
std::expected<Sessao, std::string> ler_resposta_de_sessao(const plataforma::RespostaHttp& r, std::string_view email,
                                                          std::uint64_t agora_em_segundos,
                                                          const nuvem::Registrador& diario);

// A 2xx sign-up reply: a session, nothing (confirmation pending), or the user text.
std::expected<std::optional<Sessao>, std::string> ler_resposta_de_cadastro(std::string_view corpo,
                                                                           std::string_view email,
                                                                           std::uint64_t agora_em_segundos);

}  // namespace vozelo::conta

template <>
struct vozelo::base::json::Descricao<vozelo::conta::UsuarioResposta> {
  using U = vozelo::conta::UsuarioResposta;
  static constexpr auto campos = std::tuple{campo("id", &U::id), campo("email", &U::email)};
};
template <>
struct vozelo::base::json::Descricao<vozelo::conta::RespostaSessao> {
  using R = vozelo::conta::RespostaSessao;
  static constexpr auto campos = std::tuple{campo("access_token", &R::access_token),
                                            campo("refresh_token", &R::refresh_token),
                                            campo("expires_in", &R::expires_in), campo("user", &R::user)};
};
template <>
struct vozelo::base::json::Descricao<vozelo::conta::ErroGoTrue> {
  using E = vozelo::conta::ErroGoTrue;
  static constexpr auto campos = std::tuple{campo("error_code", &E::error_code), campo("msg", &E::msg),
                                            campo("error_description", &E::error_description),
                                            campo("message", &E::message)};
};
