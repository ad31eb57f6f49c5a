// The updater: checks the signed release manifest, downloads and verifies the package, and installs it
// through the system half (plataforma/atualizador.hpp) once the idle gate opens. Nothing downloaded is
// unpacked, run or installed before the manifest's Ed25519 signature under the release key and the
// package's size and SHA-256 (named by that manifest) verify; a version that is not newer than the running
// one (or one already installed in this run) is never offered nor installed. Every refusal writes a log line.
//
// Threads: `verificar` and `baixar_e_instalar` block on the network and must not run on the main thread;
// any number of threads may call them (one install runs at a time: a second one is refused). The install
// step itself runs where the gate lets it (the calling thread, or a task thread later). Create it with
// `std::make_shared`: a pending install keeps it alive.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atualizacao/manifesto.hpp"
#include "atualizacao/portao.hpp"
#include "atualizacao/versao.hpp"
#include "lib/diario.hpp"
#include "plataforma/atualizador.hpp"
#include "plataforma/http.hpp"

namespace vozelo::atualizacao {

struct ConfiguracaoDoAtualizador {
  std::vector<std::string> enderecos;  // the manifest's addresses, tried in order; empty ones are skipped
  std::string chave_publica;           // the release key, 64 hex digits; anything else: nothing is offered
  std::string versao_atual;            // the running program's version
  std::uint64_t maior_pacote = 256ull * 1024 * 1024;
  std::uint64_t maior_manifesto = 64 * 1024;
  std::chrono::milliseconds limite_do_manifesto{15'000};
  std::chrono::milliseconds limite_do_pacote{30 * 60'000};
};

struct Atualizacao {
  std::string versao;
  std::string notas;
  bool pelo_sistema = false;  // the installation is not the user's own: the system's packages update it
};

// The install's refusal where the installation is not the user's own.
inline constexpr std::string_view kTextoPeloSistema =
    "Esta instalação do Vozelo é atualizada pelo sistema: instale a nova versão pelo gerenciador de pacotes.";

class Atualizador : public std::enable_shared_from_this<Atualizador> {
 public:
  using Diario = lib::Registrador;  // required (the program gives `lib::escrever_no_diario`)
  using Progresso = std::function<void(std::uint64_t baixados, std::uint64_t total)>;
  using Fim = std::function<void(std::expected<void, std::string>)>;

  Atualizador(ConfiguracaoDoAtualizador configuracao, std::shared_ptr<plataforma::ClienteHttp> http,
              std::shared_ptr<plataforma::SistemaDeAtualizacao> sistema, std::shared_ptr<PortaoDeOcioso> portao,
              Diario diario);

  // The newer version the manifest offers, held as pending; none when there is none (or no release key in
  // this build). Error: no address gave a manifest that reads and verifies (each one logged).
  std::expected<std::optional<Atualizacao>, std::string> verificar();

  // Downloads and verifies the pending update of `versao` (checking again when none is pending), then, once
  // the program is idle, installs it. `fim` is called exactly once: after the install, or with the
  // Portuguese text of the first failure (the installed program is then as it was).
  void baixar_e_instalar(std::string_view versao, Progresso progresso, Fim fim);

  const ConfiguracaoDoAtualizador& configuracao() const { return configuracao_; }

 private:
  struct Pacote {
    Manifesto manifesto;
    plataforma::InstalacaoDoPrograma destino;
    std::string bytes;
  };

  std::expected<Manifesto, std::string> ler_de(const std::string& endereco);
  std::expected<Pacote, std::string> baixar(std::string_view versao, const Progresso& progresso);
  std::expected<void, std::string> instalar(const Pacote& pacote);
  std::optional<Versao> versao_de_referencia() const;

  ConfiguracaoDoAtualizador configuracao_;
  std::shared_ptr<plataforma::ClienteHttp> http_;
  std::shared_ptr<plataforma::SistemaDeAtualizacao> sistema_;
  std::shared_ptr<PortaoDeOcioso> portao_;
  Diario diario_;
  std::optional<std::vector<std::uint8_t>> chave_;

  mutable std::mutex trava_;
  std::optional<Manifesto> pendente_;
  std::optional<Versao> instalada_;  // installed in this run, waiting for the restart
  std::atomic<bool> em_andamento_{false};
  std::atomic<bool> avisou_sem_chave_{false};
};

}  // namespace vozelo::atualizacao
