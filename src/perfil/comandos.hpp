// The page commands of the profile: the row and the name on the backend (tasks), and the picture file
// (`perfil_foto`, `perfil_salvar_foto`, `perfil_remover_foto`: synchronous, on the main thread, one at a
// time, given the data folder).
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "conta/conta.hpp"

namespace vozelo::perfil::comandos {

using Resultado = std::expected<base::json::Valor, std::string>;

Resultado perfil_dados(conta::Conta& conta);
Resultado perfil_salvar_nome(conta::Conta& conta, std::string_view nome);
Resultado perfil_foto(const std::filesystem::path& pasta_de_dados);  // never fails
Resultado perfil_salvar_foto(const std::filesystem::path& pasta_de_dados, std::string_view base64);
Resultado perfil_remover_foto(const std::filesystem::path& pasta_de_dados);

}  // namespace vozelo::perfil::comandos

namespace vozelo::lib {
class Despachante;
}

namespace vozelo::perfil {

// perfil_dados and perfil_salvar_nome over the supplied account, the picture's three over the data folder.
void registrar_comandos(lib::Despachante& despachante);

}  // namespace vozelo::perfil
