// The program's windows with a test's probe beside the page bridge: a page call named "sonda" never reaches
// the dispatcher; it goes to the test that started the program, as one line on the standard output
// ("sonda ID {"rotulo":…,"janela":XID,"args":…}"), and its answer comes back as one line on the standard
// input ("ID JSON"). Everything else is forwarded to the windows it wraps. Used only by the test build
// `vozelo-sondado`.
//
// Threads: as `plataforma::Janelas`; the answers are read on a thread of its own, which hands them to the
// bridge's responders (callable from any thread).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "plataforma/janelas.hpp"

namespace vozelo::teste {

class JanelasSondadas final : public plataforma::Janelas {
 public:
  explicit JanelasSondadas(plataforma::Janelas& janelas);
  ~JanelasSondadas() override;

  void ao_evento(Tratador tratador) override { janelas_.ao_evento(std::move(tratador)); }
  void ao_comando(AoComando tratador) override;
  std::expected<plataforma::Janela*, std::string> criar(const plataforma::AtributosDeJanela& a) override {
    return janelas_.criar(a);
  }
  plataforma::Janela* achar(std::string_view rotulo) override { return janelas_.achar(rotulo); }
  std::optional<plataforma::Monitor> monitor_principal() override { return janelas_.monitor_principal(); }
  std::vector<plataforma::Retangulo> monitores() override { return janelas_.monitores(); }
  void ao_mudar_monitores(std::function<void()> aviso) override { janelas_.ao_mudar_monitores(std::move(aviso)); }
  void entregar(std::string_view evento, std::string_view dados) override { janelas_.entregar(evento, dados); }
  void campo_de_texto_em_foco(std::function<void(bool)> resposta) override {
    janelas_.campo_de_texto_em_foco(std::move(resposta));
  }

 private:
  void ler_respostas();

  plataforma::Janelas& janelas_;
  std::mutex mutex_;
  std::uint64_t proximo_ = 1;
  std::map<std::uint64_t, Responder> pendentes_;
  std::jthread leitor_;
};

}  // namespace vozelo::teste
