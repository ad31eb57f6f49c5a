// The dictation's world for core tests: the shell's world with a state, the dictation's services over the
// platform doubles, a real audio thread over the capture double (one 16 kHz mono microphone), and a scripted
// transcription that keeps every request. Completions run inline unless a test launches them itself; media
// calls wait in a list until the test runs them.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

#include "ditado/servicos.hpp"
#include "apoio/mundo_do_app.hpp"
#include "base/json.hpp"
#include "plataforma/teste/captura_teste.hpp"
#include "plataforma/teste/duplas.hpp"

namespace vozelo::teste {

inline lib::Config config_do_ditado() {
  lib::Config c;
  c.onboarding_visto = true;
  c.som_ligado = false;
  c.barra_ligada = false;
  c.pausar_musica = false;
  return c;
}

// `n` samples of a loud 300 Hz tone at 16 kHz: speech to the recorder.
inline std::vector<float> tom_alto(std::size_t n) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 300.0 * static_cast<double>(i) / 16'000.0));
  return v;
}

struct MundoDoDitado {
  using Resposta = std::expected<audio::Resultado, audio::ErroDeTranscricao>;

  MundoDoApp m;
  nucleo::AppState& e;
  std::shared_ptr<plataforma::teste::JanelaEmFocoFalsa> foco = std::make_shared<plataforma::teste::JanelaEmFocoFalsa>();
  std::shared_ptr<plataforma::teste::InjetorGravado> injetor = std::make_shared<plataforma::teste::InjetorGravado>();
  std::shared_ptr<plataforma::teste::AreaDeTransferenciaFalsa> area =
      std::make_shared<plataforma::teste::AreaDeTransferenciaFalsa>();
  std::shared_ptr<plataforma::teste::MidiaFalsa> midia = std::make_shared<plataforma::teste::MidiaFalsa>();
  std::shared_ptr<plataforma::teste::CaptadorDeTeste> captador = std::make_shared<plataforma::teste::CaptadorDeTeste>(
      std::vector<plataforma::teste::DispositivoFalso>{plataforma::teste::DispositivoFalso::chamado(
          "Mic", plataforma::ConfiguracaoDeEntrada{1, 16'000, plataforma::FormatoDeAmostra::F32})});
  ditado::ServicosDoDitado* s = nullptr;

  std::mutex trava;
  std::vector<audio::PedidoDeTranscricao> pedidos;
  std::function<Resposta(const audio::PedidoDeTranscricao&)> responder = [](const audio::PedidoDeTranscricao&) {
    return Resposta(audio::Resultado{"olá mundo", "olá mundo", 2, std::nullopt, false});
  };
  std::optional<std::string> token = "tok";  // none: signed out, unless the renewal was put off
  std::optional<std::string> renovacao_adiada;  // with no token: the session kept, and why there is no token
  std::vector<std::optional<nuvem::Cota>> cotas;
  std::vector<std::function<void()>> bloqueantes;
  std::vector<std::chrono::milliseconds> esperas_do_teste;
  int contador = 0;

  static constexpr plataforma::IdDeJanela kJanelaDoUsuario = 50;

  explicit MundoDoDitado(lib::Config c = config_do_ditado()) : e(m.com_estado(std::move(c))) {
    std::filesystem::create_directories(m.pasta);
    auto servicos = std::make_shared<ditado::ServicosDoDitado>();
    servicos->foco = foco;
    // The user's text window has the focus, as at any dictation that pastes.
    foco->abrir(kJanelaDoUsuario, {"Documento", "editor.exe", "Editor", 9, 0, false, false});
    foco->trazer(kJanelaDoUsuario);
    servicos->injetor = injetor;
    injetor->foco_agora = [f = foco.get()] { return f->ativa(); };
    servicos->area_de_transferencia = area;
    servicos->midia = midia;
    servicos->meu_pid = 7;
    servicos->canal = audio::iniciar_audio(captador);
    servicos->esperar_teste_soltar = [this](std::chrono::milliseconds l) { esperas_do_teste.push_back(l); };
    servicos->token_valido = [this]() -> std::expected<std::string, conta::SemToken> {
      std::lock_guard t(trava);
      if (token) return *token;
      return std::unexpected(conta::SemToken{renovacao_adiada.has_value(), renovacao_adiada.value_or("")});
    };
    servicos->transcrever = [this](std::string_view, audio::PedidoDeTranscricao p) {
      // As the real upload does once its request is built.
      if (auto partir = std::exchange(p.ao_partir, nullptr)) partir();
      std::function<Resposta(const audio::PedidoDeTranscricao&)> r;
      {
        std::lock_guard t(trava);
        pedidos.push_back(p);
        r = responder;
      }
      return r(p);
    };
    servicos->publicar_cota = [this](const std::optional<nuvem::Cota>& cota) {
      std::lock_guard t(trava);
      cotas.push_back(cota);
    };
    servicos->nova_chave = [this] {
      std::lock_guard t(trava);
      return fmt::format("1a-{:x}", contador++);
    };
    servicos->bloqueante = [this](std::function<void()> f) {
      std::lock_guard t(trava);
      bloqueantes.push_back(std::move(f));
    };
    s = servicos.get();
    e.ditado = std::move(servicos);
  }

  void rodar_bloqueantes() {
    std::vector<std::function<void()>> fs;
    {
      std::lock_guard t(trava);
      fs.swap(bloqueantes);
    }
    for (auto& f : fs) f();
  }

  // A loud tone of `n` samples into the open microphone.
  bool falar(std::size_t n) { return captador->alimentar(tom_alto(n)); }

  std::vector<std::string> eventos(std::string_view nome) const {
    std::vector<std::string> v;
    for (const auto& x : m.janelas.entregues())
      if (x.evento == nome) v.push_back(x.dados);
    return v;
  }
  std::vector<std::string> estados() const { return eventos("vozelo:estado"); }
  std::vector<audio::PedidoDeTranscricao> copia_dos_pedidos() {
    std::lock_guard t(trava);
    return pedidos;
  }
};

// A transcription that answers the text `t` (raw and final alike, one second of audio).
inline MundoDoDitado::Resposta texto(std::string t) { return audio::Resultado{t, t, 1, std::nullopt, false}; }

inline std::string estado_json(std::string_view estado, std::optional<std::string> texto = {},
                               std::optional<std::string> erro = {}, std::optional<std::uint64_t> ms = {},
                               bool travado = false) {
  const auto opcional = [](const std::optional<std::string>& s) { return s ? base::json::literal(*s) : std::string("null"); };
  return fmt::format(R"({{"estado":"{}","texto":{},"erro":{},"ms":{},"travado":{}}})", estado, opcional(texto),
                     opcional(erro), ms ? std::to_string(*ms) : "null", travado);
}

}  // namespace vozelo::teste
