// What the end-to-end tests share: under Xvfb with openbox, the stand-in backend on a free port (its address
// handed to the program through the environment), a PulseAudio microphone fed espeak-ng speech, a stand-in
// MPRIS player that is playing, a data folder prepared through the dispatch host, and the helpers that hold
// the hotkey while the speech plays. Every process is started and ended here by its PID.
#pragma once

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apoio/arquivos.hpp"
#include "apoio/host_de_despacho.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "apoio/processo_filho.hpp"
#include "apoio/reprodutor_mpris.hpp"
#include "apoio/x11.hpp"
#include "base/json.hpp"
#include "nuvem/pedido.hpp"
#include "substituto.hpp"

namespace vozelo::teste {

using namespace std::chrono_literals;

inline int rodar(const std::string& comando) { return std::system((comando + " >/dev/null 2>&1").c_str()); }

inline std::string saida_de(std::vector<std::string> argv) {
  ProcessoFilho p(std::move(argv), true, false);
  std::string s = p.ler_saida();
  p.esperar();
  return s;
}

// Bounded: an owner that ends in the middle of a request never answers it, and xclip would wait for ever.
inline std::string clipboard() { return saida_de({"timeout", "5", "xclip", "-o", "-selection", "clipboard"}); }

inline void xdotool(const std::string& argumentos) {
  ASSERT_EQ(std::system(("xdotool " + argumentos).c_str()), 0) << argumentos;
}

// The dispatch host on the program's data folder (sign-in and settings before the program starts, the
// recovery of a kept recording afterwards); it inherits the stand-in's address from the environment.
class Host : public HostDeDespacho {
 public:
  explicit Host(const std::filesystem::path& pasta) : HostDeDespacho(VOZELO_DESPACHO_EXE, pasta) {}
};

// A GTK text window of its own process; `texto` is what its field holds now.
class JanelaDeTexto {
 public:
  JanelaDeTexto(const std::filesystem::path& arquivo, const std::string& titulo, std::string atraso_da_colagem = {})
      : arquivo_(arquivo),
        processo_(atraso_da_colagem.empty()
                      ? std::vector<std::string>{VOZELO_JANELA_DE_TEXTO, arquivo.string(), titulo}
                      : std::vector<std::string>{VOZELO_JANELA_DE_TEXTO, arquivo.string(), titulo, atraso_da_colagem},
                  true) {
    // The window prints its X id once it is on screen.
    id_ = processo_.ler_linha();
  }
  const std::string& id() const { return id_; }
  std::string texto() const { return ler(arquivo_); }
  // A window with a paste delay: the paste keystroke has reached it.
  bool recebeu_o_atalho_de_colar() const { return std::filesystem::exists(arquivo_.string() + ".colar"); }

 private:
  std::filesystem::path arquivo_;
  ProcessoFilho processo_;
  std::string id_;
};

inline constexpr const char* kTranscricao = "  “Olá , Vozelo — ditado de ponta a ponta .”  ";
inline constexpr const char* kLimpo = "Olá, Vozelo, ditado de ponta a ponta.";

class CenaDePonta : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stand-in listens on a free port; the program and the dispatch host started below inherit its
    // address through the environment, which test builds read instead of the baked one.
    servidor_ = std::make_unique<ServidorDeTeste>(0, nuvem::backend_da_construcao(nullptr).chave_publica);
    ASSERT_TRUE(servidor_->rodando());
    const std::string endereco = "http://127.0.0.1:" + std::to_string(servidor_->porta());
    setenv("VOZELO_ENDERECO_BASE", endereco.c_str(), 1);
    setenv("VOZELO_ENDERECO_NOVIDADES", (endereco + "/atualiza/novidades.json").c_str(), 1);

    gerenciador_ = std::make_unique<ProcessoFilho>(std::vector<std::string>{"openbox", "--sm-disable"}, false, true);
    ASSERT_TRUE(aguardar_ate([] { return ha_gerenciador_de_janelas(); }));

    // A microphone fed by a null sink: what is played into "fala_ponta" is what the program records. The
    // default sink stays the session's, so the program's own cues never reach the microphone.
    const std::string saida_padrao = saida_de_comando("pactl get-default-sink");
    for (const char* modulo :
         {"module-null-sink sink_name=fala_ponta rate=48000 channels=1",
          "module-remap-source master=fala_ponta.monitor source_name=mic_ponta channels=1 "
          "source_properties=device.description=Microfone-de-ponta"}) {
      modulos_.push_back(saida_de_comando(std::string("pactl load-module ") + modulo));
      ASSERT_FALSE(modulos_.back().empty()) << modulo;
    }
    ASSERT_EQ(rodar("pactl set-default-source mic_ponta"), 0);
    if (!saida_padrao.empty()) {
      ASSERT_EQ(rodar("pactl set-default-sink " + saida_padrao), 0);
    }
    fala_ = pasta_ / "fala.wav";
    ASSERT_EQ(rodar(fmt::format("espeak-ng -v pt-br -w '{}' 'Olá Vozelo, ditado de ponta a ponta.'",
                                (pasta_ / "e.wav").string())),
              0);
    ASSERT_EQ(rodar(fmt::format("sox '{}' -r 48000 -c 1 -b 16 '{}' pad 0.3 0.3", (pasta_ / "e.wav").string(),
                                fala_.string())),
              0);

    reprodutor_ = std::make_unique<Reprodutor>("ponta", "Playing");
    ASSERT_TRUE(reprodutor_->pronto());

    setenv("XDG_DATA_HOME", (pasta_ / "xdg").c_str(), 1);
    dados_ = pasta_ / "xdg" / "app.vozelo.desktop";
    preparar_dados();
  }
  void TearDown() override {
    programa_.reset();
    reprodutor_.reset();
    gerenciador_.reset();
    for (auto m = modulos_.rbegin(); m != modulos_.rend(); ++m) rodar("pactl unload-module " + *m);
  }

  // The program's data folder before the program starts; by default signed in with the onboarding done.
  virtual void preparar_dados() { entrar("ditado@exemplo.com", "senha-forte-1", true); }

  // Signs in through the dispatch host on the data folder and sets `onboarding_visto`.
  void entrar(const std::string& email, const std::string& senha, bool onboarding_visto) {
    servidor_->criar_usuario(email, senha);
    Host host(dados_);
    ASSERT_TRUE(host.ok());
    const std::string entrou = host.pedir(
        "conta_entrar_senha", "{\"email\":" + base::json::literal(email) + ",\"senha\":" + base::json::literal(senha) + "}");
    ASSERT_TRUE(entrou.starts_with(R"({"ok":{"entrou":true)")) << entrou;
    marcar_onboarding(host, onboarding_visto);
  }

  // Saves `onboarding_visto` in the settings through the dispatch host.
  static void marcar_onboarding(Host& host, bool onboarding_visto) {
    auto config = base::json::ler(host.pedir("ler_config", "{}"));
    ASSERT_TRUE(config.has_value() && config->membro("ok") && config->membro("ok")->objeto());
    base::json::Valor nova = *config->membro("ok");
    for (auto& [chave, valor] : *nova.objeto())
      if (chave == "onboarding_visto") valor = onboarding_visto;
    ASSERT_EQ(host.pedir("salvar_config", "{\"nova\":" + base::json::compacto(nova) + "}"), R"({"ok":null})");
  }

  // Holds the hotkey (Super+Alt) while the speech plays, once the player is paused, then lets go (after
  // `antes_de_soltar`, when given).
  void ditar(const std::function<void()>& antes_de_soltar = {}) {
    xdotool("keydown Super_L keydown Alt_L");
    ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << log();
    falar();
    if (antes_de_soltar) antes_de_soltar();
    xdotool("keyup Alt_L keyup Super_L");
  }

  // Puts `alvo` in front and dictates into it; the cleaned text must land there.
  void ditar_em(const JanelaDeTexto& alvo) {
    xdotool("windowactivate --sync " + alvo.id());
    ditar();
    ASSERT_TRUE(aguardar_ate([&] { return alvo.texto() == kLimpo; })) << alvo.texto() << "\n" << log();
  }

  // Waits until the program's key sources are up (the log says so).
  void esperar_programa_pronto() {
    ASSERT_TRUE(aguardar_ate([&] { return log().find("[hotkey] hook de teclado instalado") != std::string::npos; },
                             60s))
        << log();
  }

  void iniciar_programa() {
    programa_ = std::make_unique<ProcessoFilho>(std::vector<std::string>{VOZELO_PROGRAMA}, false, true);
    esperar_programa_pronto();
  }
  std::string log() const { return ler(dados_ / "vozelo.log"); }

  // The user's clipboard before the dictation, owned by another program.
  std::unique_ptr<ProcessoFilho> clipboard_antigo(const std::string& texto) {
    pasta_.escrever(pasta_ / "antigo.txt", texto);
    auto dono = std::make_unique<ProcessoFilho>(
        std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-i", (pasta_ / "antigo.txt").string()},
        false, true);
    EXPECT_TRUE(aguardar_ate([&] { return clipboard() == texto; }));
    return dono;
  }

  void falar() { ASSERT_EQ(rodar(fmt::format("paplay --device=fala_ponta '{}'", fala_.string())), 0); }

  PastaTemporaria pasta_;
  std::filesystem::path fala_, dados_;
  std::vector<std::string> modulos_;  // PulseAudio modules loaded here, by index
  std::unique_ptr<ServidorDeTeste> servidor_;
  std::unique_ptr<ProcessoFilho> gerenciador_, programa_;
  std::unique_ptr<Reprodutor> reprodutor_;
};


}  // namespace vozelo::teste
