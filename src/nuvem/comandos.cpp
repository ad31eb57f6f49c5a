#include "nuvem/comandos.hpp"

#include "nuvem/novidades.hpp"
#include "nuvem/transformar.hpp"

namespace vozelo::nuvem::comandos {

Resultado transformar_texto(conta::Conta& conta, std::string_view texto, std::string_view tipo) {
  auto t = nuvem::transformar_texto(conta, texto, tipo);
  if (!t) return std::unexpected(std::move(t.error()));
  return base::json::Valor(std::move(*t));
}

Resultado novidades(plataforma::ClienteHttp& cliente, const std::string& endereco) {
  return base::json::Conversor<std::vector<NotaDeVersao>>::escrever(nuvem::novidades(cliente, endereco));
}

}  // namespace vozelo::nuvem::comandos
