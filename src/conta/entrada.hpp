// Signing in, up and out: the account status (`EstadoDaConta`), the completion of every successful
// sign-in, the e-mailed code, password sign-in, sign-up with e-mail confirmation, and password recovery.
// Every operation talks to the authentication server with the shared request shape and returns the status
// or the user's Portuguese text; a failure changes no kept state. Any thread but the main one for those that
// reach the server (they block up to the client's 60 s, plus the quota read of a completion).
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/registro.hpp"
#include "conta/conta.hpp"
#include "conta/sessao.hpp"
#include "nuvem/cota.hpp"

namespace vozelo::conta {

struct EstadoDaConta {
  bool entrou = false;
  std::string email;
  std::optional<nuvem::Cota> cota;
  bool confirmar = false;

  bool operator==(const EstadoDaConta&) const = default;
};

EstadoDaConta estado_da_conta(const Conta& conta);
// Keeps the session (file, then memory), refreshes the quota, starts the synchronisation, and answers the
// status. A failed write of the file is logged and the user stays signed in for this run.
EstadoDaConta concluir_entrada(Conta& conta, Sessao s);
EstadoDaConta entrar_ou_confirmar(Conta& conta, std::optional<Sessao> s, std::string_view email_digitado);
// The sign-out: file deleted, session and quota cleared; the server is not told.
EstadoDaConta conta_sair(Conta& conta);

// The code's ASCII digits, or "O código tem 6 números." unless there are exactly six.
std::expected<std::string, std::string> digitos_do_codigo(std::string_view codigo);

std::expected<Sessao, std::string> verificar_codigo(Conta& conta, std::string_view email, std::string_view codigo,
                                                    std::string_view tipo);
std::expected<void, std::string> conta_pedir_codigo(Conta& conta, std::string_view email);
std::expected<EstadoDaConta, std::string> conta_entrar(Conta& conta, std::string_view email, std::string_view codigo);

std::expected<EstadoDaConta, std::string> conta_entrar_senha(Conta& conta, std::string_view email, std::string_view senha);
std::expected<EstadoDaConta, std::string> conta_cadastrar(Conta& conta, std::string_view email, std::string_view senha);
std::expected<EstadoDaConta, std::string> conta_confirmar_email(Conta& conta, std::string_view email,
                                                                std::string_view codigo);
std::expected<void, std::string> reenviar_email_de_cadastro(Conta& conta, std::string_view email);
std::expected<void, std::string> conta_reenviar_confirmacao(Conta& conta, std::string_view email);

std::expected<void, std::string> conta_recuperar(Conta& conta, std::string_view email);
std::expected<EstadoDaConta, std::string> conta_nova_senha(Conta& conta, std::string_view email, std::string_view codigo,
                                                           std::string_view senha);

}  // namespace vozelo::conta

template <>
struct vozelo::base::json::Descricao<vozelo::conta::EstadoDaConta> {
  using E = vozelo::conta::EstadoDaConta;
  static constexpr auto campos = std::tuple{campo("entrou", &E::entrou), campo("email", &E::email),
                                            campo("cota", &E::cota), campo("confirmar", &E::confirmar)};
};
