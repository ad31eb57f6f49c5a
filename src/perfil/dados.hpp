// The signed-in user's profile row on the backend (name, e-mail, creation date) and the change of the
// name. Each call blocks up to 10 s; any thread but the main one.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <tuple>

#include "base/registro.hpp"
#include "conta/conta.hpp"

namespace vozelo::perfil {

struct DadosDoPerfil {
  std::string nome;
  std::string email;
  std::string criado_em;
  bool operator==(const DadosDoPerfil&) const = default;
};

// The row of the signed-in user: the one whose e-mail is the session's (any row when the session has no
// e-mail). "não achei este perfil" when there is none.
std::expected<DadosDoPerfil, std::string> perfil_dados(conta::Conta& conta);

// The name trimmed and cut to 80 characters.
std::string nome_como_salvo(std::string_view nome);
std::expected<void, std::string> perfil_salvar_nome(conta::Conta& conta, std::string_view nome);

}  // namespace vozelo::perfil

template <>
struct vozelo::base::json::Descricao<vozelo::perfil::DadosDoPerfil> {
  using D = vozelo::perfil::DadosDoPerfil;
  static constexpr auto campos =
      std::tuple{campo("nome", &D::nome), campo("email", &D::email), campo("criado_em", &D::criado_em)};
};
