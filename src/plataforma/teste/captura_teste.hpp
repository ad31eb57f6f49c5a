// An in-memory capture facility for core tests: devices with scripted names, configurations and failures,
// and streams that the test feeds by hand (`alimentar` runs the data callback on the test's thread, as the
// capture thread would). Thread-safe; a stream's callbacks never run after the stream is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/captura.hpp"

namespace vozelo::plataforma::teste {

struct DispositivoFalso {
  std::optional<std::string> nome;
  std::expected<ConfiguracaoDeEntrada, std::string> configuracao =
      ConfiguracaoDeEntrada{1, 48'000, FormatoDeAmostra::F32};
  std::optional<std::string> falha_ao_abrir;    // abrir_fluxo fails with this text
  std::optional<std::string> falha_ao_iniciar;  // iniciar fails with this text

  static DispositivoFalso chamado(std::optional<std::string> nome,
                                  ConfiguracaoDeEntrada config = {1, 48'000, FormatoDeAmostra::F32}) {
    DispositivoFalso d;
    d.nome = std::move(nome);
    d.configuracao = config;
    return d;
  }
};

class CaptadorDeTeste final : public Captador {
 public:
  struct Estado {
    std::mutex trava;
    std::vector<DispositivoFalso> dispositivos;
    std::optional<std::size_t> padrao = 0;
    std::optional<std::string> falha_da_lista;
    // The stream open now (at most one is fed at a time) and what was opened so far.
    AoReceberAmostras ao_receber;
    AoFalharFluxo ao_falhar;
    AoMudarMicrofone ao_mudar;
    bool aberto = false;
    bool iniciado = false;
    std::vector<std::optional<std::string>> abertos;  // device name of every abrir_fluxo that succeeded
    // Runs at the start of every abrir_fluxo, on the opening thread and outside the lock: a test places
    // what another thread does while the stream opens there.
    std::function<void()> ao_abrir;
  };

  CaptadorDeTeste() : estado_(std::make_shared<Estado>()) {}
  explicit CaptadorDeTeste(std::vector<DispositivoFalso> dispositivos) : CaptadorDeTeste() {
    estado_->dispositivos = std::move(dispositivos);
  }

  // Changes to the script; take `estado().trava` for them while a test thread may be using the facility.
  Estado& estado() { return *estado_; }

  // Hands a block to the open, started stream (nothing when none): returns whether it was delivered.
  bool alimentar(const BlocoDeAmostras& bloco) {
    std::lock_guard t(estado_->trava);
    if (!estado_->aberto || !estado_->iniciado) return false;
    estado_->ao_receber(bloco);
    return true;
  }
  bool alimentar(const std::vector<float>& amostras) {
    return alimentar(BlocoDeAmostras(std::span<const float>(amostras)));
  }
  bool falhar(std::string_view erro) {
    std::lock_guard t(estado_->trava);
    if (!estado_->aberto) return false;
    estado_->ao_falhar(erro);
    return true;
  }
  bool aberto() {
    std::lock_guard t(estado_->trava);
    return estado_->aberto && estado_->iniciado;
  }
  // The device under the open, started stream changes, as the system would report it.
  bool mudar_microfone(MudancaDoMicrofone m) {
    std::lock_guard t(estado_->trava);
    if (!estado_->aberto || !estado_->iniciado || !estado_->ao_mudar) return false;
    estado_->ao_mudar(m);
    return true;
  }
  std::vector<std::optional<std::string>> abertos() {
    std::lock_guard t(estado_->trava);
    return estado_->abertos;
  }

  std::expected<std::vector<std::unique_ptr<Dispositivo>>, std::string> dispositivos() override {
    std::lock_guard t(estado_->trava);
    if (estado_->falha_da_lista) return std::unexpected(*estado_->falha_da_lista);
    std::vector<std::unique_ptr<Dispositivo>> lista;
    for (const auto& d : estado_->dispositivos) lista.push_back(std::make_unique<Disp>(d));
    return lista;
  }
  std::unique_ptr<Dispositivo> dispositivo_padrao() override {
    std::lock_guard t(estado_->trava);
    if (!estado_->padrao || *estado_->padrao >= estado_->dispositivos.size()) return nullptr;
    return std::make_unique<Disp>(estado_->dispositivos[*estado_->padrao]);
  }
  std::expected<std::unique_ptr<FluxoDeEntrada>, std::string> abrir_fluxo(const Dispositivo& dispositivo,
                                                                         const ConfiguracaoDeEntrada&,
                                                                         AoReceberAmostras ao_receber,
                                                                         AoFalharFluxo ao_falhar) override {
    const auto& d = static_cast<const Disp&>(dispositivo).falso;
    if (const std::function<void()> gancho = ao_abrir_agora(); gancho) gancho();
    std::lock_guard t(estado_->trava);
    if (d.falha_ao_abrir) return std::unexpected(*d.falha_ao_abrir);
    estado_->ao_receber = std::move(ao_receber);
    estado_->ao_falhar = std::move(ao_falhar);
    estado_->aberto = true;
    estado_->iniciado = false;
    estado_->abertos.push_back(d.nome);
    return std::make_unique<Fluxo>(estado_, d.falha_ao_iniciar);
  }

 private:
  std::function<void()> ao_abrir_agora() {
    std::lock_guard t(estado_->trava);
    return estado_->ao_abrir;
  }

  struct Disp final : Dispositivo {
    explicit Disp(DispositivoFalso f) : falso(std::move(f)) {}
    std::optional<std::string> nome() const override { return falso.nome; }
    std::expected<ConfiguracaoDeEntrada, std::string> configuracao_padrao() const override {
      return falso.configuracao;
    }
    DispositivoFalso falso;
  };
  struct Fluxo final : FluxoDeEntrada {
    Fluxo(std::shared_ptr<Estado> e, std::optional<std::string> falha)
        : estado(std::move(e)), falha_ao_iniciar(std::move(falha)) {}
    ~Fluxo() override {
      std::lock_guard t(estado->trava);
      estado->aberto = false;
      estado->iniciado = false;
      estado->ao_receber = nullptr;
      estado->ao_falhar = nullptr;
      estado->ao_mudar = nullptr;
    }
    void ao_mudar_microfone(AoMudarMicrofone ao_mudar) override {
      std::lock_guard t(estado->trava);
      estado->ao_mudar = std::move(ao_mudar);
    }
    std::expected<void, std::string> iniciar() override {
      if (falha_ao_iniciar) return std::unexpected(*falha_ao_iniciar);
      std::lock_guard t(estado->trava);
      estado->iniciado = true;
      return {};
    }
    std::shared_ptr<Estado> estado;
    std::optional<std::string> falha_ao_iniciar;
  };

  std::shared_ptr<Estado> estado_;
};

}  // namespace vozelo::plataforma::teste
