// vozelo-servidor-de-teste [--porta N] [--chave K] [--demonstracao] [--contas ARQUIVO]: the stand-in backend on
// 127.0.0.1 until
// interrupted. Without --porta (or with 0) it takes a free port itself; either way, once it listens, its
// first line on standard output is "servidor autônomo em http://127.0.0.1:PORT", so whoever started it
// learns the port it really got (a port picked beforehand may be taken by another process in between).
// Standard error gets one journal line per request and every code it "e-mails". It accepts the publishable
// key this tree was built with, so the program of the same build talks to it as it is. --demonstracao: what a
// new account meets (`modo_de_demonstracao`): its week's words from 0, its sign-up day, a short release-notes
// list, and dictations and rewrites that say they came from this stand-in. --contas: the accounts are kept in
// that file and taken from it at start, so a stand-in started again signs in the accounts of the last one.
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "substituto.hpp"

namespace {
volatile std::sig_atomic_t parar = 0;
void ao_sinal(int) { parar = 1; }
}  // namespace

int main(int argc, char** argv) {
  int porta = 0;
  bool demonstracao = false;
  std::string chave = VOZELO_CHAVE_PUBLICA;
  std::string contas;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--demonstracao") == 0) demonstracao = true;
    if (i + 1 >= argc) continue;
    if (std::strcmp(argv[i], "--porta") == 0) porta = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--chave") == 0) chave = argv[i + 1];
    if (std::strcmp(argv[i], "--contas") == 0) contas = argv[i + 1];
  }
  if (porta < 0 || porta > 65535) {
    std::fprintf(stderr, "uso: vozelo-servidor-de-teste [--porta N] [--chave K] [--demonstracao] [--contas ARQUIVO]\n");
    return 2;
  }
  // The stop signals stay blocked (in the server's threads too, which inherit the mask) except while the
  // main thread waits for them, so one that comes between the check and the wait is not missed.
  std::signal(SIGINT, ao_sinal);
  std::signal(SIGTERM, ao_sinal);
  sigset_t de_parada, antes;
  sigemptyset(&de_parada);
  sigaddset(&de_parada, SIGINT);
  sigaddset(&de_parada, SIGTERM);
  sigprocmask(SIG_BLOCK, &de_parada, &antes);
  vozelo::teste::ServidorDeTeste servidor(porta, chave);
  if (!servidor.rodando()) {
    std::fprintf(stderr, "[servidor] não consegui escutar em 127.0.0.1:%d\n", porta);
    return 1;
  }
  servidor.modo_de_demonstracao(demonstracao);
  if (!contas.empty())
    if (auto guardadas = servidor.guardar_contas_em(contas); !guardadas)
      std::fprintf(stderr, "[servidor] %s\n", guardadas.error().c_str());
  servidor.ao_registrar([](const vozelo::teste::PedidoRecebido& p) {
    std::fprintf(stderr, "[servidor] %s %s -> %d\n", p.metodo.c_str(), p.alvo.c_str(), p.status);
  });
  std::fprintf(stderr, "[servidor] escutando em %s\n", servidor.endereco().c_str());
  std::printf("servidor autônomo em %s\n", servidor.endereco().c_str());
  std::fflush(stdout);
  while (!parar) sigsuspend(&antes);
  return 0;
}
