#include "sondado/janelas_sondadas.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/json.hpp"

namespace vozelo::teste {

JanelasSondadas::JanelasSondadas(plataforma::Janelas& janelas)
    : janelas_(janelas), leitor_([this] { ler_respostas(); }) {}

// The reader waits on the standard input for ever; the process ends without destroying the windows, and a
// test that ends first closes the pipe, which ends the reader.
JanelasSondadas::~JanelasSondadas() { leitor_.detach(); }

void JanelasSondadas::ao_comando(AoComando tratador) {
  janelas_.ao_comando([this, tratador = std::move(tratador)](std::string nome, base::json::Valor argumentos,
                                                              std::string rotulo, Responder responder) {
    if (nome != "sonda") {
      tratador(std::move(nome), std::move(argumentos), std::move(rotulo), std::move(responder));
      return;
    }
    plataforma::Janela* janela = janelas_.achar(rotulo);
    const std::uintptr_t xid = janela ? janela->identificador_nativo() : 0;
    std::uint64_t id = 0;
    {
      std::lock_guard trava(mutex_);
      id = proximo_++;
      pendentes_.emplace(id, std::move(responder));
    }
    const std::string linha = "sonda " + std::to_string(id) + " {\"rotulo\":" + base::json::literal(rotulo) +
                              ",\"janela\":" + std::to_string(xid) + ",\"args\":" + base::json::compacto(argumentos) + "}\n";
    std::fputs(linha.c_str(), stdout);
    std::fflush(stdout);
  });
}

// Read from the descriptor, not through std::cin: a stream read blocks holding the stream's lock, and the
// program's last flush of every stream at its exit would wait for it for ever.
void JanelasSondadas::ler_respostas() {
  std::string pendente, linha;
  char bloco[4096];
  for (;;) {
    const auto fim_da_linha = pendente.find('\n');
    if (fim_da_linha == std::string::npos) {
      const ssize_t n = ::read(0, bloco, sizeof bloco);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      pendente.append(bloco, static_cast<std::size_t>(n));
      continue;
    }
    linha = pendente.substr(0, fim_da_linha);
    pendente.erase(0, fim_da_linha + 1);
    const auto espaco = linha.find(' ');
    if (espaco == std::string::npos) continue;
    std::uint64_t id = 0;
    // A line that does not start with a number answers nothing (the test writes these lines itself).
    if (const auto [fim, erro] = std::from_chars(linha.data(), linha.data() + espaco, id);
        erro != std::errc{} || fim != linha.data() + espaco)
      continue;
    Responder responder;
    {
      std::lock_guard trava(mutex_);
      const auto it = pendentes_.find(id);
      if (it == pendentes_.end()) continue;
      responder = std::move(it->second);
      pendentes_.erase(it);
    }
    responder(true, linha.substr(espaco + 1));
  }
}

}  // namespace vozelo::teste
