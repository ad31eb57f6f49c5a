// The whole dictation road with the real program: under Xvfb with openbox, a GTK text window has the focus,
// the test holds Super+Alt with xdotool while espeak-ng speech plays into the PulseAudio microphone, and
// lets go. The stand-in backend (on the port of the build's backend address) answers a scripted transcript;
// the cleaned text must land in that window, the clipboard must hold its old text again, "historico.json"
// must have the entry, and the stand-in MPRIS player must have been paused and resumed. Every process is
// started and ended here by its PID.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "apoio/gerente_da_area.hpp"
#include "cena.hpp"

namespace vozelo {
namespace {

using namespace std::chrono_literals;
using namespace teste;

class DitadoDePontaAPonta : public CenaDePonta {
 protected:
  void morrer_no_envio_e_recuperar(bool na_repeticao);
  // With the user's text on the clipboard (its owner is returned), dictates into `alvo`, a window that takes
  // the paste keystroke and asks for the text only much later.
  std::unique_ptr<ProcessoFilho> ditar_no_que_nao_pede(const JanelaDeTexto& alvo) {
    servidor_->definir_transcricoes({kTranscricao});
    iniciar_programa();
    EXPECT_FALSE(alvo.id().empty());
    auto dono_antigo = clipboard_antigo("texto antigo do usuário");
    xdotool("windowactivate --sync " + alvo.id());
    ditar();
    return dono_antigo;
  }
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

std::size_t contar(std::string_view texto, std::string_view trecho) {
  std::size_t n = 0;
  for (auto i = texto.find(trecho); i != std::string_view::npos; i = texto.find(trecho, i + trecho.size())) ++n;
  return n;
}

// However the user lets go of Super+Alt, the text lands: the paste waits for the keys to be up. The
// stand-in answers at once; the key still held once the text is in the history (the paste follows at once)
// is let go 150 or 400 ms later, as people lift two keys (one window per case, so each reads its own
// field). In hands-free mode the stop tap is still held when the text is ready. A key held past the
// paste's wait is let go by the program. No key is left down on the display.
TEST_F(DitadoDePontaAPonta, OTextoColaComoQuerQueOAtalhoSejaSolto) {
  constexpr const char* kSegurar = "keydown Super_L keydown Alt_L";
  constexpr const char* kTravar =
      "keydown Super_L keydown Alt_L keyup Alt_L keyup Super_L keydown Super_L keydown Alt_L keyup Alt_L "
      "keyup Super_L";
  struct Caso {
    const char* nome;
    const char* comeco;
    const char* ate_o_texto;  // after the speech, until the text is in the history
    const char* depois;       // then (xdotool's sleep is the user's gap)
  };
  const Caso casos[] = {
      {"juntas", kSegurar, "keyup Alt_L keyup Super_L", nullptr},
      {"alt_e_win_150ms_depois", kSegurar, "keyup Alt_L", "sleep 0.15 keyup Super_L"},
      {"alt_e_win_400ms_depois", kSegurar, "keyup Alt_L", "sleep 0.4 keyup Super_L"},
      {"win_e_alt_150ms_depois", kSegurar, "keyup Super_L", "sleep 0.15 keyup Alt_L"},
      {"maos_livres_toque_de_parar", kTravar, "keydown Super_L keydown Alt_L", "sleep 0.15 keyup Alt_L keyup Super_L"},
      // Held past the paste's wait: the program lets go of it; the user's own release later changes nothing.
      {"win_segurado_2s", kSegurar, "keyup Alt_L", "sleep 2 keyup Super_L"},
  };
  servidor_->definir_transcricoes(std::vector<std::string>(std::size(casos), kTranscricao));
  iniciar_programa();
  std::size_t n = 0;
  for (const Caso& c : casos) {
    JanelaDeTexto alvo(pasta_ / fmt::format("{}.txt", c.nome), c.nome);
    xdotool("windowactivate --sync " + alvo.id());
    ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Playing"; })) << c.nome << "\n" << log();
    xdotool(c.comeco);
    ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << c.nome << "\n" << log();
    falar();
    xdotool(c.ate_o_texto);
    ASSERT_TRUE(aguardar_ate([&] { return contar(ler(dados_ / "historico.json"), kLimpo) == n + 1; })) << c.nome << "\n"
                                                                                                       << log();
    if (c.depois) xdotool(c.depois);
    EXPECT_TRUE(aguardar_ate([&] { return alvo.texto() == kLimpo; }, 5s)) << c.nome << ": " << alvo.texto() << "\n"
                                                                          << log();
    // The dictation is over once its line is written.
    ASSERT_TRUE(aguardar_ate([&] { return contar(log(), "[ditado] fim: ") == n + 1; })) << c.nome;
    ++n;
    EXPECT_EQ(contar(log(), "colou=true"), n) << c.nome << "\n" << log();
    EXPECT_EQ(teclas_abaixo(), std::vector<std::uint8_t>{}) << c.nome;
  }
  EXPECT_EQ(contar(log(), "[colagem] soltei 1 tecla(s) do atalho"), 1u) << log();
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

namespace vozelo {
namespace {

// The program killed (SIGKILL) while the stand-in holds the upload's reply behind a gate, on the first try or
// on the automatic retry: the recording was on disk before any reply, the next start lists it as failed, and
// its recovery sends it once and puts the text in the history.
void DitadoDePontaAPonta::morrer_no_envio_e_recuperar(bool na_repeticao) {
  ServidorDeTeste& servidor = *servidor_;
  std::unique_ptr<ProcessoFilho>& programa = programa_;
  const std::filesystem::path& dados = dados_;
  servidor.definir_transcricoes({kTranscricao});
  if (na_repeticao) {
    teste::RespostaProgramada caiu;
    caiu.derrubar = true;
    servidor.programar("POST", "/functions/v1/transcrever", caiu, 1);
  }
  teste::RespostaProgramada presa;
  presa.status = 503;
  presa.comporta = "upload";
  servidor.programar("POST", "/functions/v1/transcrever", presa, 1);
  iniciar_programa();
  JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela de ditado");
  xdotool("windowactivate --sync " + alvo.id());
  ditar();

  ASSERT_TRUE(aguardar_ate([&] { return servidor.chegadas_na_comporta("upload") == 1; })) << log();
  const auto par = [&] {
    std::set<std::string> extensoes;
    for (const auto& nome : nomes_em(dados / "pendentes")) extensoes.insert(std::filesystem::path(nome).extension());
    return extensoes;
  };
  ASSERT_TRUE(aguardar_ate([&] { return par() == std::set<std::string>{".json", ".wav"}; })) << log();
  EXPECT_EQ(ler(dados / "historico.json").find("\"pendente\""), std::string::npos);
  ASSERT_EQ(kill(programa->pid(), SIGKILL), 0);
  programa->esperar();
  programa.reset();
  servidor.abrir_comporta("upload");

  // The next start lists it; its scan runs before anything else touches the history.
  programa = std::make_unique<ProcessoFilho>(std::vector<std::string>{VOZELO_PROGRAMA}, false, true);
  std::string id;
  ASSERT_TRUE(aguardar_ate([&] {
    auto lido = base::json::ler(ler(dados / "historico.json"));
    if (!lido || !lido->lista() || lido->lista()->empty()) return false;
    const base::json::Valor& item = lido->lista()->front();
    const auto* pendente = item.membro("pendente");
    const auto* falha = item.membro("falha");
    if (!pendente || !pendente->texto() || !falha || !falha->texto()) return false;
    id = *pendente->texto();
    return *falha->texto() == "o Vozelo fechou antes de transcrever este ditado";
  }, 60s)) << ler(dados / "historico.json") << "\n" << log();
  programa.reset();

  // "Recuperar transcrição" in the Ditado tab: the same command, through the dispatch host.
  ASSERT_TRUE(servidor.transcricoes().empty());
  Host host(dados);
  ASSERT_TRUE(host.ok());
  const std::string recuperado = host.pedir("recupera_pendente", "{\"id\":" + base::json::literal(id) + "}");
  EXPECT_EQ(recuperado, "{\"ok\":" + base::json::literal(kLimpo) + "}");
  EXPECT_EQ(servidor.transcricoes().size(), 1u);
  const std::string historico = ler(dados / "historico.json");
  EXPECT_NE(historico.find(kLimpo), std::string::npos) << historico;
  EXPECT_EQ(historico.find("\"pendente\""), std::string::npos) << historico;
  EXPECT_TRUE(nomes_em(dados / "pendentes").empty());
}

TEST_F(DitadoDePontaAPonta, MortoDuranteOEnvioOAudioFicaEVoltaNaProximaPartida) {
  morrer_no_envio_e_recuperar(false);
}

TEST_F(DitadoDePontaAPonta, MortoDuranteARepeticaoOAudioFicaEVoltaNaProximaPartida) {
  morrer_no_envio_e_recuperar(true);
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

// A logout (SIGTERM), Ctrl+C (SIGINT) or a closed terminal (SIGHUP) in the middle of a recording, the hotkey
// still held: the program ends as its tray's "Sair" does, with status 0 and within the exit's 2 s wait, the
// recording kept as a pending pair for the next start, and the paused player playing again.
TEST_F(DitadoDePontaAPonta, SinalDoSistemaNoMeioDaGravacaoGuardaOAudioESai) {
  servidor_->definir_transcricoes({kTranscricao});
  const std::pair<int, const char*> sinais[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  std::size_t guardados = 0;
  for (const auto& [sinal, nome] : sinais) {
    std::filesystem::remove(dados_ / "vozelo.log");  // so each run's start is told from the previous one's
    iniciar_programa();
    JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela de ditado");
    xdotool("windowactivate --sync " + alvo.id());
    xdotool("keydown Super_L keydown Alt_L");
    ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << log();
    falar();
    const auto antes = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(programa_->pid(), sinal), 0);
    const int status = programa_->esperar();
    const auto levou = std::chrono::steady_clock::now() - antes;
    xdotool("keyup Alt_L keyup Super_L");
    programa_.reset();
    EXPECT_EQ(status, 0) << nome << "\n" << log();
    EXPECT_LT(levou, 2s) << nome;
    EXPECT_NE(log().find(fmt::format("[app] o sistema pediu pra fechar ({})", nome)), std::string::npos) << log();
    std::size_t wav = 0, json = 0;
    for (const auto& n : nomes_em(dados_ / "pendentes")) {
      wav += n.ends_with(".wav");
      json += n.ends_with(".json");
    }
    ++guardados;
    EXPECT_EQ(wav, guardados) << nome;
    EXPECT_EQ(json, guardados) << nome;
    EXPECT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Playing"; })) << nome;
  }
  EXPECT_TRUE(servidor_->transcricoes().empty());
}

// The audio server stopped (SIGSTOP) while the microphone opens: a logout or Ctrl+C still ends the program
// within the exit's bound, whatever the audio server does.
TEST_F(DitadoDePontaAPonta, ServidorDeAudioParadoNaAberturaNaoPrendeASaida) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  const pid_t pulse = static_cast<pid_t>(std::stol(ler(std::filesystem::path(runtime) / "pulse" / "pid")));
  ASSERT_GT(pulse, 0);
  const std::pair<int, const char*> sinais[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
  for (const auto& [sinal, nome] : sinais) {
    std::filesystem::remove(dados_ / "vozelo.log");
    iniciar_programa();
    JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela de ditado");
    xdotool("windowactivate --sync " + alvo.id());
    ASSERT_EQ(kill(pulse, SIGSTOP), 0);
    struct Retomar {
      pid_t pid;
      ~Retomar() { kill(pid, SIGCONT); }
    } retomar{pulse};
    xdotool("keydown Super_L keydown Alt_L");
    ASSERT_TRUE(aguardar_ate([&] { return log().find("[ditado] inicio: ") != std::string::npos; })) << log();
    const auto antes = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(programa_->pid(), sinal), 0);
    const auto status = programa_->esperar_ate(10s);
    const auto levou = std::chrono::steady_clock::now() - antes;
    xdotool("keyup Alt_L keyup Super_L");
    if (!status) (void)kill(programa_->pid(), SIGKILL);
    ASSERT_TRUE(status) << nome << " não terminou em 10 s\n" << log();
    programa_.reset();
    EXPECT_EQ(*status, 0) << nome << "\n" << log();
    EXPECT_LT(levou, 4s) << nome;
    EXPECT_NE(log().find("[ditado] o servidor de audio nao respondeu ao fechar o microfone"), std::string::npos)
        << log();
  }
}

}  // namespace
}  // namespace vozelo

namespace vozelo {
namespace {

// After a dictation the program serves the user's clipboard text it gave back; when it ends (here by a
// logout's SIGTERM) that text goes, through the program's keeper, to the desktop's clipboard manager, so the
// clipboard still holds it.
TEST_F(DitadoDePontaAPonta, OTextoDoUsuarioFicaNaAreaDeTransferenciaDepoisDoFim) {
  GerenteDaArea gerente;
  ASSERT_TRUE(gerente.pronto());
  servidor_->definir_transcricoes({kTranscricao});
  iniciar_programa();
  JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela de ditado");
  auto dono_antigo = clipboard_antigo("texto antigo do usuário");
  ASSERT_NO_FATAL_FAILURE(ditar_em(alvo));
  ASSERT_TRUE(aguardar_ate([&] { return clipboard() == "texto antigo do usuário"; })) << clipboard();
  dono_antigo.reset();  // it lost the selection to the paste: the program serves the text now

  ASSERT_EQ(kill(programa_->pid(), SIGTERM), 0);
  EXPECT_EQ(programa_->esperar(), 0);
  programa_.reset();
  // The program's keeper hands it over once the program is gone.
  EXPECT_TRUE(aguardar_ate([&] { return gerente.guardas() == 1; }));
  EXPECT_EQ(gerente.guardado("UTF8_STRING"), "texto antigo do usuário");
  EXPECT_EQ(clipboard(), "texto antigo do usuário");
}

// Quitting right after a paste, while the program still waits for the target to ask for the text before it
// gives the user's copy back: that copy, not the dictation, is what the keeper goes on serving.
TEST_F(DitadoDePontaAPonta, SairLogoDepoisDaColagemDeixaACopiaDoUsuarioNaArea) {
  const JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela que pede tarde", "600000");
  auto dono_antigo = ditar_no_que_nao_pede(alvo);
  ASSERT_TRUE(aguardar_ate([&] { return alvo.recebeu_o_atalho_de_colar(); })) << log();
  EXPECT_EQ(clipboard(), kLimpo);  // the user's copy waits for the target to ask
  ASSERT_EQ(kill(programa_->pid(), SIGTERM), 0);
  EXPECT_EQ(programa_->esperar(), 0);
  programa_.reset();
  EXPECT_EQ(clipboard(), "texto antigo do usuário") << log();
}

// A target that takes the keystroke and does not ask for the text before the program's bound gets the
// user's copy back instead: the log and the history say the dictation was not pasted, its text kept.
TEST_F(DitadoDePontaAPonta, AlvoQueNaoPedeOTextoATempoFicaNoHistoricoComoNaoColado) {
  const JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela que pede tarde", "600000");
  auto dono_antigo = ditar_no_que_nao_pede(alvo);
  ASSERT_TRUE(aguardar_ate([&] { return log().find("[ditado] fim:") != std::string::npos; }, 30s)) << log();
  EXPECT_TRUE(alvo.recebeu_o_atalho_de_colar());
  EXPECT_NE(log().find("[ditado] fim: 7 palavras, fora=true, colou=false"), std::string::npos) << log();
  // The restore, on its own clock, says so and gives the copy back at the same bound.
  EXPECT_TRUE(aguardar_ate([&] { return log().find("[colagem] o programa em foco não pediu o texto a tempo") != std::string::npos; }))
      << log();
  EXPECT_TRUE(aguardar_ate([&] { return clipboard() == "texto antigo do usuário"; })) << clipboard();
  EXPECT_TRUE(aguardar_ate([&] { return ler(dados_ / "historico.json").find("\"colado\": false") != std::string::npos; }))
      << ler(dados_ / "historico.json");
  EXPECT_NE(ler(dados_ / "historico.json").find(kLimpo), std::string::npos);
}

}  // namespace
}  // namespace vozelo

// --- Terminal families, keyboard layouts and nothing in focus ---------------------------------------------

namespace vozelo {
namespace {

// A dictation into xterm, rxvt-unicode (Shift+Insert from PRIMARY) and st (Ctrl+Shift+V), under a Latin
// layout and under a Cyrillic one alone: the cleaned text lands once in each, and the user's clipboard and
// selected text come back.
TEST_F(DitadoDePontaAPonta, CadaFamiliaDeTerminalRecebeOTextoUmaVezEmDoisLayouts) {
  iniciar_programa();
  int n = 0;
  for (const std::string layout : {"us", "ru"}) {
    ASSERT_EQ(std::system(("setxkbmap -option '' -layout " + layout).c_str()), 0);
    for (const std::string programa : {"xterm", "urxvt", "st"}) {
      SCOPED_TRACE(programa + " em " + layout);
      servidor_->definir_transcricoes({kTranscricao});
      auto dono_antigo = clipboard_antigo("texto antigo do usuário");
      ProcessoFilho selecao({"sh", "-c", "printf 'selecionado antes' | xclip -quiet -selection primary -i"}, false, true);
      ASSERT_TRUE(aguardar_ate([&] { return saida_de({"xclip", "-o", "-selection", "primary"}) == "selecionado antes"; }));
      const auto linha = pasta_ / (programa + "-" + layout + ".txt");
      const std::string titulo = "Terminal " + std::to_string(++n);
      ProcessoFilho terminal({"env", "LC_ALL=C.UTF-8", programa, programa == "st" ? "-t" : "-title", titulo, "-e", "sh", "-c",
                              "stty -icanon -echo; exec cat > '" + linha.string() + "'"},
                             false, true);
      std::string id;
      ASSERT_TRUE(aguardar_ate([&] {
        id = teste::saida_de_comando("xdotool search --name '" + titulo + "' | tail -1");
        return !id.empty() && std::filesystem::exists(linha);
      }));
      xdotool("windowactivate --sync " + id);
      xdotool("keydown Super_L keydown Alt_L");
      ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << log();
      falar();
      xdotool("keyup Alt_L keyup Super_L");
      EXPECT_TRUE(aguardar_ate([&] { return ler(linha) == kLimpo; })) << ler(linha) << "\n" << log();
      EXPECT_TRUE(aguardar_ate([&] { return clipboard() == "texto antigo do usuário"; })) << clipboard();
      EXPECT_TRUE(aguardar_ate([&] { return saida_de({"xclip", "-o", "-selection", "primary"}) == "selecionado antes"; }));
      EXPECT_EQ(ler(linha), kLimpo);  // once
      ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Playing"; }));
    }
  }
  (void)std::system("setxkbmap -option '' -layout us");
  const std::string historico = ler(dados_ / "historico.json");
  EXPECT_NE(historico.find(kLimpo), std::string::npos) << historico;
}

// The focused window closes during the transcription: nothing is typed, the log says the paste did not
// happen, the text is in the history, and the user's clipboard text comes back.
TEST_F(DitadoDePontaAPonta, SemNadaEmFocoNadaETecladoEODitadoFicaNoHistorico) {
  servidor_->definir_transcricoes({kTranscricao});
  iniciar_programa();
  auto dono_antigo = clipboard_antigo("texto antigo do usuário");
  {
    JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela que fecha");
    ASSERT_FALSE(alvo.id().empty());
    xdotool("windowactivate --sync " + alvo.id());
    xdotool("keydown Super_L keydown Alt_L");
    ASSERT_TRUE(aguardar_ate([&] { return reprodutor_->estado() == "Paused"; })) << log();
    falar();
  }  // closed before the keys are let go
  xdotool("keyup Alt_L keyup Super_L");
  ASSERT_TRUE(aguardar_ate([&] { return log().find("[ditado] fim:") != std::string::npos; })) << log();
  const std::string diario = log();
  EXPECT_NE(diario.find("[colagem] nada em foco pode receber o texto"), std::string::npos) << diario;
  EXPECT_NE(diario.find("colou=false"), std::string::npos) << diario;
  EXPECT_NE(ler(dados_ / "historico.json").find(kLimpo), std::string::npos);
  EXPECT_TRUE(aguardar_ate([&] { return clipboard() == "texto antigo do usuário"; })) << clipboard();
}

}  // namespace
}  // namespace vozelo

#include "plataforma/conteudo_da_area.hpp"

namespace vozelo {
namespace {

using namespace std::chrono_literals;
using namespace teste;

// A clipboard manager of Debian in the session, started and ended here by its PID, with its settings in the
// test's folder. CopyQ answers on its command line: `historico` is every text it keeps.
class CopyQ {
 public:
  explicit CopyQ(const std::filesystem::path& pasta)
      : processo_((setenv("XDG_CONFIG_HOME", (pasta / "config").c_str(), 1), std::vector<std::string>{"copyq"}),
                  false, true) {
    pronto_ = aguardar_ate([] { return !saida_de({"copyq", "count"}).empty(); }, 30s);
  }
  bool pronto() const { return pronto_; }
  std::vector<std::string> historico() const {
    std::vector<std::string> r;
    const int n = std::atoi(saida_de({"copyq", "count"}).c_str());
    for (int i = 0; i < n; ++i) r.push_back(saida_de({"copyq", "read", std::to_string(i)}));
    return r;
  }
  bool guarda(const std::string& texto) const {
    const auto h = historico();
    return std::find(h.begin(), h.end(), texto) != h.end();
  }

 private:
  ProcessoFilho processo_;
  bool pronto_ = false;
};

std::string clipboard_como(const std::string& alvo) {
  return saida_de({"timeout", "5", "xclip", "-o", "-selection", "clipboard", "-t", alvo});
}

// A user's copy in several forms (a picture, formatted text with its text, a file list), offered by a small
// X client that serves them until another program takes the clipboard.
std::unique_ptr<ProcessoFilho> copia_em_varias_formas(PastaTemporaria& pasta, const plataforma::ConteudoDaArea& c) {
  pasta.escrever(pasta / "copia.bin", plataforma::serializar(c));
  auto dono = std::make_unique<ProcessoFilho>(
      std::vector<std::string>{"sh", "-c",
                               fmt::format("exec '{}' < '{}'", VOZELO_GUARDA_DA_AREA, (pasta / "copia.bin").string())},
      false, true);
  EXPECT_TRUE(aguardar_ate([&] { return clipboard_como("text/html") == *c.forma("text/html"); }));
  return dono;
}

plataforma::ConteudoDaArea copia_do_usuario() {
  const std::string png = saida_de({"convert", "-size", "7x5", "xc:#3366cc", "png:-"});
  return {{{"image/png", "image/png", png},
           {"text/html", "text/html", "<p><b>Relatório</b> do mês</p>"},
           {"UTF8_STRING", "UTF8_STRING", "Relatório do mês"},
           {"text/uri-list", "text/uri-list", "file:///home/usuario/relatorio.odt\r\n"},
           {"x-special/gnome-copied-files", "x-special/gnome-copied-files", "copy\nfile:///home/usuario/relatorio.odt"}}};
}

// With two real clipboard managers reading every new content, a target that asks for the clipboard 1.5 s
// after the keystroke gets the dictation, once (the managers' reads do not end the paste's wait); the
// picture, the markup and the file list the user had copied are all back, form by form; and CopyQ's history
// holds the user's text, never the dictation.
TEST_F(DitadoDePontaAPonta, ComGerentesReaisOAlvoLentoRecebeODitadoEACopiaVoltaInteira) {
  CopyQ copyq(pasta_ / "copyq");
  ASSERT_TRUE(copyq.pronto());
  ProcessoFilho parcellite({"parcellite", "-n"}, false, true);
  servidor_->definir_transcricoes({kTranscricao});
  iniciar_programa();
  JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela lenta", "1500");
  const auto copiado = copia_do_usuario();
  auto dono = copia_em_varias_formas(pasta_, copiado);
  ASSERT_TRUE(aguardar_ate([&] { return copyq.guarda("Relatório do mês"); })) << "o CopyQ não está lendo";
  ASSERT_NO_FATAL_FAILURE(ditar_em(alvo));
  for (const auto& f : copiado.formas)
    EXPECT_TRUE(aguardar_ate([&] { return clipboard_como(f.alvo) == f.bytes; })) << f.alvo;
  EXPECT_EQ(alvo.texto(), kLimpo);  // once
  EXPECT_NE(log().find(", colou=true"), std::string::npos) << log();
  // CopyQ takes the clipboard's changes in order: once it holds a later copy, it has seen the dictation go by.
  auto depois = clipboard_antigo("copiado depois");
  ASSERT_TRUE(aguardar_ate([&] { return copyq.guarda("copiado depois"); }));
  EXPECT_TRUE(copyq.guarda("Relatório do mês"));
  EXPECT_FALSE(copyq.guarda(kLimpo)) << "o CopyQ guardou o ditado";
}

// The exit never waits on a clipboard manager: one that owns the hand-over and is stopped does not hold the
// program past its own bound. With CopyQ only (it takes no hand-over), what the user had copied is still on
// the clipboard after the program is gone, served by the program's keeper, until the next copy.
TEST_F(DitadoDePontaAPonta, ASaidaNaoEsperaOGerenteEACopiaDoUsuarioSobrevive) {
  CopyQ copyq(pasta_ / "copyq");
  ASSERT_TRUE(copyq.pronto());
  servidor_->definir_transcricoes({kTranscricao});
  iniciar_programa();
  JanelaDeTexto alvo(pasta_ / "alvo.txt", "Janela de ditado");
  const auto copiado = copia_do_usuario();
  auto dono = copia_em_varias_formas(pasta_, copiado);
  ASSERT_NO_FATAL_FAILURE(ditar_em(alvo));
  ASSERT_TRUE(aguardar_ate([&] { return clipboard_como("text/html") == *copiado.forma("text/html"); }));

  ProcessoFilho parado({VOZELO_GERENTE_DE_TESTE}, true);
  ASSERT_EQ(parado.ler_linha(), "pronto");
  ASSERT_EQ(kill(parado.pid(), SIGSTOP), 0);
  ASSERT_EQ(kill(programa_->pid(), SIGTERM), 0);
  // The exit's own wait is 2 s; GTK's hand-over alone would have waited 10 s on the stopped manager.
  std::optional<int> saida;
  const bool saiu = aguardar_ate([&] { return (saida = programa_->ja_terminou()).has_value(); }, 5s);
  kill(parado.pid(), SIGCONT);
  ASSERT_TRUE(saiu) << log();
  EXPECT_EQ(saida, 0);
  programa_.reset();
  parado.encerrar();

  for (const auto& f : copiado.formas) EXPECT_EQ(clipboard_como(f.alvo), f.bytes) << f.alvo;
  auto novo = clipboard_antigo("cópia nova");  // the keeper gives way to the next copy
  EXPECT_EQ(clipboard_como("TARGETS").find("text/uri-list"), std::string::npos);
}

}  // namespace
}  // namespace vozelo
