// vozelo-servidor-de-teste --porta N [--chave K]: the stand-in backend on 127.0.0.1:N until interrupted,
// printing one journal line per request (and every code it "e-mails") on standard error. It accepts the
// publishable key this tree was built with, so the program of the same build talks to it as it is.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "substituto.hpp"

namespace {
volatile std::sig_atomic_t parar = 0;
void ao_sinal(int) { parar = 1; }
}  // namespace

int main(int argc, char** argv) {
  int porta = -1;
  std::string chave = VOZELO_CHAVE_PUBLICA;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--porta") == 0) porta = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--chave") == 0) chave = argv[i + 1];
  }
  if (porta < 0 || porta > 65535) {
    std::fprintf(stderr, "uso: vozelo-servidor-de-teste --porta N [--chave K]\n");
    return 2;
  }
  vozelo::teste::ServidorDeTeste servidor(porta, chave);
  if (!servidor.rodando()) {
    std::fprintf(stderr, "[servidor] nao consegui escutar em 127.0.0.1:%d\n", porta);
    return 1;
  }
  servidor.ao_registrar([](const vozelo::teste::PedidoRecebido& p) {
    std::fprintf(stderr, "[servidor] %s %s -> %d\n", p.metodo.c_str(), p.alvo.c_str(), p.status);
  });
  std::signal(SIGINT, ao_sinal);
  std::signal(SIGTERM, ao_sinal);
  std::fprintf(stderr, "[servidor] escutando em %s\n", servidor.endereco().c_str());
  while (!parar) pause();
  return 0;
}
