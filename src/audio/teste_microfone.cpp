#include "audio/teste_microfone.hpp"

#include <cmath>
#include <condition_variable>
#include <optional>

#include <fmt/format.h>

#include "base/linha.hpp"
#include "lib/diario.hpp"

namespace vozelo::audio {

void dormir_de_verdade(std::chrono::milliseconds duracao, std::stop_token parada) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock t(m);
  cv.wait_for(t, parada, duracao, [] { return false; });
}

base::json::Valor nivel_como_json(float nivel) {
  if (!(nivel >= 0.0f)) nivel = 0.0f;  // also a value that is not a number
  if (nivel > 1.0f) nivel = 1.0f;
  return base::json::Valor(static_cast<double>(nivel));
}

void laco_nivel(const CanalAudio& canal, const std::atomic<bool>& em_ditado, const Emissor& emitir,
                const Dormir& dormir, std::stop_token parada) {
  while (em_ditado.load() && !parada.stop_requested()) {
    emitir("vozelo:nivel", nivel_como_json(canal.nivel()));
    dormir(kPeriodoDoNivel, parada);
  }
  emitir("vozelo:nivel", nivel_como_json(0.0f));
}

TesteDoMicrofone::TesteDoMicrofone(DependenciasDoTeste dependencias) : d_(std::move(dependencias)) {}

TesteDoMicrofone::~TesteDoMicrofone() {
  d_.teste_microfone_ativo->store(false);
  aguardar_fim();
}

void TesteDoMicrofone::aguardar_fim() {
  std::lock_guard t(trava_);
  if (linha_.joinable()) {
    linha_.request_stop();
    linha_.join();
  }
}

std::expected<void, std::string> TesteDoMicrofone::ligar() {
  std::lock_guard t(trava_);
  if (d_.em_ditado->load()) {
    d_.emitir("vozelo:teste_erro", base::json::Valor(kTextoOcupado));
    return {};
  }
  if (d_.teste_microfone_ativo->load()) return {};
  // A thread turned off within the last poll may still be running: it stops its recording and ends before
  // the new one opens the microphone, so there is never a second loop.
  if (linha_.joinable()) {
    linha_.request_stop();
    linha_.join();
  }
  // The flag goes up before the microphone opens: a dictation starting from here on clears it and waits for
  // the release, instead of recording on the capture the test is about to take. One that started since the
  // check above has set `em_ditado` before it looked at the flag, so it is seen here and the test gives way.
  {
    std::lock_guard s(trava_da_soltura_);
    segurando_ = true;
  }
  d_.teste_microfone_ativo->store(true);
  const auto ceder = [this] {
    d_.teste_microfone_ativo->store(false);
    soltou();
    d_.emitir("vozelo:teste_erro", base::json::Valor(kTextoOcupado));
  };
  if (d_.em_ditado->load()) {
    ceder();
    return {};
  }
  const std::string microfone = d_.microfone();
  if (auto aberto = iniciar_gravacao(d_.canal, microfone); !aberto) {
    d_.teste_microfone_ativo->store(false);
    soltou();
    d_.emitir("vozelo:teste_erro",
              base::json::Valor(fmt::format("não consegui abrir o microfone: {}", aberto.error())));
    return std::unexpected(aberto.error());
  }
  if (!d_.teste_microfone_ativo->load()) {
    // Cleared while the microphone opened: a dictation is waiting for it, or the test was turned off.
    (void)parar_gravacao(d_.canal);
    if (d_.em_ditado->load()) {
      ceder();
    } else {
      soltou();
    }
    return {};
  }
  d_.emitir("vozelo:teste_erro", base::json::Valor(""));
  try {
    linha_ = std::jthread([this](std::stop_token parada) {
      base::nomear_esta_linha("vozelo-teste-mic");
      laco(parada);
    });
  } catch (const std::exception&) {
    // No thread to watch the recording: close it again rather than leave the microphone open.
    d_.teste_microfone_ativo->store(false);
    (void)parar_gravacao(d_.canal);
    soltou();
    d_.emitir("vozelo:teste_erro", base::json::Valor(std::string(kTextoSemThread)));
    return std::unexpected(std::string(kTextoSemThread));
  }
  return {};
}

void TesteDoMicrofone::desligar() {
  d_.teste_microfone_ativo->store(false);
  {
    std::lock_guard t(trava_);
    if (linha_.joinable()) linha_.request_stop();
  }
  d_.emitir("vozelo:nivel", nivel_como_json(0.0f));
}

void TesteDoMicrofone::soltou() {
  {
    std::lock_guard s(trava_da_soltura_);
    segurando_ = false;
  }
  soltura_.notify_all();
}

bool TesteDoMicrofone::aguardar_soltura(std::chrono::milliseconds limite) {
  std::unique_lock s(trava_da_soltura_);
  return soltura_.wait_for(s, limite, [this] { return !segurando_; });
}

void TesteDoMicrofone::laco(std::stop_token parada) {
  // However the loop ends, its recording is stopped (or was lost) by then.
  struct AoSair {
    TesteDoMicrofone& t;
    ~AoSair() { t.soltou(); }
  } ao_sair{*this};
  using Instante = std::chrono::steady_clock::time_point;
  const auto ativo = [&] { return d_.teste_microfone_ativo->load() && !parada.stop_requested(); };
  Instante ultimo_alto = d_.relogio->monotono();
  bool em_fala = false;  // a snippet's speech has started
  Instante inicio_da_fala{};
  try {
    while (true) {
      if (!ativo()) {
        (void)parar_gravacao(d_.canal);
        return;
      }
      const float nivel = d_.canal.nivel();
      d_.emitir("vozelo:nivel", nivel_como_json(nivel));

      const Instante agora = d_.relogio->monotono();
      bool avaliar = true;
      if (nivel > kNivelDeFala) {
        if (!em_fala) inicio_da_fala = agora;
        em_fala = true;
        ultimo_alto = agora;
      } else if (!em_fala) {
        avaliar = false;
      }
      const bool cortar = avaliar && (agora - ultimo_alto > kPausaQueCorta ||
                                      (em_fala && agora - inicio_da_fala > kTrechoMaisLongo));
      if (cortar) {
        auto gravacao = parar_gravacao(d_.canal);
        if (!gravacao) {
          d_.emitir("vozelo:teste_erro", base::json::Valor(fmt::format("o microfone parou: {}", gravacao.error())));
          d_.teste_microfone_ativo->store(false);
          return;
        }
        if (!ativo()) return;
        const std::string microfone = d_.microfone();
        bool reaberto = false;
        for (int i = 0; i < kTentativasDeReabrir && !reaberto; ++i) {
          reaberto = iniciar_gravacao(d_.canal, microfone).has_value();
          if (!reaberto) d_.dormir(kEsperaEntreTentativas, parada);
        }
        if (reaberto && !ativo()) {
          // Turned off while reopening: a dictation may be about to open the microphone.
          (void)parar_gravacao(d_.canal);
          return;
        }
        if (!reaberto) {
          lib::escrever_no_diario("[mic_teste] nao consegui reabrir o microfone");
          d_.emitir("vozelo:teste_erro", base::json::Valor(kTextoFechouNoMeio));
          d_.teste_microfone_ativo->store(false);
          return;
        }
        if (!gravacao->silencio && gravacao->segundos > kTrechoMaisCurto) d_.ao_cortar(std::move(*gravacao));
        em_fala = false;
      }
      d_.dormir(kPeriodoDoNivel, parada);
    }
  } catch (const std::exception& e) {
    // No exception leaves the thread: the test ends as if the microphone had stopped.
    d_.teste_microfone_ativo->store(false);
    lib::escrever_no_diario(fmt::format("[mic_teste] o teste parou: {}", e.what()));
  }
}

}  // namespace vozelo::audio
