// A backend client wired to the stand-in over real loopback HTTP: the libcurl client, a test protection, a
// hand-driven clock, and the log lines, events and synchronisation starts it produced.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "conta/conta.hpp"
#include "plataforma/linux/http_curl.hpp"
#include "plataforma/teste/protecao_de_teste.hpp"
#include "substituto.hpp"

namespace vozelo::teste {

// Wires an account client to a test server, so a test can sign in, move the clock and read back
// what the client logged and emitted. The constructor builds the account from dependencias(),
// whose callbacks write into the struct's own lists and counter; log() and emitidos() hand out
// copies taken under the same mutex. entrar_como() creates the user on the server, has it issue
// tokens and gives the resulting session to the account.
inline constexpr std::int64_t kAgoraMs = 1'750'000'000'000;

struct AmbienteDoBackend {
  ServidorDeTeste servidor;
  PastaTemporaria pasta;
  std::shared_ptr<plataforma::teste::ProtecaoDeTeste> protecao = std::make_shared<plataforma::teste::ProtecaoDeTeste>();
  std::atomic<std::int64_t> agora_ms{kAgoraMs};
  // Mutable so that the const readers can lock it; it guards `linhas` and `eventos`, while the
  // clock and the counter are atomics.
  mutable std::mutex m;
  std::vector<std::string> linhas;
  std::vector<std::pair<std::string, std::string>> eventos;
  std::atomic<int> sincronizacoes{0};
  // Declared last, so it is destroyed first: its callbacks capture `this` and use the members
  // above.
  std::unique_ptr<conta::Conta> conta;

  explicit AmbienteDoBackend(std::chrono::milliseconds limite_do_cliente = std::chrono::seconds(60)) {
    conta = std::make_unique<conta::Conta>(dependencias(limite_do_cliente, servidor.endereco()));
  }

  conta::Dependencias dependencias(std::chrono::milliseconds limite, std::string endereco) {
    conta::Dependencias d;
    d.backend = {std::move(endereco), servidor.chave(), plataforma::linux_::criar_cliente_http(limite)};
    d.pasta_de_dados = pasta / "dados";
    d.protecao = protecao;
    d.emitir = [this](std::string_view e, const base::json::Valor& v) {
      std::lock_guard t(m);
      eventos.emplace_back(std::string(e), base::json::compacto(v));
    };
    d.diario = [this](std::string_view l) {
      std::lock_guard t(m);
      linhas.emplace_back(l);
    };
    d.agora_ms = [this] { return agora_ms.load(); };
    d.depois_de_entrar = [this] { ++sincronizacoes; };
    return d;
  }

  std::vector<std::string> log() const {
    std::lock_guard t(m);
    return linhas;
  }
  std::vector<std::pair<std::string, std::string>> emitidos() const {
    std::lock_guard t(m);
    return eventos;
  }
  std::uint64_t agora_s() const { return static_cast<std::uint64_t>(agora_ms.load() / 1000); }

  // Signed in as `email` with a session the stand-in issued, expiring `vida` seconds from now.
  conta::Sessao entrar_como(const std::string& email, std::int64_t vida = 3600) {
    const std::string id = servidor.criar_usuario(email, "senha-forte-1");
    auto [a, r] = servidor.emitir_sessao(email);
    // The sum is signed, so a negative `vida` gives a session already expired: with the clock at
    // 1'750'000'000 s, -10 gives 1'749'999'990.
    conta::Sessao s{a, r, static_cast<std::uint64_t>(static_cast<std::int64_t>(agora_s()) + vida), email, id};
    (void)conta->entrar(s);
    return s;
  }
  bool tem_arquivo_de_sessao() const { return std::filesystem::exists(pasta / "dados" / "sessao.bin"); }
};

}  // namespace vozelo::teste
