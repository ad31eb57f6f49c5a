// The whole dictation road with the real program: under Xvfb with openbox, a GTK text window has the focus,
// the test holds Super+Alt with xdotool while espeak-ng speech plays into the PulseAudio microphone, and
// lets go. The stand-in backend (on the port of the build's backend address) answers a scripted transcript;
// the cleaned text must land in that window, the clipboard must hold its old text again, "historico.json"
// must have the entry, and the stand-in MPRIS player must have been paused and resumed. Every process is
// started and ended here by its PID.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apoio/arquivos.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "apoio/processo_filho.hpp"
#include "apoio/reprodutor_mpris.hpp"
#include "apoio/x11.hpp"
#include "base/json.hpp"
#include "nuvem/pedido.hpp"
#include "substituto.hpp"

extern char** environ;

namespace vozelo {
namespace {

using namespace std::chrono_literals;
using teste::aguardar_ate;
using teste::ProcessoFilho;

using vozelo::teste::ler;

int rodar(const std::string& comando) { return std::system((comando + " >/dev/null 2>&1").c_str()); }

std::string saida_de(std::vector<std::string> argv) {
  ProcessoFilho p(std::move(argv), true, false);
  std::string s = p.ler_saida();
  p.esperar();
  return s;
}

std::string clipboard() { return saida_de({"xclip", "-o", "-selection", "clipboard"}); }

void xdotool(const std::string& argumentos) {
  ASSERT_EQ(std::system(("xdotool " + argumentos).c_str()), 0) << argumentos;
}

// The dispatch host on the program's data folder, one request per line (sign-in and settings before the
// program starts, the recovery of a kept recording afterwards).
class Host {
 public:
  explicit Host(const std::filesystem::path& pasta) {
    int entrada[2], saida[2];
    if (pipe(entrada) != 0 || pipe(saida) != 0) return;
    posix_spawn_file_actions_t a;
    posix_spawn_file_actions_init(&a);
    posix_spawn_file_actions_adddup2(&a, entrada[0], 0);
    posix_spawn_file_actions_adddup2(&a, saida[1], 1);
    posix_spawn_file_actions_addopen(&a, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&a, entrada[1]);
    posix_spawn_file_actions_addclose(&a, saida[0]);
    std::string exe = VOZELO_DESPACHO_EXE, p = pasta.string();
    char* argv[] = {exe.data(), p.data(), nullptr};
    ok_ = posix_spawn(&pid_, exe.c_str(), &a, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&a);
    close(entrada[0]);
    close(saida[1]);
    escrita_ = fdopen(entrada[1], "w");
    leitura_ = fdopen(saida[0], "r");
  }
  ~Host() {
    if (escrita_) std::fclose(escrita_);
    if (ok_) waitpid(pid_, nullptr, 0);
    if (leitura_) std::fclose(leitura_);
  }
  bool ok() const { return ok_ && escrita_ && leitura_; }
  std::string pedir(const std::string& cmd, const std::string& args) {
    std::fputs(("{\"cmd\":" + base::json::literal(cmd) + ",\"args\":" + args + "}\n").c_str(), escrita_);
    std::fflush(escrita_);
    char linha[1 << 16];
    while (std::fgets(linha, sizeof linha, leitura_)) {
      std::string s(linha);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      if (!s.starts_with("{\"evento\"")) return s;
    }
    return "<fim>";
  }

 private:
  pid_t pid_ = 0;
  bool ok_ = false;
  std::FILE* escrita_ = nullptr;
  std::FILE* leitura_ = nullptr;
};

// A GTK text window of its own process; `texto` is what its field holds now.
class JanelaDeTexto {
 public:
  JanelaDeTexto(const std::filesystem::path& arquivo, const std::string& titulo)
      : arquivo_(arquivo), processo_({VOZELO_JANELA_DE_TEXTO, arquivo.string(), titulo}, true) {
    // The window prints its X id once it is on screen.
    id_ = processo_.ler_linha();
  }
  const std::string& id() const { return id_; }
  std::string texto() const { return ler(arquivo_); }

 private:
  std::filesystem::path arquivo_;
  ProcessoFilho processo_;
  std::string id_;
};

constexpr const char* kTranscricao = "  “Olá , Vozelo — ditado de ponta a ponta .”  ";
constexpr const char* kLimpo = "Olá, Vozelo, ditado de ponta a ponta.";

class DitadoDePontaAPonta : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stand-in listens on a free port; the program and the dispatch host started below inherit its
    // address through the environment, which test builds read instead of the baked one.
    servidor_ = std::make_unique<teste::ServidorDeTeste>(0, nuvem::backend_da_construcao(nullptr).chave_publica);
    ASSERT_TRUE(servidor_->rodando());
    const std::string endereco = "http://127.0.0.1:" + std::to_string(servidor_->porta());
    setenv("VOZELO_ENDERECO_BASE", endereco.c_str(), 1);
    setenv("VOZELO_ENDERECO_NOVIDADES", (endereco + "/atualiza/novidades.json").c_str(), 1);
    servidor_->criar_usuario("ditado@exemplo.com", "senha-forte-1");

    gerenciador_ = std::make_unique<ProcessoFilho>(std::vector<std::string>{"openbox", "--sm-disable"}, false, true);
    ASSERT_TRUE(aguardar_ate([] { return teste::ha_gerenciador_de_janelas(); }));

    // A microphone fed by a null sink: what is played into "fala_ponta" is what the program records. The
    // default sink stays the session's, so the program's own cues never reach the microphone.
    const std::string saida_padrao = teste::saida_de_comando("pactl get-default-sink");
    for (const char* modulo :
         {"module-null-sink sink_name=fala_ponta rate=48000 channels=1",
          "module-remap-source master=fala_ponta.monitor source_name=mic_ponta channels=1 "
          "source_properties=device.description=Microfone-de-ponta"}) {
      modulos_.push_back(teste::saida_de_comando(std::string("pactl load-module ") + modulo));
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

    reprodutor_ = std::make_unique<teste::Reprodutor>("ponta", "Playing");
    ASSERT_TRUE(reprodutor_->pronto());

    // The program's data folder: signed in, onboarding done.
    setenv("XDG_DATA_HOME", (pasta_ / "xdg").c_str(), 1);
    dados_ = pasta_ / "xdg" / "app.vozelo.desktop";
    {
      Host host(dados_);
      ASSERT_TRUE(host.ok());
      const std::string entrou =
          host.pedir("conta_entrar_senha", R"({"email":"ditado@exemplo.com","senha":"senha-forte-1"})");
      ASSERT_TRUE(entrou.starts_with(R"({"ok":{"entrou":true)")) << entrou;
      auto config = base::json::ler(host.pedir("ler_config", "{}"));
      ASSERT_TRUE(config.has_value() && config->membro("ok") && config->membro("ok")->objeto());
      base::json::Valor nova = *config->membro("ok");
      for (auto& [chave, valor] : *nova.objeto())
        if (chave == "onboarding_visto") valor = true;
      ASSERT_EQ(host.pedir("salvar_config", "{\"nova\":" + base::json::compacto(nova) + "}"), R"({"ok":null})");
    }
  }
  void TearDown() override {
    programa_.reset();
    reprodutor_.reset();
    gerenciador_.reset();
    for (auto m = modulos_.rbegin(); m != modulos_.rend(); ++m) rodar("pactl unload-module " + *m);
  }

  void iniciar_programa() {
    programa_ = std::make_unique<ProcessoFilho>(std::vector<std::string>{VOZELO_PROGRAMA}, false, true);
    ASSERT_TRUE(aguardar_ate([&] { return log().find("[hotkey] hook de teclado instalado") != std::string::npos; },
                             60s))
        << log();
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

  teste::PastaTemporaria pasta_;
  std::filesystem::path fala_, dados_;
  std::vector<std::string> modulos_;  // PulseAudio modules loaded here, by index
  std::unique_ptr<teste::ServidorDeTeste> servidor_;
  std::unique_ptr<ProcessoFilho> gerenciador_, programa_;
  std::unique_ptr<teste::Reprodutor> reprodutor_;
};

TEST_F(DitadoDePontaAPonta, SegurarFalarESoltarColaNaJanelaEmFoco) {
  servidor_->definir_transcricoes({kTranscricao});
  iniciar_programa();
  JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela de ditado");
  ASSERT_FALSE(alvo.id().empty());
  auto dono_antigo = clipboard_antigo("texto antigo do usuário");
  xdotool("windowactivate --sync " + alvo.id());

  xdotool("keydown Super_L keydown Alt_L");
  // The player pauses once the recording runs.
  ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << log();
  falar();
  xdotool("keyup Alt_L keyup Super_L");

  ASSERT_TRUE(aguardar_ate([&] { return alvo.texto() == kLimpo; })) << alvo.texto() << "\n" << log();
  EXPECT_TRUE(aguardar_ate([&] { return clipboard() == "texto antigo do usuário"; })) << clipboard();
  EXPECT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Playing"; }));
  EXPECT_EQ(reprodutor_->chamadas(), (std::vector<std::string>{"Pause", "Play"}));
  const std::string historico = ler(dados_ / "historico.json");
  EXPECT_NE(historico.find(kLimpo), std::string::npos) << historico;
  const std::string diario = log();
  EXPECT_NE(diario.find("[ditado] inicio: foco hwnd=0x"), std::string::npos) << diario;
  EXPECT_NE(diario.find("[ditado] fim: 7 palavras, fora=true, colou=true"), std::string::npos) << diario;
  ASSERT_EQ(servidor_->transcricoes().size(), 1u);
}

TEST_F(DitadoDePontaAPonta, SilencioNaoEnviaNada) {
  servidor_->definir_transcricoes({kTranscricao});
  iniciar_programa();
  JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela de ditado");
  xdotool("windowactivate --sync " + alvo.id());
  xdotool("keydown Super_L keydown Alt_L");
  ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << log();
  ASSERT_EQ(rodar("sleep 1"), 0);  // a second of the null sink's silence
  xdotool("keyup Alt_L keyup Super_L");
  ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Playing"; }));
  // A spoken dictation after it: once its text has landed, the silent one is long done, and only the
  // spoken one went up.
  xdotool("keydown Super_L keydown Alt_L");
  ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << log();
  falar();
  xdotool("keyup Alt_L keyup Super_L");
  ASSERT_TRUE(aguardar_ate([&] { return alvo.texto() == kLimpo; })) << alvo.texto() << "\n" << log();
  EXPECT_EQ(servidor_->transcricoes().size(), 1u);
  const std::string diario = log();
  EXPECT_EQ(diario.find("[ditado] fim: "), diario.rfind("[ditado] fim: ")) << diario;
}

TEST_F(DitadoDePontaAPonta, MaosLivresColaNaPrimeiraJanelaMesmoComOutraAtivada) {
  servidor_->definir_transcricoes({kTranscricao});
  iniciar_programa();
  JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela de ditado");
  JanelaDeTexto outra(pasta_ / "outra.txt", "Outra janela");
  xdotool("windowactivate --sync " + alvo.id());
  // A double tap locks the recording.
  xdotool("keydown Super_L keydown Alt_L keyup Alt_L keyup Super_L keydown Super_L keydown Alt_L keyup Alt_L "
          "keyup Super_L");
  ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << log();
  falar();
  xdotool("windowactivate --sync " + outra.id());
  xdotool("keydown Super_L keydown Alt_L keyup Alt_L keyup Super_L");
  ASSERT_TRUE(aguardar_ate([&] { return alvo.texto() == kLimpo; })) << alvo.texto() << "\n" << log();
  EXPECT_EQ(outra.texto(), "");
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

TEST_F(DitadoDePontaAPonta, ServidorForaNasDuasTentativasGuardaEDepoisRecupera) {
  servidor_->definir_transcricoes({kTranscricao});
  teste::RespostaProgramada caiu;
  caiu.derrubar = true;
  servidor_->programar("POST", "/functions/v1/transcrever", caiu, 2);
  iniciar_programa();
  JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela de ditado");
  xdotool("windowactivate --sync " + alvo.id());
  xdotool("keydown Super_L keydown Alt_L");
  ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << log();
  falar();
  xdotool("keyup Alt_L keyup Super_L");
  ASSERT_TRUE(aguardar_ate([&] {
    const std::string h = ler(dados_ / "historico.json");
    return h.find("\"pendente\"") != std::string::npos && h.find("\"pendente\": null") == std::string::npos;
  })) << log();
  EXPECT_EQ(alvo.texto(), "");
  programa_.reset();

  Host host(dados_);
  ASSERT_TRUE(host.ok());
  auto lido = base::json::ler(host.pedir("ler_historico", "{}"));
  ASSERT_TRUE(lido.has_value() && lido->membro("ok") && lido->membro("ok")->lista() &&
              !lido->membro("ok")->lista()->empty());
  const base::json::Valor* pendente = lido->membro("ok")->lista()->front().membro("pendente");
  ASSERT_TRUE(pendente && pendente->texto());
  const std::string recuperado = host.pedir("recupera_pendente", "{\"id\":" + base::json::literal(*pendente->texto()) + "}");
  EXPECT_NE(recuperado.find(kLimpo), std::string::npos) << recuperado;
  EXPECT_TRUE(!std::filesystem::exists(dados_ / "pendentes") || std::filesystem::is_empty(dados_ / "pendentes"));
}

// A terminal emulator takes Ctrl+Shift+V; its shell line gets the text (the line is read unbuffered).
TEST_F(DitadoDePontaAPonta, TerminalRecebeOTextoNaLinha) {
  servidor_->definir_transcricoes({kTranscricao});
  iniciar_programa();
  const auto linha = pasta_ / "linha.txt";
  ProcessoFilho terminal({"lxterminal", "--no-remote", "--title=Terminal de ditado",
                          "--command=sh -c 'stty -icanon -echo; exec cat > \"" + linha.string() + "\"'"},
                         false, true);
  std::string id;
  ASSERT_TRUE(aguardar_ate([&] {
    id = teste::saida_de_comando("xdotool search --sync --name 'Terminal de ditado'");
    return !id.empty();
  }));
  xdotool("windowactivate --sync " + id);
  xdotool("keydown Super_L keydown Alt_L");
  ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << log();
  falar();
  xdotool("keyup Alt_L keyup Super_L");
  EXPECT_TRUE(aguardar_ate([&] { return ler(linha) == kLimpo; })) << ler(linha) << "\n" << log();
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

// The first upload's connection drops in the middle of the reply: the retry goes up with the same key and
// the retry mark, and the text lands once.
TEST_F(DitadoDePontaAPonta, ConexaoCaidaDepoisSucessoColaUmaVezComAMesmaChave) {
  servidor_->definir_transcricoes({kTranscricao});
  teste::RespostaProgramada caiu;
  caiu.derrubar = true;
  servidor_->programar("POST", "/functions/v1/transcrever", caiu, 1);
  iniciar_programa();
  JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela de ditado");
  auto dono_antigo = clipboard_antigo("texto antigo do usuário");
  xdotool("windowactivate --sync " + alvo.id());
  xdotool("keydown Super_L keydown Alt_L");
  ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << log();
  falar();
  xdotool("keyup Alt_L keyup Super_L");

  ASSERT_TRUE(aguardar_ate([&] { return alvo.texto() == kLimpo; })) << alvo.texto() << "\n" << log();
  // Once the user's text is back the paste is over: a second paste would have landed by then.
  EXPECT_TRUE(aguardar_ate([&] { return clipboard() == "texto antigo do usuário"; })) << clipboard();
  EXPECT_EQ(alvo.texto(), kLimpo);
  const auto pedidos = servidor_->pedidos_a("POST", "/functions/v1/transcrever");
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0].status, 0);
  EXPECT_EQ(pedidos[1].status, 200);
  const std::string* chave_1 = pedidos[0].cabecalho("x-idem");
  const std::string* chave_2 = pedidos[1].cabecalho("x-idem");
  ASSERT_TRUE(chave_1 && chave_2);
  EXPECT_FALSE(chave_1->empty());
  EXPECT_EQ(*chave_1, *chave_2);
  EXPECT_EQ(pedidos[0].cabecalho("x-retry"), nullptr);
  EXPECT_NE(pedidos[1].cabecalho("x-retry"), nullptr);
  const std::string diario = log();
  EXPECT_NE(diario.find("colou=true"), std::string::npos) << diario;
  EXPECT_EQ(diario.find("[ditado] fim: "), diario.rfind("[ditado] fim: ")) << diario;
}

// A slow reply to the first dictation does not hold up the second: the second's text lands first, then the
// first's; both are in the history, and the user's clipboard text is back at the end.
TEST_F(DitadoDePontaAPonta, DoisDitadosComAPrimeiraRespostaLentaColamOsDois) {
  constexpr const char* kSegundo = "Segundo ditado da fila.";
  // The transcripts go out in the order the replies are made: the fast second reply takes the first.
  servidor_->definir_transcricoes({kSegundo, kTranscricao});
  teste::RespostaProgramada lenta;
  lenta.status = 0;
  lenta.atraso = 12s;
  servidor_->programar("POST", "/functions/v1/transcrever", lenta, 1);
  iniciar_programa();
  JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela de ditado");
  auto dono_antigo = clipboard_antigo("texto antigo do usuário");
  xdotool("windowactivate --sync " + alvo.id());
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Playing"; })) << log();
    xdotool("keydown Super_L keydown Alt_L");
    ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << log();
    falar();
    xdotool("keyup Alt_L keyup Super_L");
  }

  ASSERT_TRUE(aguardar_ate([&] { return alvo.texto() == kSegundo; })) << alvo.texto() << "\n" << log();
  ASSERT_TRUE(aguardar_ate([&] { return alvo.texto() == std::string(kSegundo) + kLimpo; }, 60s))
      << alvo.texto() << "\n" << log();
  EXPECT_TRUE(aguardar_ate([&] { return clipboard() == "texto antigo do usuário"; })) << clipboard();
  const std::string historico = ler(dados_ / "historico.json");
  EXPECT_NE(historico.find(kLimpo), std::string::npos) << historico;
  EXPECT_NE(historico.find(kSegundo), std::string::npos) << historico;
  EXPECT_EQ(servidor_->transcricoes().size(), 2u);
}

}  // namespace
}  // namespace vozelo
