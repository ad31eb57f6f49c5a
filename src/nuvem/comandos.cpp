/*
 * Turns the release notes fetched from the given address into the JSON value a page receives.
 */
#include "nuvem/comandos.hpp"

#include "nuvem/novidades.hpp"

namespace vozelo::nuvem::comandos {

Resultado novidades(plataforma::ClienteHttp& cliente, const std::string& endereco) {
  return base::json::Conversor<std::vector<NotaDeVersao>>::escrever(nuvem::novidades(cliente, endereco));
}

}  // namespace vozelo::nuvem::comandos
