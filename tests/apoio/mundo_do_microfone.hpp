// A scripted world for the microphone test: a capture double fed slot by slot from inside the test
// thread's sleeps, a hand-driven clock, and the events and snippets the test produced.
#pragma once

#include <numbers>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "apoio/relogio_manual.hpp"
#include "audio/teste_microfone.hpp"
#include "plataforma/teste/captura_teste.hpp"

namespace vozelo::teste {

using audio::CanalAudio;
using audio::DependenciasDoTeste;
using audio::Gravacao;
using audio::TesteDoMicrofone;
using audio::kPeriodoDoNivel;
using plataforma::teste::CaptadorDeTeste;
using plataforma::teste::DispositivoFalso;

struct Evento {
  std::string nome;
  base::json::Valor dados;
};

// The world around the microphone-test thread. Each 45 ms sleep lets the next slot of the script happen:
// 'A' 45 ms of speech, 'a' 10 ms of speech then silence, 'S' silence, 'P' near-silence with one small spike
// per block (loud to the meter, silent as a clip), 'X' someone else stops the recording, 'F' the microphone
// stops opening. When the script runs out, the sleeper waits for the stop request. Time advances only inside
// the sleeps.
class Mundo {
 public:
  explicit Mundo(std::string roteiro = "") : roteiro_(std::move(roteiro)) {}

  std::shared_ptr<CaptadorDeTeste> captador =
      std::make_shared<CaptadorDeTeste>(std::vector<DispositivoFalso>{DispositivoFalso::chamado("Mic")});
  CanalAudio canal = audio::iniciar_audio(captador);
  RelogioManual relogio{1'700'000'000'000, 0};
  std::atomic<bool> em_ditado{false};
  std::atomic<bool> ativo{false};
  std::function<void(const Gravacao&)> ao_cortar;  // also called with every snippet, on the test thread

  // Keeps every event sent to the windows.
  audio::Emissor emissor() {
    return [this](std::string_view n, const base::json::Valor& v) {
      std::lock_guard t(trava_);
      eventos_.push_back({std::string(n), v});
      cv_.notify_all();
    };
  }

  DependenciasDoTeste dependencias() {
    return {canal,
            &em_ditado,
            &ativo,
            [] { return std::string("Mic"); },
            emissor(),
            [this](Gravacao g) {
              if (ao_cortar) ao_cortar(g);
              std::lock_guard t(trava_);
              trechos_.push_back(std::move(g));
            },
            &relogio,
            [this](std::chrono::milliseconds d, std::stop_token st) { dormir(d, st); }};
  }

  void dormir(std::chrono::milliseconds d, std::stop_token st) {
    {
      std::lock_guard t(trava_);
      ++dormindo_;
      maximo_dormindo_ = std::max(maximo_dormindo_, dormindo_);
      sonos_.push_back(d);
    }
    relogio.avancar(d);
    if (d == kPeriodoDoNivel && proximo_ < roteiro_.size()) {
      viver(roteiro_[proximo_++]);
    } else if (d == kPeriodoDoNivel) {
      std::unique_lock t(trava_);
      no_fim_ = true;
      cv_.notify_all();
      cv_.wait(t, st, [] { return false; });
    }
    std::lock_guard t(trava_);
    --dormindo_;
  }

  // Blocks until the script has run out (the thread is waiting for its stop) or the thread has ended.
  void esperar_fim_do_roteiro(TesteDoMicrofone& teste) {
    std::unique_lock t(trava_);
    cv_.wait(t, [&] { return no_fim_ || !ativo.load(); });
    (void)teste;
  }

  std::vector<Evento> eventos() {
    std::lock_guard t(trava_);
    return eventos_;
  }
  // Blocks until `n` events with that name were sent (for a thread that ends on its own).
  void esperar_eventos(std::string_view nome, std::size_t n) {
    std::unique_lock t(trava_);
    cv_.wait(t, [&] {
      return static_cast<std::size_t>(std::count_if(eventos_.begin(), eventos_.end(),
                                                    [&](const Evento& e) { return e.nome == nome; })) >= n;
    });
  }
  std::vector<Evento> eventos(std::string_view nome) {
    std::vector<Evento> v;
    for (auto& e : eventos())
      if (e.nome == nome) v.push_back(e);
    return v;
  }
  std::vector<Gravacao> trechos() {
    std::lock_guard t(trava_);
    return trechos_;
  }
  std::vector<std::chrono::milliseconds> sonos() {
    std::lock_guard t(trava_);
    return sonos_;
  }
  int maximo_dormindo() {
    std::lock_guard t(trava_);
    return maximo_dormindo_;
  }

 private:
  void viver(char c) {
    const auto bloco = [&](std::size_t n, std::size_t k) {
      std::vector<float> b(n, 0.0f);
      if (c == 'A' || (c == 'a' && k == 0))
        for (std::size_t i = 0; i < n; ++i)
          b[i] = 0.3f * static_cast<float>(
                            std::sin(2 * std::numbers::pi * 300.0 * static_cast<double>(k + i) / 48'000.0));
      if (c == 'P') b[0] = 0.05f;
      return b;
    };
    if (c == 'X') {
      (void)audio::parar_gravacao(canal);
      return;
    }
    if (c == 'F') {
      std::lock_guard t(captador->estado().trava);
      captador->estado().dispositivos[0].falha_ao_abrir = "sumiu";
      c = 'S';
    }
    // 45 ms at 48 kHz in 10 ms blocks and a last one of 5 ms.
    for (std::size_t k = 0; k < 2'160; k += 480) captador->alimentar(bloco(std::min<std::size_t>(480, 2'160 - k), k));
  }

  std::string roteiro_;
  std::size_t proximo_ = 0;
  std::mutex trava_;
  std::condition_variable_any cv_;
  bool no_fim_ = false;
  int dormindo_ = 0;
  int maximo_dormindo_ = 0;
  std::vector<std::chrono::milliseconds> sonos_;
  std::vector<Evento> eventos_;
  std::vector<Gravacao> trechos_;
};

inline std::string repetir(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

}  // namespace vozelo::teste
