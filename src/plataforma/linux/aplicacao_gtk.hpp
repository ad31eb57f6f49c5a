// The event loop, process control and single instance on GtkApplication (unique name on the session bus).
// A second launch forwards its command line to the running instance and ends with status 0; the running
// instance gets it through `ao_abrir_de_novo` on its main thread. A bus is one login's, so the instance also
// holds the lock of its data folder (linux_::TravaDaInstancia): a copy started on another bus with the same
// data folder asks the holder, on the holder's own bus, to show its window (GApplication's "Activate"), or
// says in Portuguese on its error output that it could not, and ends with status 0 either way. SIGTERM, SIGINT and SIGHUP are taken by
// the loop from `rodar` on (GLib's signal sources) and handed to `ao_pedido_de_saida`; once the loop has
// returned they are ignored, so the program's own end is not cut short. Main thread, except `postar` (any
// thread: an idle source on the default main context, so it always runs later, in order) and the const queries.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "plataforma/aplicacao.hpp"
#include "plataforma/instancia.hpp"
#include "plataforma/linux/objeto_g.hpp"
#include "plataforma/linux/trava_da_instancia.hpp"

typedef struct _GtkApplication GtkApplication;

namespace vozelo::plataforma {

class AplicacaoGtk final : public Aplicacao, public InstanciaUnica {
 public:
  AplicacaoGtk(int argc, char** argv);
  ~AplicacaoGtk() override;
  AplicacaoGtk(const AplicacaoGtk&) = delete;
  AplicacaoGtk& operator=(const AplicacaoGtk&) = delete;

  std::expected<bool, std::string> reivindicar(AoAbrirDeNovo ao_abrir_de_novo) override;
  int rodar(std::function<std::expected<void, std::string>()> ao_ficar_pronta) override;
  void postar(std::function<void()> tarefa) override;
  void sair(int codigo) override;
  void reiniciar() override;
  void ao_pedido_de_saida(std::function<void(std::string_view nome)> ao_pedido) override;
  std::expected<std::filesystem::path, std::string> pasta_de_dados() override;
  std::uint64_t id_do_processo() const override;
  std::optional<std::chrono::nanoseconds> idade_do_processo() const override;
  void devolver_memoria_livre() override;
  // Runs on the main thread once the loop has ended, before GTK's own shutdown (its clipboard hand-over).
  void ao_encerrar(std::function<void()> tarefa);

 private:
  static int linha_de_comando(void* aplicacao, void* linha, void* eu);
  struct SinalDeSaida;
  void escutar_sinais_de_saida();
  void pedido_de_saida(const char* nome);
  // After the bus made this process the instance: the data folder's lock. True when this process holds it.
  std::expected<bool, std::string> travar_a_pasta();

  int argc_;
  char** argv_;
  AoAbrirDeNovo ao_abrir_de_novo_;
  std::function<std::expected<void, std::string>()> ao_ficar_pronta_;
  std::function<void(std::string_view)> ao_pedido_de_saida_;
  std::function<void()> ao_encerrar_;
  std::vector<std::unique_ptr<SinalDeSaida>> sinais_;
  bool iniciou_ = false;
  bool reiniciar_ = false;
  std::optional<int> codigo_;
  std::atomic<bool> terminou_{false};
  std::optional<linux_::TravaDaInstancia> trava_;
  // Last, so it is released first, before the callbacks it calls.
  linux::ObjetoG<GtkApplication> app_;
};

}  // namespace vozelo::plataforma
