/*
 * Adapts the profile functions to the single result type of the page commands: values become JSON,
 * and error texts pass through unchanged. A command with nothing to report answers with a default
 * JSON value.
 */
#include "perfil/comandos.hpp"

#include "perfil/dados.hpp"
#include "perfil/foto.hpp"

namespace vozelo::perfil::comandos {

Resultado perfil_dados(conta::Conta& conta) {
  // The qualifier is needed: the bare name would find this function and call itself.
  auto d = perfil::perfil_dados(conta);
  if (!d) return std::unexpected(std::move(d.error()));
  return base::json::para_valor(*d);
}

Resultado perfil_salvar_nome(conta::Conta& conta, std::string_view nome) {
  auto r = perfil::perfil_salvar_nome(conta, nome);
  if (!r) return std::unexpected(std::move(r.error()));
  return base::json::Valor();
}

Resultado perfil_foto(const std::filesystem::path& pasta) {
  auto f = ler_foto(pasta);
  // An absent picture is a normal answer, given as the default value.
  return f ? base::json::Valor(std::move(*f)) : base::json::Valor();
}

Resultado perfil_salvar_foto(const std::filesystem::path& pasta, std::string_view base64) {
  auto f = salvar_foto(pasta, base64);
  if (!f) return std::unexpected(std::move(f.error()));
  return base::json::Valor(std::move(*f));
}

Resultado perfil_remover_foto(const std::filesystem::path& pasta) {
  auto r = remover_foto(pasta);
  if (!r) return std::unexpected(std::move(r.error()));
  return base::json::Valor();
}

}  // namespace vozelo::perfil::comandos
