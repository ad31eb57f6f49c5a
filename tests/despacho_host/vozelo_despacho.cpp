// vozelo-despacho DATA_FOLDER: the real dispatcher and core without any window. Runs the setup step on the
// folder, then reads one request per line on standard input, {"cmd": "...", "args": {...}} (an "id" of any
// kind is echoed in its reply), and prints one JSON line per reply, {"ok": VALUE} or {"erro": "TEXT"}, and
// per event, {"evento": "NAME", "dados": VALUE}. At the end of the input it waits for every task command to
// answer, then exits 0. The log goes to DATA_FOLDER/vozelo.log and standard error. A line longer than a page's
// largest message is refused unread.
//
// Threads: the main thread reads, dispatches and runs posted work; task commands answer from task threads;
// one lock keeps output lines whole.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <fmt/format.h>

#include "base/json.hpp"
#include "base/tarefas.hpp"
#include "nucleo/aplicativo.hpp"
#include "lib/despacho.hpp"
#include "app/fornecedores.hpp"
#include "app/inicio.hpp"
#include "plataforma/ponte_das_paginas.hpp"
#ifdef VOZELO_DESPACHO_COM_BACKEND
#include "plataforma/linux/http_curl.hpp"
#include "plataforma/linux/protecao_secret.hpp"
#endif

namespace {

using vozelo::base::json::Valor;
namespace json = vozelo::base::json;

class Saida {
 public:
  void linha(const std::string& texto) {
    std::lock_guard t(trava_);
    std::fwrite(texto.data(), 1, texto.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

 private:
  std::mutex trava_;
};

class EventosImpressos final : public vozelo::plataforma::DestinoDeEventos {
 public:
  explicit EventosImpressos(Saida& saida) : saida_(saida) {}
  void entregar(std::string_view evento, std::string_view dados) override {
    saida_.linha(fmt::format("{{\"evento\":{},\"dados\":{}}}", json::literal(evento), dados));
  }

 private:
  Saida& saida_;
};

// The loop of the host: posted work runs on the main thread between requests and while waiting for tasks.
class AplicacaoDoHost final : public vozelo::plataforma::Aplicacao {
 public:
  explicit AplicacaoDoHost(std::filesystem::path pasta) : pasta_(std::move(pasta)) {}

  int rodar(std::function<std::expected<void, std::string>()> ao_ficar_pronta) override {
    if (auto pronto = ao_ficar_pronta(); !pronto) {
      std::fputs(fmt::format("erro ao subir o Vozelo: {}\n", pronto.error()).c_str(), stderr);
      return 1;
    }
    return 0;
  }
  void postar(std::function<void()> tarefa) override {
    {
      std::lock_guard t(trava_);
      postadas_.push_back(std::move(tarefa));
    }
    cv_.notify_all();
  }
  void sair(int codigo) override {
    std::lock_guard t(trava_);
    if (!codigo_) codigo_ = codigo;
  }
  void reiniciar() override { sair(0); }
  std::expected<std::filesystem::path, std::string> pasta_de_dados() override { return pasta_; }
  std::uint64_t id_do_processo() const override {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<std::uint64_t>(getpid());
#endif
  }

  void comecou_tarefa() {
    std::lock_guard t(trava_);
    ++pendentes_;
  }
  void terminou_tarefa() {
    {
      std::lock_guard t(trava_);
      --pendentes_;
    }
    cv_.notify_all();
  }
  // Runs posted work; with `esperar`, until no task command is pending.
  void rodar_postadas(bool esperar) {
    std::unique_lock t(trava_);
    for (;;) {
      while (!postadas_.empty()) {
        auto f = std::move(postadas_.front());
        postadas_.pop_front();
        t.unlock();
        f();
        t.lock();
      }
      if (!esperar || pendentes_ == 0) return;
      cv_.wait(t, [&] { return !postadas_.empty() || pendentes_ == 0; });
    }
  }
  std::optional<int> codigo() const {
    std::lock_guard t(trava_);
    return codigo_;
  }

 private:
  std::filesystem::path pasta_;
  mutable std::mutex trava_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> postadas_;
  int pendentes_ = 0;
  std::optional<int> codigo_;
};

enum class Linha { lida, longa, fim };

// Reads one line without its end. Past `maximo` bytes the rest of the line is read and dropped, so one huge
// line never sits in memory.
Linha ler_linha(std::istream& entrada, std::string& linha, std::size_t maximo) {
  linha.clear();
  bool longa = false, alguma = false;
  char bloco[65536];
  for (;;) {
    entrada.getline(bloco, sizeof bloco);
    const auto n = static_cast<std::size_t>(entrada.gcount());
    if (n > 0) alguma = true;
    const bool fim = entrada.eof();
    const bool cheio = entrada.fail() && !fim;  // the block filled up and the line goes on
    const std::size_t dados = (cheio || fim || n == 0) ? n : n - 1;  // gcount counts the '\n'
    if (!longa && linha.size() + dados > maximo) {
      longa = true;
      std::string().swap(linha);
    }
    if (!longa) linha.append(bloco, dados);
    if (cheio) {
      entrada.clear();
      continue;
    }
    if (fim && !alguma) return Linha::fim;
    return longa ? Linha::longa : Linha::lida;
  }
}

std::string resposta(const vozelo::lib::Resposta& r, const Valor* id) {
  std::string s = "{";
  if (id) s += fmt::format("\"id\":{},", json::compacto(*id));
  if (r)
    s += fmt::format("\"ok\":{}", *r);
  else
    s += fmt::format("\"erro\":{}", json::literal(r.error()));
  return s + "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("uso: vozelo-despacho PASTA_DE_DADOS\n", stderr);
    return 2;
  }
  Saida saida;
  EventosImpressos eventos(saida);
  AplicacaoDoHost aplicacao{std::filesystem::path(argv[1])};
  auto tarefas = std::make_unique<vozelo::base::Tarefas>();
  vozelo::nucleo::Aplicativo app(aplicacao, *tarefas, nullptr, nullptr, &eventos);
#ifdef VOZELO_DESPACHO_COM_BACKEND
  // On Linux the host speaks to the backend of the build settings (the stand-in in test builds).
  app.plataforma.cliente_http = vozelo::plataforma::linux_::criar_cliente_http();
  app.plataforma.protecao_de_sessao = vozelo::plataforma::linux_::criar_protecao_de_sessao();
#endif
  vozelo::lib::Despachante despachante(*tarefas);
  vozelo::app::fornecer_do_app(despachante, app);
  vozelo::app::registrar_comandos(despachante);

  if (const int r = aplicacao.rodar([&app] { return vozelo::app::preparar_app(app); }); r != 0) return r;

  constexpr std::size_t kMaiorLinha = vozelo::plataforma::ponte::kMaiorMensagem;
  std::string linha;
  while (!aplicacao.codigo()) {
    const Linha lida = ler_linha(std::cin, linha, kMaiorLinha);
    if (lida == Linha::fim) break;
    if (lida == Linha::longa) {
      saida.linha(resposta(std::unexpected(std::string("pedido grande demais (mais de 16 MiB)")), nullptr));
      continue;
    }
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (linha.find_first_not_of(" \t") == std::string::npos) continue;
    auto pedido = json::ler(linha);
    const Valor* cmd = pedido ? pedido->membro("cmd") : nullptr;
    if (!cmd || !cmd->texto()) {
      saida.linha(resposta(std::unexpected(pedido ? std::string("pedido sem \"cmd\" de texto")
                                                  : fmt::format("pedido ilegível: {}", pedido.error())),
                           nullptr));
      continue;
    }
    const Valor* args = pedido->membro("args");
    const Valor* id_lido = pedido->membro("id");
    std::optional<Valor> id = id_lido ? std::optional<Valor>(*id_lido) : std::nullopt;
    aplicacao.comecou_tarefa();
    despachante.despachar({*cmd->texto(), args ? *args : Valor(json::Objeto{}), false,
                           [&saida, &aplicacao, id](vozelo::lib::Resposta r) {
                             saida.linha(resposta(r, id ? &*id : nullptr));
                             aplicacao.terminou_tarefa();
                           }});
    aplicacao.rodar_postadas(false);
  }
  aplicacao.rodar_postadas(true);
  tarefas.reset();
  return aplicacao.codigo().value_or(0);
}
