// The dictation flow on the platform doubles, a real audio thread over the capture double, a scripted
// transcription and a hand-driven clock and task runtime.
#include <gtest/gtest.h>

#include "ditado/colagem.hpp"
#include "ditado/comandos.hpp"
#include "ditado/conclusao.hpp"
#include "ditado/ditado.hpp"
#include "ditado/recuperacao.hpp"
#include "apoio/mundo_do_ditado.hpp"
#include "app/montagem_da_barra.hpp"
#include "barra/barra.hpp"
#include "conta/conta.hpp"
#include "plataforma/teste/protecao_de_teste.hpp"
#include "base/arquivo.hpp"
#include "historico/historico.hpp"
#include "historico/pendentes.hpp"
#include "hotkey/combinacao.hpp"
#include "lib/config.hpp"

namespace vozelo::ditado {
namespace {

using plataforma::teste::JanelaDescrita;
using plataforma::teste::MidiaFalsa;
using teste::estado_json;
using teste::MundoDoDitado;
using teste::RelogioManual;
using teste::texto;
namespace e_t = audio::erro_de_transcricao;
using Resposta = MundoDoDitado::Resposta;

audio::Gravacao gravacao(float segundos = 2.0f) { return {"RIFF-ditado", segundos, false}; }

nuvem::Cota cota_cheia() {
  nuvem::Cota c;
  c.teto = 10;
  c.usadas = 10;
  c.restantes = 0;
  return c;
}

std::size_t terminais(const std::vector<std::string>& estados) {
  std::size_t n = 0;
  for (const auto& s : estados)
    if (s.find(R"("estado":"erro")") != std::string::npos || s.find(R"("estado":"ocioso")") != std::string::npos) ++n;
  return n;
}

std::string capturar(const std::function<void()>& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

TEST(EstadoDoDitado, CincoChavesEmOrdemENulos) {
  EXPECT_EQ(serializar_estado({}), R"({"estado":"ocioso","texto":null,"erro":null,"ms":null,"travado":false})");
  EXPECT_EQ(serializar_estado({Estado::ocioso, "oi", std::nullopt, 1234, false}),
            R"({"estado":"ocioso","texto":"oi","erro":null,"ms":1234,"travado":false})");
}

TEST(Ditado, LimiarDe035SegundosEmFloat) {
  struct Caso {
    std::size_t amostras;
    bool enviado;
  };
  for (const Caso c : {Caso{5'584, false}, Caso{5'600, true}}) {
    MundoDoDitado w;
    capturar([&] { iniciar_ditado(w.m.app); });
    ASSERT_TRUE(w.falar(c.amostras));
    capturar([&] { soltar_ditado(w.m.app); });
    EXPECT_EQ(w.copia_dos_pedidos().size(), c.enviado ? 1u : 0u) << c.amostras;
    const auto estados = w.estados();
    ASSERT_GE(estados.size(), 2u);
    EXPECT_EQ(estados[0], estado_json("gravando"));
    EXPECT_EQ(estados[1], c.enviado ? estado_json("transcrevendo") : estado_json("ocioso"));
  }
}

// The program ends while the key is still held: a recording worth sending becomes a pending pair on disk
// (nothing is uploaded: no answer could land now), one too short is dropped as at a release, and with no
// recording nothing happens; the dictation's flags are clear afterwards.
TEST(Ditado, SaidaNoMeioDaGravacaoGuardaOAudioComoPendente) {
  struct Caso {
    const char* nome;
    std::optional<std::size_t> amostras;  // none: no recording
    bool guardado;
  };
  for (const Caso c : {Caso{"falado", 16'000, true}, Caso{"curto", 1'000, false}, Caso{"sem gravacao", {}, false}}) {
    MundoDoDitado w;
    w.e.dicionario.com([](dicionario::Dicionario& d) { d.termos = {"Vozelo"}; });
    if (c.amostras) {
      capturar([&] { iniciar_ditado(w.m.app); });
      ASSERT_TRUE(w.falar(*c.amostras));
    }
    const std::string diario = capturar([&] { guardar_gravacao_na_saida(w.m.app); });
    EXPECT_FALSE(w.e.sinais.em_ditado.load()) << c.nome;
    EXPECT_EQ(w.e.sinais.ditados_em_curso.load(), 0) << c.nome;
    EXPECT_TRUE(w.copia_dos_pedidos().empty()) << c.nome;
    auto lido = historico::ler_pendente(w.m.pasta, "1a-0");
    ASSERT_EQ(lido.has_value(), c.guardado) << c.nome << diario;
    if (!c.guardado) continue;
    EXPECT_NEAR(lido->first.segundos, 1.0f, 0.01f);
    EXPECT_NE(lido->first.vocabulario.find("Vozelo"), std::string::npos) << lido->first.vocabulario;
    EXPECT_TRUE(lido->second.starts_with("RIFF"));
    EXPECT_NE(diario.find("[ditado] o Vozelo vai fechar no meio da gravacao"), std::string::npos) << diario;
  }
}

// The microphone changed under the recording (moved to another one, suspended, gone): nothing is sent, and
// the recording so far is kept as a failed, recoverable dictation that says what happened, on the bar and
// in the list.
TEST(Ditado, MicrofoneQueMudaNoMeioGuardaOQueFoiGravadoEDizPorQue) {
  using M = plataforma::MudancaDoMicrofone;
  const std::pair<M, std::string> casos[] = {{M::trocado, "o microfone mudou no meio do ditado"},
                                             {M::suspenso, "o microfone parou no meio do ditado"},
                                             {M::perdido, "o microfone saiu no meio do ditado"}};
  for (const auto& [mudanca, texto] : casos) {
    MundoDoDitado w;
    capturar([&] { iniciar_ditado(w.m.app); });
    ASSERT_TRUE(w.falar(16'000));
    ASSERT_TRUE(w.captador->mudar_microfone(mudanca));
    ASSERT_TRUE(w.captador->mudar_microfone(M::perdido));  // the first change is the one told
    (void)w.falar(8'000);
    capturar([&] { soltar_ditado(w.m.app); });
    EXPECT_TRUE(w.copia_dos_pedidos().empty()) << texto;
    EXPECT_EQ(w.estados().back(), estado_json("erro", {}, texto + std::string(kAudioGuardado)));
    const auto h = historico::carregar_historico(w.m.pasta);
    ASSERT_EQ(h.size(), 1u) << texto;
    EXPECT_EQ(h[0].falha, texto);
    ASSERT_TRUE(h[0].pendente);
    const auto lido = historico::ler_pendente(w.m.pasta, *h[0].pendente);
    ASSERT_TRUE(lido) << texto;
    EXPECT_NEAR(lido->first.segundos, 1.5f, 0.01f);
    EXPECT_EQ(w.injetor->colagens(), 0);
  }
}

TEST(Ditado, SegundoInicioESolturaSemDitadoNaoFazemNada) {
  MundoDoDitado w;
  EXPECT_EQ(capturar([&] { soltar_ditado(w.m.app); }), "");
  w.e.sinais.travado = true;
  capturar([&] { soltar_ditado(w.m.app); });
  EXPECT_TRUE(w.e.sinais.travado.load());  // the hotkey thread, its one writer, clears it after the release
  EXPECT_TRUE(w.estados().empty());
  capturar([&] { iniciar_ditado(w.m.app); });
  const auto antes = w.m.janelas.entregues().size();
  EXPECT_EQ(capturar([&] { iniciar_ditado(w.m.app); }), "");
  EXPECT_EQ(w.m.janelas.entregues().size(), antes);
}

TEST(Ditado, MicrofoneQueNaoAbre) {
  MundoDoDitado w;
  {
    std::lock_guard t(w.captador->estado().trava);
    w.captador->estado().dispositivos[0].falha_ao_abrir = "dispositivo ocupado";
  }
  capturar([&] { iniciar_ditado(w.m.app); });
  EXPECT_FALSE(w.e.sinais.em_ditado.load());
  EXPECT_EQ(w.estados(), std::vector<std::string>{estado_json("erro", {}, "microfone: dispositivo ocupado")});
  // The next press starts a new dictation.
  {
    std::lock_guard t(w.captador->estado().trava);
    w.captador->estado().dispositivos[0].falha_ao_abrir.reset();
  }
  capturar([&] { iniciar_ditado(w.m.app); });
  EXPECT_TRUE(w.e.sinais.em_ditado.load());
}

// The bar's window is asked to show before the microphone opens, so mapping it overlaps the device's open
// instead of waiting behind it; with a microphone that opens or one that does not, it is asked once.
TEST(Ditado, ABarraEPedidaAntesDeOMicrofoneAbrir) {
  for (const bool abre : {true, false}) {
    MundoDoDitado w;
    w.e.config.com([](lib::Config& c) { c.barra_ligada = true; });
    if (!abre) {
      std::lock_guard t(w.captador->estado().trava);
      w.captador->estado().dispositivos[0].falha_ao_abrir = "dispositivo ocupado";
    }
    std::vector<bool> aberto_ao_mostrar;
    w.s->mostrar_barra = [&] { aberto_ao_mostrar.push_back(!w.captador->abertos().empty()); };
    capturar([&] { iniciar_ditado(w.m.app); });
    EXPECT_EQ(aberto_ao_mostrar, std::vector<bool>{false}) << abre;
    EXPECT_EQ(w.e.sinais.em_ditado.load(), abre);
  }
}

// The microphone opens only with the bar asked to show, unless the first-run presentation shows the dictation
// itself (signed in, in the panel the user looks at): before the first sign-in, after a sign-out, and with the
// panel closed or behind another window the bar is the only sign of it. A bar switched off stays off.
TEST(Ditado, OMicrofoneSoAbreComABarraOuComAApresentacaoNaFrente) {
  struct Caso {
    const char* nome;
    bool barra_ligada, visto, com_sessao, principal;
    bool barra;
  };
  const std::vector<Caso> casos{
      {"antes da primeira entrada, na tela de entrada", true, false, false, true, true},
      {"antes da primeira entrada, a janela fechada", true, false, false, false, true},
      {"depois de sair", true, true, false, false, true},
      {"apresentação na frente", true, false, true, true, false},
      {"apresentação fechada ou atrás", true, false, true, false, true},
      {"liberado", true, true, true, true, true},
      {"barra desligada", false, false, false, false, false},
  };
  for (const auto& c : casos) {
    MundoDoDitado w;
    w.e.config.com([&](lib::Config& k) {
      k.barra_ligada = c.barra_ligada;
      k.onboarding_visto = c.visto;
    });
    conta::Dependencias d;
    d.pasta_de_dados = w.m.pasta;
    d.protecao = std::make_shared<plataforma::teste::ProtecaoDeTeste>();
    d.diario = [](std::string_view) {};
    w.e.conta = std::make_shared<conta::Conta>(std::move(d));
    if (c.com_sessao) (void)w.e.conta->entrar({"a", "r", 9'999'999'999, "ana@exemplo.com", "u"});
    w.e.janela_principal_focada = c.principal;
    int mostradas = 0;
    w.s->mostrar_barra = [&] { ++mostradas; };
    capturar([&] { iniciar_ditado(w.m.app); });
    EXPECT_TRUE(w.e.sinais.em_ditado.load()) << c.nome;
    EXPECT_EQ(mostradas, c.barra ? 1 : 0) << c.nome;
  }
}

// A microphone that takes 6 s to open: the bar, asked to show at the key, times its page's paint from the
// moment the page is sent the recording (or the microphone's failure), so that paint is on time and the
// window is not rebuilt as stalled; a page that then takes more than 5 s still is.
TEST(Ditado, MicrofoneLentoNaoETomadoPorBarraParada) {
  using namespace std::chrono_literals;
  struct Caso {
    bool abre;
    std::chrono::milliseconds ate_pintar;
    bool parada;
  };
  for (const Caso c : {Caso{true, 120ms, false}, Caso{false, 120ms, false}, Caso{true, 5'001ms, true}}) {
    MundoDoDitado w;
    w.e.config.com([](lib::Config& k) { k.barra_ligada = true; });
    barra::FontesDaBarra fontes;
    fontes.config = [&w] { return w.e.config.copia(); };
    fontes.ditado_liberado = [] { return true; };
    auto b = barra::Barra::nova(w.m.aplicacao, &w.m.janelas, nullptr, w.m.tarefas, w.m.relogio, std::move(fontes));
    app::ligar_barra_ao_ditado(*w.s, b);
    {
      std::lock_guard t(w.captador->estado().trava);
      w.captador->estado().ao_abrir = [&w] { w.m.relogio.avancar(6s); };
      if (!c.abre) w.captador->estado().dispositivos[0].falha_ao_abrir = "dispositivo ocupado";
    }
    capturar([&] { iniciar_ditado(w.m.app); });
    w.m.relogio.avancar(c.ate_pintar);
    bool parada = false;
    capturar([&] { parada = b->registrar_pintura(30); });
    EXPECT_EQ(parada, c.parada) << c.abre << " " << c.ate_pintar.count();
  }
}

// An update waits for this: from the press to the user's clipboard coming back, whichever way it ends.
TEST(Ditado, EmCursoDaPressaoAteOTextoDoUsuarioVoltar) {
  MundoDoDitado w;
  w.area->por("do usuário");
  EXPECT_FALSE(ditado_em_curso(w.e));
  std::vector<bool> na_transcricao;
  w.responder = [&](const audio::PedidoDeTranscricao&) {
    na_transcricao.push_back(ditado_em_curso(w.e));
    return texto("olá");
  };
  capturar([&] { iniciar_ditado(w.m.app); });
  EXPECT_TRUE(ditado_em_curso(w.e));
  ASSERT_TRUE(w.falar(16'000));
  capturar([&] { soltar_ditado(w.m.app); });
  EXPECT_EQ(na_transcricao, std::vector<bool>{true});
  EXPECT_EQ(w.injetor->colagens(), 1);
  EXPECT_TRUE(ditado_em_curso(w.e));  // the user's text is still to come back
  w.m.tarefas.avancar(std::chrono::milliseconds(250));
  EXPECT_EQ(w.area->texto(), "do usuário");
  EXPECT_FALSE(ditado_em_curso(w.e));

  // Too short to send, and a microphone that does not open: idle again at once.
  capturar([&] { iniciar_ditado(w.m.app); });
  capturar([&] { soltar_ditado(w.m.app); });
  EXPECT_FALSE(ditado_em_curso(w.e));
  {
    std::lock_guard t(w.captador->estado().trava);
    w.captador->estado().dispositivos[0].falha_ao_abrir = "dispositivo ocupado";
  }
  capturar([&] { iniciar_ditado(w.m.app); });
  EXPECT_FALSE(ditado_em_curso(w.e));
  capturar([&] { soltar_ditado(w.m.app); });
  EXPECT_EQ(w.e.sinais.ditados_em_curso.load(), 0);
}

TEST(Ditado, MenuIniciarFechadoComEsc) {
  for (const bool esc_falha : {false, true}) {
    MundoDoDitado w;
    w.foco->abrir(1, {"Iniciar", "shell.exe", "Windows.UI.Core.CoreWindow", 5, 0, false, true});
    w.foco->abrir(2, {"Documento", "Editor.exe", "Editor", 6, 0, false, false});
    w.foco->trazer(1);
    w.injetor->ao_esc_faca([&] { w.foco->trazer(2); });
    if (esc_falha) w.injetor->falhar_ao_preparar("sem display");
    const auto antes = w.m.relogio.monotono();
    const std::string log = capturar([&] { iniciar_ditado(w.m.app); });
    EXPECT_NE(log.find("[ditado] menu Iniciar em foco: fechando com Esc antes de gravar"), std::string::npos);
    EXPECT_EQ(w.e.janela_alvo.copia(), esc_falha ? 1u : 2u);
    EXPECT_EQ(w.m.relogio.monotono() - antes, esc_falha ? std::chrono::milliseconds(0) : std::chrono::milliseconds(120));
  }
}

TEST(Ditado, ForaDoAppELugar) {
  struct Caso {
    plataforma::IdDeJanela ativa;
    bool principal_focada;
    bool fora;
    std::string lugar_exe;
    std::string log;
  };
  const std::vector<Caso> casos{
      {2, false, true, "editor.exe", "foco hwnd=0x2 classe=Editor pid=6 (eu=7) principal_focada=false dentro=false"},
      {3, false, false, "vozelo.exe", "dentro=true"},
      {2, true, false, "editor.exe", "principal_focada=true dentro=true"},
      {0, false, true, "", "foco nenhuma principal_focada=false dentro=false liberado=true"},
  };
  for (const auto& c : casos) {
    MundoDoDitado w;
    w.foco->abrir(2, {"Documento", "Editor.EXE", "Editor", 6, 0, false, false});
    w.foco->abrir(3, {"Vozelo", "vozelo.exe", "Vozelo", 7, 0, true, false});
    w.foco->trazer(c.ativa);
    w.e.janela_principal_focada = c.principal_focada;
    const std::string log = capturar([&] { iniciar_ditado(w.m.app); });
    EXPECT_EQ(w.e.sinais.fora_do_app.load(), c.fora) << c.ativa;
    EXPECT_EQ(w.e.ultimo_app.copia().exe, c.lugar_exe);
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
  }
}

TEST(Ditado, RotuloDoModoAutomatico) {
  lib::Config c = teste::config_do_ditado();
  c.modo_automatico = true;
  MundoDoDitado w(c);
  w.e.estilos.trocar({{"prompt", "Prompt", "", true, "", {}}});
  w.foco->abrir(2, {"projeto", "Code.exe", "Code", 6, 0, false, false});
  w.foco->abrir(3, {"bloco", "naoconhecido.exe", "X", 6, 0, false, false});
  w.foco->trazer(2);
  capturar([&] { iniciar_ditado(w.m.app); });
  capturar([&] { soltar_ditado(w.m.app); });
  w.foco->trazer(3);
  capturar([&] { iniciar_ditado(w.m.app); });
  const auto modos = w.eventos("vozelo:modo-do-ditado");
  ASSERT_EQ(modos.size(), 2u);
  EXPECT_NE(modos[0].find(R"("modo_rotulo":"Prompt")"), std::string::npos) << modos[0];
  EXPECT_EQ(modos[1], "null");
}

struct Conclusao : testing::Test {
  MundoDoDitado w;
  void concluir(audio::Gravacao g = gravacao(), bool travado = false, plataforma::IdDeJanela alvo = 0) {
    capturar([&] { concluir_ditado(w.m.app, std::move(g), travado, alvo); });
  }
  historico::Lista historico() { return historico::carregar_historico(w.m.pasta); }
  // A dictation outside the program, "olá mundo", that nothing took: the log, the windows and the history
  // entry say it was not pasted, and it ends idle with its text.
  void conferir_nao_colado(const std::string& log) {
    EXPECT_NE(log.find("[ditado] fim: 2 palavras, fora=true, colou=false"), std::string::npos) << log;
    EXPECT_EQ(w.eventos("vozelo:ditado"), std::vector<std::string>{R"({"fora_do_app":true,"palavras":2,"colado":false})"});
    EXPECT_EQ(w.estados().back(), estado_json("ocioso", "olá mundo", {}, 0));
    ASSERT_EQ(historico().size(), 1u);
    EXPECT_EQ(historico()[0].texto, "olá mundo");
    EXPECT_EQ(historico()[0].colado, false);
  }
  std::size_t pendentes() {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(w.m.pasta / "pendentes", ec); !ec && it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
  }
};

// A long recording's memory goes back to the system once its dictation has ended; a short one's stays with
// the allocator, ready for the next.
TEST_F(Conclusao, SoUmaGravacaoLongaDevolveAMemoriaAoFim) {
  concluir();
  EXPECT_EQ(w.m.aplicacao.devolucoes(), 0);
  audio::Gravacao longa = gravacao(660.0f);
  longa.soltou_memoria = true;
  concluir(std::move(longa));
  EXPECT_EQ(w.m.aplicacao.devolucoes(), 1);
  EXPECT_EQ(historico().size(), 2u);
}

TEST_F(Conclusao, SugestaoDoAutomaticoMarcadaPeloCommitDaConfig) {
  w.e.lugares_visitados.trocar({{"notion.exe", "a"}, {"code.exe", "a"}, {"cursor.exe", "b"}});
  w.e.ultimo_app.trocar({"whatsapp.exe", "c"});
  w.e.sinais.fora_do_app = true;
  concluir();
  EXPECT_EQ(w.eventos("sugere-automatico"), std::vector<std::string>{"null"});
  EXPECT_TRUE(w.e.config.copia().sugeriu_automatico);
  EXPECT_TRUE(lib::carregar_config(w.m.pasta, hotkey::validar_atalho).sugeriu_automatico);
}

TEST_F(Conclusao, SucessoColaGuardaConta) {
  w.area->por("do usuário");
  w.e.atalhos.trocar({{"mundo", "Mundo!", true}});
  concluir();
  const std::string final = "olá Mundo!";
  EXPECT_EQ(w.area->escritas(), std::vector<std::string>{final});
  EXPECT_EQ(w.injetor->colagens(), 1);
  const auto estados = w.estados();
  ASSERT_EQ(estados.size(), 2u);
  EXPECT_EQ(estados[0], estado_json("colando", final));
  EXPECT_EQ(estados[1], estado_json("ocioso", final, {}, 0));
  EXPECT_EQ(w.eventos("vozelo:ditado"), std::vector<std::string>{R"({"fora_do_app":false,"palavras":2,"colado":true})"});
  ASSERT_EQ(historico().size(), 1u);
  EXPECT_EQ(historico()[0].texto, final);
  EXPECT_EQ(historico()[0].colado, std::nullopt);
  EXPECT_EQ(w.e.estatisticas.copia().ditados, 1u);
  // The user's text comes back 250 ms later.
  w.m.tarefas.avancar(std::chrono::milliseconds(249));
  EXPECT_EQ(w.area->texto(), final);
  w.m.tarefas.avancar(std::chrono::milliseconds(1));
  EXPECT_EQ(w.area->texto(), "do usuário");
}

TEST_F(Conclusao, CadaDesfecho) {
  struct Caso {
    std::string nome;
    std::function<void(MundoDoDitado&)> preparar;
    std::string erro;  // empty: ends idle
    std::size_t pedidos;
    std::size_t itens_no_historico;
    std::size_t arquivos_pendentes;
  };
  const std::string guardado = ". Guardei o áudio: dá pra recuperar na lista de ditados.";
  const std::vector<Caso> casos{
      {"sem sessão guarda sem enviar", [](MundoDoDitado& m) { m.token.reset(); },
       "entre na sua conta pra ditar. É de graça, e leva um minuto" + guardado, 0, 1, 2},
      {"renovação adiada guarda sem enviar",
       [](MundoDoDitado& m) {
         m.token.reset();
         m.renovacao_adiada = "sem conexão (recusada)";
       },
       "sem conexão (recusada)" + guardado, 0, 1, 2},
      // Kept like any failure: sent again once the week renews.
      {"cota", [](MundoDoDitado& m) { m.responder = [](auto&) { return Resposta(std::unexpected(e_t::CotaEstourada{cota_cheia()})); }; },
       "+", 1, 1, 2},
      {"falha guardada", [](MundoDoDitado& m) { m.responder = [](auto&) { return Resposta(std::unexpected(e_t::Mensagem{"servidor: 500 Internal Server Error"})); }; },
       "servidor: 500 Internal Server Error" + guardado, 1, 1, 2},
      {"sessão expirada não repete", [](MundoDoDitado& m) { m.responder = [](auto&) { return Resposta(std::unexpected(e_t::SessaoExpirada{})); }; },
       "+", 1, 1, 2},
      {"sem conexão duas vezes", [](MundoDoDitado& m) { m.responder = [](auto&) { return Resposta(std::unexpected(e_t::Mensagem{"sem conexão (recusada)"})); }; },
       "sem conexão (recusada)" + guardado, 2, 1, 2},
      {"transcrição em branco", [](MundoDoDitado& m) { m.responder = [](auto&) { return texto("  \n"); }; }, "", 1, 0, 0},
      {"em branco depois da limpeza", [](MundoDoDitado& m) { m.responder = [](auto&) { return texto("\"\""); }; }, "", 1, 0, 0},
  };
  for (const auto& c : casos) {
    MundoDoDitado m;
    c.preparar(m);
    capturar([&] { concluir_ditado(m.m.app, gravacao(), false, 0); });
    const auto estados = m.estados();
    EXPECT_EQ(terminais(estados), 1u) << c.nome;
    ASSERT_FALSE(estados.empty());
    if (c.erro.empty()) {
      EXPECT_EQ(estados.back(), estado_json("ocioso")) << c.nome;
    } else if (c.erro == "*" || c.erro == "+") {
      EXPECT_NE(estados.back().find(R"("estado":"erro")"), std::string::npos) << c.nome;
      if (c.erro == "+") {
        EXPECT_NE(estados.back().find(guardado), std::string::npos) << c.nome;
      }
    } else {
      EXPECT_EQ(estados.back(), estado_json("erro", {}, c.erro)) << c.nome;
    }
    EXPECT_EQ(m.copia_dos_pedidos().size(), c.pedidos) << c.nome;
    EXPECT_EQ(historico::carregar_historico(m.m.pasta).size(), c.itens_no_historico) << c.nome;
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(m.m.pasta / "pendentes", ec); !ec && it != std::filesystem::directory_iterator(); ++it) ++n;
    EXPECT_EQ(n, c.arquivos_pendentes) << c.nome;
    EXPECT_EQ(m.injetor->colagens(), 0) << c.nome;
    EXPECT_EQ(m.e.estatisticas.copia().ditados, 0u) << c.nome;
  }
}

// Only a session the server says it no longer knows is reported, with the token it refused, once the
// recording is listed; no other failure signs anyone out.
TEST_F(Conclusao, SessaoDesconhecidaAvisadaDepoisDeGuardar) {
  for (const bool expirada : {true, false}) {
    MundoDoDitado m;
    m.responder = [expirada](auto&) {
      return expirada ? Resposta(std::unexpected(e_t::SessaoExpirada{}))
                      : Resposta(std::unexpected(e_t::Mensagem{"servidor: 403 Forbidden"}));
    };
    std::vector<std::pair<std::string, std::size_t>> avisos;
    m.s->sessao_desconhecida = [&](std::string_view token) {
      avisos.emplace_back(token, historico::carregar_historico(m.m.pasta).size());
    };
    capturar([&] { concluir_ditado(m.m.app, gravacao(), false, 0); });
    using Avisos = std::vector<std::pair<std::string, std::size_t>>;
    const Avisos esperados = expirada ? Avisos{{"tok", 1}} : Avisos{};
    EXPECT_EQ(avisos, esperados);
  }
}

TEST_F(Conclusao, CotaPublicada) {
  w.responder = [](auto&) { return Resposta(std::unexpected(e_t::CotaEstourada{cota_cheia()})); };
  concluir();
  ASSERT_EQ(w.cotas.size(), 1u);
  EXPECT_EQ(w.cotas[0]->usadas, 10);
}

TEST_F(Conclusao, SemConexaoDepoisSucessoMesmaChaveEMarcaSoNaSegunda) {
  int vez = 0;
  w.responder = [&](auto&) { return ++vez == 1 ? Resposta(std::unexpected(e_t::Mensagem{"sem conexão: o servidor não respondeu em 45s"})) : texto("oi"); };
  concluir();
  const auto p = w.copia_dos_pedidos();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].chave_idem, p[1].chave_idem);
  EXPECT_FALSE(p[0].repeticao);
  EXPECT_TRUE(p[1].repeticao);
  EXPECT_EQ(w.injetor->colagens(), 1);
}

TEST_F(Conclusao, FalhaGuardadaListaNoHistoricoComOId) {
  w.responder = [](auto&) { return Resposta(std::unexpected(e_t::Mensagem{"falhou"})); };
  concluir();
  const auto h = historico();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].texto, "");
  EXPECT_EQ(h[0].falha, "falhou");
  ASSERT_TRUE(h[0].pendente);
  auto lido = historico::ler_pendente(w.m.pasta, *h[0].pendente);
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->second, "RIFF-ditado");
  EXPECT_EQ(lido->first.segundos, 2.0f);

  // Sent again: the entry gets its text, the files go, the dictation counts.
  w.responder = [](auto&) { return texto("recuperado"); };
  std::expected<std::string, std::string> r;
  capturar([&] { r = recupera_pendente(w.m.app, w.e, *h[0].pendente); });
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "recuperado");
  EXPECT_EQ(historico()[0], (historico::Item{"recuperado", h[0].ms, h[0].em, std::nullopt, std::nullopt}));
  EXPECT_FALSE(historico::ler_pendente(w.m.pasta, *h[0].pendente));
  EXPECT_EQ(w.e.estatisticas.copia().ditados, 1u);
  // Its files are gone now.
  std::string log = capturar([&] { r = recupera_pendente(w.m.app, w.e, *h[0].pendente); });
  EXPECT_EQ(r.error(), kPendenteNaoAchado);
  EXPECT_NE(log.find("[pendente] " + *h[0].pendente + " nao abriu: "), std::string::npos);
}

TEST_F(Conclusao, RecuperacaoRecusaIdsERepeticaoEmAndamento) {
  for (const std::string& id : {std::string(), std::string(65, 'a'), std::string("../config"), std::string("a.b"),
                                std::string("a\nb")}) {
    std::expected<std::string, std::string> r;
    const std::string log = capturar([&] { r = recupera_pendente(w.m.app, w.e, id); });
    EXPECT_EQ(r.error(), kPendenteNaoAchado);
    EXPECT_EQ(log.find('\n'), log.size() - 1) << "one escaped line: " << log;
  }
  ASSERT_TRUE(historico::gravar_pendente(w.m.pasta, {"1a-5", 1, 1, "", "", false, "", ""}, "RIFF"));
  w.s->recuperando.insert("1a-5");  // another recovery of it runs
  std::expected<std::string, std::string> r;
  capturar([&] { r = recupera_pendente(w.m.app, w.e, "1a-5"); });
  EXPECT_EQ(r.error(), kPendenteNaoAchado);
  EXPECT_TRUE(w.copia_dos_pedidos().empty());
  w.s->recuperando.clear();
  w.token.reset();
  capturar([&] { r = recupera_pendente(w.m.app, w.e, "1a-5"); });
  EXPECT_EQ(r.error(), kEntreParaRecuperar);
  w.renovacao_adiada = "sem conexão (recusada)";  // signed in, the server out of reach: no sign-in asked for
  capturar([&] { r = recupera_pendente(w.m.app, w.e, "1a-5"); });
  EXPECT_EQ(r.error(), "sem conexão (recusada)");
  w.token = "tok";
  w.responder = [](auto&) { return texto(" "); };
  capturar([&] { r = recupera_pendente(w.m.app, w.e, "1a-5"); });
  EXPECT_EQ(r.error(), kRecuperadoVazio);
  EXPECT_TRUE(historico::ler_pendente(w.m.pasta, "1a-5"));  // stays
}

TEST_F(Conclusao, ColagemQueFalhaNaoDeixaTeclaPresa) {
  w.injetor->falhar_no_evento(1, "tecla recusada");
  concluir();
  EXPECT_EQ(w.estados().back(), estado_json("erro", "olá mundo", "colagem: tecla recusada"));
  EXPECT_TRUE(w.injetor->presas().empty());
  EXPECT_EQ(historico().size(), 1u);
  EXPECT_EQ(w.e.estatisticas.copia().ditados, 1u);
  EXPECT_TRUE(w.eventos("vozelo:ditado").empty());
}

// The paste keystroke never goes out with a modifier of the hotkeys down: it waits for the user to let go
// (Win+Alt, lifted in any order and gap), at most a second unless the combination is held as the hotkey,
// then lets go of what is still held and pastes; a key that cannot be let go fails the paste.
TEST(Colagem, NaConclusaoEsperaAsTeclasDoAtalhoSoltarem) {
  constexpr long long kSempre = 1'000'000;
  struct Caso {
    const char* nome;
    long long win_ate, alt_ate;  // ms after the start the key is let go; 0: not held
    long long atalho_ate = 0;    // the combination held as the hotkey until then
    bool recusar = false;
    long long colou_entre[2];  // the paste went out in this span (ms after the start); -1: no paste
    std::vector<std::string> soltas{};
  };
  const Caso casos[] = {
      {"nada_apertado", 0, 0, 0, false, {40, 40}},
      {"alt_antes_win_150", 150, 0, 0, false, {170, 180}},
      {"alt_antes_win_400", 400, 0, 0, false, {420, 430}},
      {"win_antes_alt_150", 0, 150, 0, false, {170, 180}},
      {"juntas_no_toque_de_parar", 400, 400, 400, false, {420, 430}},
      {"win_segurado_demais", kSempre, 0, 0, false, {1040, 1050}, {"91-"}},
      {"atalho_do_proximo_ditado", 3000, 3000, 3000, false, {3020, 3030}},
      {"soltura_ignorada", kSempre, kSempre, 0, true, {-1, -1}, {"164-", "91-"}},
  };
  for (const Caso& c : casos) {
    MundoDoDitado w;
    RelogioManual& relogio = w.m.relogio;
    const long long t0 = relogio.mono_ms();
    const auto ate = [&relogio, t0](long long ms) {
      return [&relogio, t0, ms] { return relogio.mono_ms() < t0 + ms; };
    };
    if (c.win_ate) w.injetor->segurar(91, ate(c.win_ate));
    if (c.alt_ate) w.injetor->segurar(164, ate(c.alt_ate));
    if (c.recusar) w.injetor->recusar_soltura();
    w.s->teclas_do_atalho = [&, fim = t0 + c.atalho_ate] {
      return TeclasDoAtalho{{164, 165, 18, 91, 92}, relogio.mono_ms() < fim};
    };
    long long colou = -1;
    w.injetor->ao_colar_faca([&] { colou = relogio.mono_ms() - t0; });
    const std::string log = capturar([&] { concluir_ditado(w.m.app, gravacao(), false, 0); });

    if (c.colou_entre[0] < 0) {
      EXPECT_EQ(w.injetor->colagens(), 0) << c.nome;
      EXPECT_EQ(w.estados().back(), estado_json("erro", "olá mundo", fmt::format("colagem: {}", kAtalhoAindaApertado)))
          << c.nome;
      EXPECT_NE(log.find("colou=false"), std::string::npos) << c.nome << log;
      EXPECT_TRUE(w.eventos("vozelo:ditado").empty()) << c.nome;
      EXPECT_EQ(historico::carregar_historico(w.m.pasta).size(), 1u) << c.nome;
    } else {
      EXPECT_GE(colou, c.colou_entre[0]) << c.nome;
      EXPECT_LE(colou, c.colou_entre[1]) << c.nome;
      EXPECT_EQ(w.injetor->abaixo_na_colagem(), std::vector<std::vector<std::uint32_t>>{{}}) << c.nome;
      EXPECT_NE(log.find("colou=true"), std::string::npos) << c.nome << log;
      EXPECT_EQ(w.eventos("vozelo:ditado").size(), 1u) << c.nome;
    }
    std::vector<std::string> soltas;
    for (const auto& ev : w.injetor->eventos())
      if (ev != "ctrl+" && ev != "ctrl-" && ev != "v+" && ev != "v-") soltas.push_back(ev);
    EXPECT_EQ(soltas, c.soltas) << c.nome;  // let go, never pressed again
    EXPECT_TRUE(w.injetor->presas().empty()) << c.nome;
  }
}

// The panel's paste test runs on the main thread: it does not wait, it lets go at once.
TEST(Colagem, DaLinhaPrincipalSoltaSemEsperar) {
  MundoDoDitado w;
  w.injetor->segurar(91);
  w.s->teclas_do_atalho = [] { return TeclasDoAtalho{{91, 92}, false}; };
  const long long t0 = w.m.relogio.mono_ms();
  std::expected<Colagem, std::string> r;
  const std::string log =
      capturar([&] { r = colar_texto(*w.s, w.m.tarefas, w.m.relogio, "x", plataforma::Chamador::linha_principal); });
  ASSERT_TRUE(r);
  EXPECT_EQ(w.m.relogio.mono_ms() - t0, kEsperaAntesDeColar.count());
  EXPECT_NE(log.find("[colagem] soltei 1 tecla(s) do atalho que seguiam apertadas"), std::string::npos) << log;
  EXPECT_EQ(w.injetor->eventos(), (std::vector<std::string>{"91-", "ctrl+", "v+", "v-", "ctrl-"}));
}

TEST_F(Conclusao, ApresentacaoSeguraAColagem) {
  w.e.config.com([](lib::Config& c) { c.onboarding_visto = false; });
  std::string log;
  testing::internal::CaptureStderr();
  concluir_ditado(w.m.app, gravacao(), false, 0);
  log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(w.injetor->colagens(), 0);
  EXPECT_NE(log.find("[ditado] fim: 2 palavras, fora=false, colou=true"), std::string::npos) << log;
  EXPECT_EQ(w.eventos("vozelo:ditado").size(), 1u);
  EXPECT_EQ(w.estados().back(), estado_json("ocioso", "olá mundo", {}, 0));
}

TEST_F(Conclusao, ModoComExcecaoManualEInstrucao) {
  w.e.config.com([](lib::Config& c) {
    c.modo_automatico = true;
    c.modo = "prompt";
  });
  w.e.estilos.trocar({{"prompt", "Prompt", "p", true, "", {}}, {"email", "E-mail", "seja formal", true, "", {}},
                      {"cru", "Cru", "", true, "", {}}});
  w.e.ultimo_app.trocar({"code.exe", "x"});
  w.e.excecao_manual.trocar(std::pair<std::string, std::string>{"code.exe", "email"});
  concluir();
  ASSERT_EQ(w.copia_dos_pedidos().size(), 1u);
  EXPECT_NE(w.copia_dos_pedidos()[0].meta.instrucao.find("seja formal"), std::string::npos);
  EXPECT_TRUE(w.copia_dos_pedidos()[0].meta.limpar);
  // Another place drops the exception; "cru" never cleans.
  w.e.ultimo_app.trocar({"outro.exe", "y"});
  w.e.config.com([](lib::Config& c) { c.modo = "cru"; });
  concluir();
  EXPECT_FALSE(w.e.excecao_manual.copia().has_value());
  EXPECT_FALSE(w.copia_dos_pedidos()[1].meta.limpar);
}

TEST_F(Conclusao, LugaresVistosUmaVezPorParDeNomeETitulo) {
  w.e.sinais.fora_do_app = true;
  for (const auto& l : {automatico::Lugar{"code.exe", "a"}, automatico::Lugar{"code.exe", "a"}, automatico::Lugar{"code.exe", "b"},
                        automatico::Lugar{"", "sem nome"}}) {
    w.e.ultimo_app.trocar(l);
    concluir();
  }
  // A dictation into the program's own window (its notes, say) names no program to choose a mode for.
  w.e.sinais.fora_do_app = false;
  w.e.ultimo_app.trocar({"vozelo.exe", "Vozelo"});
  concluir();
  EXPECT_EQ(w.e.lugares_visitados.copia(), (std::vector<automatico::Lugar>{{"code.exe", "a"}, {"code.exe", "b"}}));
}

TEST_F(Conclusao, MaosLivresTrazAJanelaDeVolta) {
  struct Caso {
    bool travado;
    bool fechada;
    bool ativada;
  };
  for (const Caso c : {Caso{true, false, true}, Caso{true, true, false}, Caso{false, false, false}}) {
    MundoDoDitado m;
    m.foco->abrir(2, {"alvo", "a.exe", "A", 1, 0, false, false});
    m.foco->abrir(3, {"outra", "b.exe", "B", 1, 0, false, false});
    m.foco->trazer(3);
    if (c.fechada) m.foco->fechar(2);
    capturar([&] { concluir_ditado(m.m.app, gravacao(), c.travado, 2); });
    EXPECT_EQ(m.foco->ativacoes().size(), c.ativada ? 1u : 0u);
    EXPECT_EQ(m.injetor->alvos(), std::vector<plataforma::IdDeJanela>{c.ativada ? 2u : 3u});
  }
}

TEST_F(Conclusao, GravandoAnunciadoDeNovoQuandoOutraGravacaoCorre) {
  w.e.sinais.em_ditado = true;
  w.e.sinais.travado = true;
  concluir();
  const auto estados = w.estados();
  ASSERT_GE(estados.size(), 2u);
  EXPECT_EQ(estados.back(), estado_json("gravando", {}, {}, {}, true));
}

TEST_F(Conclusao, ExcecaoAindaTerminaComUmEstado) {
  w.responder = [](auto&) -> Resposta { throw std::runtime_error("quebrou"); };
  concluir();
  EXPECT_EQ(terminais(w.estados()), 1u);
  EXPECT_EQ(w.estados().back(), estado_json("erro", {}, "o ditado falhou: quebrou"));
}

TEST(Midia, PausaERetomada) {
  struct Caso {
    std::string nome;
    bool pausar_musica;
    MidiaFalsa::Estado antes;
    bool pausa_depois_da_soltura;  // the pause completes after the key was released
    MidiaFalsa::Estado depois;
    int chamadas;
  };
  using E = MidiaFalsa::Estado;
  const std::vector<Caso> casos{
      {"desligado", false, E::tocando, false, E::tocando, 0},
      {"nada tocando", true, E::parado, false, E::parado, 1},
      {"tocando", true, E::tocando, false, E::tocando, 2},
      {"pausado pelo usuário", true, E::pausado, false, E::pausado, 1},
      {"pausa que chega depois da soltura", true, E::tocando, true, E::tocando, 2},
  };
  for (const auto& c : casos) {
    lib::Config k = teste::config_do_ditado();
    k.pausar_musica = c.pausar_musica;
    MundoDoDitado w(k);
    w.midia->por(c.antes);
    capturar([&] { iniciar_ditado(w.m.app); });
    if (!c.pausa_depois_da_soltura) w.rodar_bloqueantes();
    if (c.nome == "tocando") {
      EXPECT_EQ(w.midia->estado(), E::pausado);
    }
    capturar([&] { soltar_ditado(w.m.app); });
    w.rodar_bloqueantes();
    w.rodar_bloqueantes();
    EXPECT_EQ(w.midia->estado(), c.depois) << c.nome;
    EXPECT_EQ(w.midia->pausas() + w.midia->retomadas(), c.chamadas) << c.nome;
    EXPECT_FALSE(w.e.sinais.musica_pausada.load()) << c.nome;
  }
}

TEST(Midia, RetomaMesmoQuandoAParadaFalha) {
  lib::Config k = teste::config_do_ditado();
  k.pausar_musica = true;
  MundoDoDitado w(k);
  w.midia->por(MidiaFalsa::Estado::tocando);
  capturar([&] { iniciar_ditado(w.m.app); });
  w.rodar_bloqueantes();
  w.captador->falhar("caiu");
  // The audio thread still answers; a dropped recording (too short) resumes the media as well.
  capturar([&] { soltar_ditado(w.m.app); });
  w.rodar_bloqueantes();
  EXPECT_EQ(w.midia->estado(), MidiaFalsa::Estado::tocando);
}

TEST(Comandos, EstadoAtualEColagemDeTeste) {
  MundoDoDitado w;
  EXPECT_EQ(estado_atual(w.e), EstadoDoDitado{});
  w.e.sinais.em_ditado = true;
  w.e.sinais.travado = true;
  EXPECT_EQ(estado_atual(w.e), (EstadoDoDitado{Estado::gravando, {}, {}, {}, true}));
  w.e.sinais.em_ditado = false;
  EXPECT_EQ(estado_atual(w.e), EstadoDoDitado{});

  // Blank: nothing touched. Main thread: the clipboard inline.
  w.area->por("meu");
  EXPECT_TRUE(testar_colagem(w.m.app, w.e, " \n\t"));
  EXPECT_TRUE(w.area->escritas().empty());
  EXPECT_EQ(testar_colagem(w.m.app, w.e, " oi "), true);
  EXPECT_EQ(w.area->escritas(), std::vector<std::string>{" oi "});
  for (auto c : w.area->chamadores()) EXPECT_EQ(c, plataforma::Chamador::linha_principal);
  // A paste already holding the lock: the main thread does not wait for it.
  {
    std::lock_guard t(w.s->colagem.trava);
    EXPECT_EQ(testar_colagem(w.m.app, w.e, "x").error(), kColagemOcupada);
  }
}

TEST(Colagem, SemTextoNaAreaOTextoDitadoFicaEFalhaDeEscritaNaoTecla) {
  MundoDoDitado w;
  w.area->por(std::nullopt);
  ASSERT_TRUE(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "ditado", plataforma::Chamador::outra_linha));
  EXPECT_EQ(w.m.tarefas.atrasadas(), 0u);
  EXPECT_EQ(w.area->texto(), "ditado");
  w.area->falhar_escritas(1);
  EXPECT_EQ(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "x", plataforma::Chamador::outra_linha).error(),
            "nao consegui escrever no clipboard: recusada");
  EXPECT_EQ(w.injetor->colagens(), 1);
  w.injetor->falhar_ao_preparar("sem display");
  EXPECT_EQ(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "x", plataforma::Chamador::outra_linha).error(),
            "nao consegui simular teclado: sem display");
  w.injetor->falhar_ao_preparar("sem display");
  EXPECT_EQ(tocar_esc(*w.s).error(), "teclado: sem display");
  w.injetor->falhar_no_evento(0, "recusado");
  EXPECT_EQ(tocar_esc(*w.s).error(), "esc: recusado");
}

TEST(Colagem, DuasColagensDevolvemOTextoDoUsuario) {
  MundoDoDitado w;
  w.area->por("do usuário");
  ASSERT_TRUE(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "um", plataforma::Chamador::outra_linha));
  w.m.tarefas.avancar(std::chrono::milliseconds(100));
  ASSERT_TRUE(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "dois", plataforma::Chamador::outra_linha));
  w.m.tarefas.avancar(std::chrono::milliseconds(200));  // the first restore is due and stands aside
  EXPECT_EQ(w.area->texto(), "dois");
  w.m.tarefas.avancar(std::chrono::milliseconds(100));
  EXPECT_EQ(w.area->texto(), "do usuário");
  EXPECT_EQ(w.area->escritas(), (std::vector<std::string>{"um", "dois", "do usuário"}));
}

// A target that asks for the text late gets it: the user's text waits until the dictated one was handed
// out, and comes back at the latest `kLimiteDoRestauro` after the paste when nobody asks.
TEST(Colagem, TextoDoUsuarioEsperaOAlvoPedirOTextoDitado) {
  MundoDoDitado w;
  w.area->por("do usuário");
  w.area->segurar_servico();
  ASSERT_TRUE(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "um", plataforma::Chamador::outra_linha));
  w.m.tarefas.avancar(std::chrono::milliseconds(900));
  EXPECT_EQ(w.area->texto(), "um");
  w.area->servir();
  w.m.tarefas.avancar(std::chrono::milliseconds(50));
  EXPECT_EQ(w.area->texto(), "do usuário");

  ASSERT_TRUE(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "dois", plataforma::Chamador::outra_linha));
  w.m.tarefas.avancar(kLimiteDoRestauro - std::chrono::milliseconds(50));
  EXPECT_EQ(w.area->texto(), "dois");
  w.m.tarefas.avancar(std::chrono::milliseconds(50));
  EXPECT_EQ(w.area->texto(), "do usuário");
  EXPECT_EQ(w.m.tarefas.atrasadas(), 0u);
  EXPECT_EQ(w.area->escritas(), (std::vector<std::string>{"um", "do usuário", "dois", "do usuário"}));
}

// What the user had copied comes back whole (a picture, its markup, a file list), not as its text; the dictated
// text alone carries the mark that keeps clipboard managers from storing it.
TEST(Colagem, ConteudoDoUsuarioVoltaEmTodasAsFormasSemAMarca) {
  MundoDoDitado w;
  const plataforma::ConteudoDaArea copiado{{{"image/png", "image/png", std::string("\x89PNG\0", 5)},
                                            {"text/html", "text/html", "<b>negrito</b>"},
                                            {"UTF8_STRING", "UTF8_STRING", "negrito"},
                                            {"text/uri-list", "text/uri-list", "file:///tmp/a.txt\r\n"}}};
  w.area->por_conteudo(copiado);
  ASSERT_TRUE(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "ditado", plataforma::Chamador::outra_linha));
  EXPECT_EQ(w.area->texto(), "ditado");
  w.m.tarefas.avancar(kEsperaDoRestauro);
  EXPECT_EQ(w.area->conteudo(), copiado);
  EXPECT_EQ(w.area->marcadas(), (std::vector<bool>{true, false}));
}

// A clipboard manager reads the dictated text the moment it appears; that is not the target asking, so the
// user's content waits for the target's own request.
TEST(Colagem, LeituraDeOutroProgramaNaoDevolveAntesDoAlvoPedir) {
  MundoDoDitado w;
  w.foco->abrir(7, {"Documento", "editor", "Editor", 70, 0, false, false});
  w.foco->trazer(7);
  w.area->por("do usuário");
  w.area->segurar_servico();
  ASSERT_TRUE(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "ditado", plataforma::Chamador::outra_linha));
  w.area->servir(plataforma::IdDeJanela{9});  // the manager's window
  w.m.tarefas.avancar(std::chrono::milliseconds(2500));
  EXPECT_EQ(w.area->texto(), "ditado");
  w.area->servir(plataforma::IdDeJanela{7});
  w.m.tarefas.avancar(kPassoDoRestauro);
  EXPECT_EQ(w.area->texto(), "do usuário");
}

// The user copied something new while the paste waited: that stays, the old content does not come over it.
TEST(Colagem, OQueOutroProgramaPoeDepoisDaColagemFica) {
  MundoDoDitado w;
  w.area->por("antigo");
  w.area->segurar_servico();
  ASSERT_TRUE(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "ditado", plataforma::Chamador::outra_linha));
  w.m.tarefas.avancar(std::chrono::milliseconds(300));
  w.area->tomar("copiado agora");
  w.m.tarefas.avancar(kLimiteDoRestauro);
  EXPECT_EQ(w.area->texto(), "copiado agora");
  EXPECT_EQ(w.area->escritas(), std::vector<std::string>{"ditado"});
  EXPECT_EQ(w.m.tarefas.atrasadas(), 0u);
}

TEST(Ditado, TesteDoMicrofoneSoltaAntesDaGravacao) {
  MundoDoDitado w;
  w.e.sinais.teste_microfone_ativo = true;
  capturar([&] { iniciar_ditado(w.m.app); });
  EXPECT_FALSE(w.e.sinais.teste_microfone_ativo.load());
  EXPECT_EQ(w.esperas_do_teste, std::vector<std::chrono::milliseconds>{kEsperaDoTeste});
}

// --- The paste each target takes, and no paste where nothing could take it --------------------------------

// The xterm family pastes PRIMARY (Shift+Insert): the dictated text is offered there too, and the user's
// own selected text comes back with the clipboard's; a Ctrl+V target leaves PRIMARY alone.
TEST(ColagemPorAlvo, NoXtermOTextoVaiTambemPraPrimariaEAsDuasVoltam) {
  MundoDoDitado w;
  w.foco->abrir(60, {"bash", "xterm.exe", "XTerm", 9, 0, false, false});
  w.foco->trazer(60);
  w.area->por("do usuário");
  w.area->por_primaria("selecionado pelo usuário");
  ASSERT_EQ(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "ditado", plataforma::Chamador::outra_linha), Colagem::colada);
  EXPECT_EQ(w.injetor->alvos(), std::vector<plataforma::IdDeJanela>{60});
  EXPECT_EQ(w.area->primaria(), "ditado");
  EXPECT_EQ(w.area->texto(), "ditado");
  w.m.tarefas.avancar(kEsperaDoRestauro);
  EXPECT_EQ(w.area->primaria(), "selecionado pelo usuário");
  EXPECT_EQ(w.area->texto(), "do usuário");

  w.foco->trazer(MundoDoDitado::kJanelaDoUsuario);
  ASSERT_TRUE(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "outro", plataforma::Chamador::outra_linha));
  w.m.tarefas.avancar(kEsperaDoRestauro);
  EXPECT_EQ(w.area->escritas_da_primaria(), (std::vector<std::string>{"ditado", "selecionado pelo usuário"}));
  EXPECT_EQ(w.area->marcadas_da_primaria(), (std::vector<bool>{true, false}));
}

// Into xterm the restore follows PRIMARY, the selection the keystroke pastes: the clipboard, which the
// terminal never asks for, comes back on time; and a text another program selects meanwhile stays.
TEST(ColagemPorAlvo, NoXtermORestauroSegueAPrimariaEOQueOutroSelecionaFica) {
  MundoDoDitado w;
  w.foco->abrir(60, {"bash", "xterm.exe", "XTerm", 9, 0, false, false});
  w.foco->trazer(60);
  w.area->por("do usuário");
  w.area->por_primaria("selecionado pelo usuário");
  w.area->segurar_servico();
  ASSERT_EQ(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "ditado", plataforma::Chamador::outra_linha), Colagem::colada);
  w.area->tomar_primaria("selecionado depois");
  w.m.tarefas.avancar(kEsperaDoRestauro);
  EXPECT_EQ(w.area->texto(), "do usuário");
  EXPECT_EQ(w.area->primaria(), "selecionado depois");
  EXPECT_EQ(w.area->escritas_da_primaria(), std::vector<std::string>{"ditado"});
  EXPECT_EQ(w.m.tarefas.atrasadas(), 0u);
}

// A Shift (or Alt) the user still holds that the keystroke does not use is waited for like the hotkey's,
// then let go: Ctrl+V never goes out as Ctrl+Shift+V. A keystroke that needs Shift keeps it.
TEST(ColagemPorAlvo, ModificadorAlheioSeguradoNaoEntraNoAtalho) {
  for (const bool xterm : {false, true}) {
    MundoDoDitado w;
    if (xterm) {
      w.foco->abrir(60, {"bash", "xterm.exe", "XTerm", 9, 0, false, false});
      w.foco->trazer(60);
    }
    w.injetor->segurar(hotkey::kShiftEsquerdo);
    w.injetor->segurar(hotkey::kAltDireito);
    const long long t0 = w.m.relogio.mono_ms();
    ASSERT_TRUE(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "x", plataforma::Chamador::outra_linha)) << xterm;
    EXPECT_GE(w.m.relogio.mono_ms() - t0, kLimiteDaSoltura.count()) << xterm;
    const std::vector<std::uint32_t> na_colagem = w.injetor->abaixo_na_colagem().at(0);
    EXPECT_EQ(na_colagem, xterm ? std::vector<std::uint32_t>{hotkey::kShiftEsquerdo} : std::vector<std::uint32_t>{}) << xterm;
    EXPECT_TRUE(w.injetor->presas().empty()) << xterm;
  }
  EXPECT_EQ(modificadores_alheios(plataforma::AtalhoDeColar::ctrl_shift_v),
            (std::vector<std::uint32_t>{hotkey::kAltEsquerdo, hotkey::kAltDireito, hotkey::kWinEsquerdo, hotkey::kWinDireito}));
}

// No window, a window gone, the bare desktop, or one of the program's own windows outside a text field: no
// keystroke; the text is on the clipboard for the user's own paste and the user's text comes back as after a
// paste.
TEST(ColagemPorAlvo, NadaEmFocoQuePossaReceberNaoTecla) {
  struct Caso {
    const char* nome;
    plataforma::IdDeJanela ativa;
    bool campo_nosso;
    Colagem esperada;
  };
  const Caso casos[] = {
      {"nenhuma", 0, false, Colagem::sem_destino},
      {"fechada", 77, false, Colagem::sem_destino},
      {"area_de_trabalho", 62, false, Colagem::sem_destino},
      {"nossa_sem_campo", 61, false, Colagem::sem_destino},
      {"nossa_com_campo", 61, true, Colagem::colada},
      {"a_do_usuario", MundoDoDitado::kJanelaDoUsuario, false, Colagem::colada},
  };
  for (const Caso& c : casos) {
    MundoDoDitado w;
    w.foco->abrir(61, {"Vozelo", "vozelo.exe", "Vozelo", 7, 0, true, false});
    w.foco->abrir(62, {"pcmanfm", "pcmanfm", "Pcmanfm", 8, 0, false, false, true});
    w.foco->trazer(c.ativa);
    w.s->campo_nosso_em_foco = [&c] { return c.campo_nosso; };
    w.area->por("do usuário");
    std::expected<Colagem, std::string> r;
    capturar([&] { r = colar_texto(*w.s, w.m.tarefas, w.m.relogio, "ditado", plataforma::Chamador::outra_linha); });
    ASSERT_TRUE(r) << c.nome;
    EXPECT_EQ(*r, c.esperada) << c.nome;
    EXPECT_EQ(w.injetor->colagens(), c.esperada == Colagem::colada ? 1 : 0) << c.nome;
    EXPECT_EQ(w.area->texto(), "ditado") << c.nome;
    w.m.tarefas.avancar(kLimiteDoRestauro);
    EXPECT_EQ(w.area->texto(), "do usuário") << c.nome;
  }
}

// A dictation into a terminal gets the terminal's keystroke, decided once from the window's class by the
// paste and handed to the injector as it is.
TEST(ColagemPorAlvo, DitadoNumTerminalMandaOAtalhoDoTerminal) {
  struct Caso {
    const char* classe;
    plataforma::AtalhoDeColar atalho;
    std::vector<std::string> teclas;
  };
  const Caso casos[] = {
      {"Alacritty", plataforma::AtalhoDeColar::ctrl_shift_v, {"ctrl+", "shift+", "v+", "v-", "shift-", "ctrl-"}},
      {"XTerm", plataforma::AtalhoDeColar::shift_insert, {"shift+", "insert+", "insert-", "shift-"}},
      {"Gedit", plataforma::AtalhoDeColar::ctrl_v, {"ctrl+", "v+", "v-", "ctrl-"}},
  };
  for (const Caso& c : casos) {
    MundoDoDitado w;
    w.foco->abrir(60, {"janela", "programa.exe", c.classe, 9, 0, false, false});
    w.foco->trazer(60);
    capturar([&] { concluir_ditado(w.m.app, gravacao(), false, 0); });
    EXPECT_EQ(w.injetor->atalhos(), std::vector<plataforma::AtalhoDeColar>{c.atalho}) << c.classe;
    EXPECT_EQ(w.injetor->eventos(), c.teclas) << c.classe;
    EXPECT_EQ(w.injetor->alvos(), std::vector<plataforma::IdDeJanela>{60}) << c.classe;
  }
}

// A target that took the keystroke but never asked for the text by the restore's bound got the user's
// content back, not the dictation: the log, the history entry and the windows say it was not pasted, and
// the text stays in the history.
TEST_F(Conclusao, AlvoQueNaoPedeOTextoATempoNaoContaComoColado) {
  w.area->por("do usuário");
  w.area->segurar_servico();
  w.e.sinais.fora_do_app = true;
  const std::string log = capturar([&] { concluir_ditado(w.m.app, gravacao(), false, 0); });
  EXPECT_EQ(w.injetor->colagens(), 1);
  conferir_nao_colado(log);
  w.m.tarefas.avancar(kLimiteDoRestauro);
  EXPECT_EQ(w.area->texto(), "do usuário");
}

// Our own page pastes from our own clipboard inside the process, where no request is seen: a dictation into
// one of its text fields is pasted all the same.
TEST_F(Conclusao, NoCampoDeUmaJanelaNossaContaComoColado) {
  w.foco->abrir(61, {"Vozelo", "vozelo.exe", "Vozelo", 7, 0, true, false});
  w.foco->trazer(61);
  w.s->campo_nosso_em_foco = [] { return true; };
  w.area->segurar_servico();
  const std::string log = capturar([&] { concluir_ditado(w.m.app, gravacao(), false, 0); });
  EXPECT_EQ(w.injetor->colagens(), 1);
  EXPECT_NE(log.find("colou=true"), std::string::npos) << log;
  ASSERT_EQ(historico().size(), 1u);
  EXPECT_EQ(historico()[0].colado, std::nullopt);
}

// A restore that cannot write the user's content back says so: the copy is not lost without a word.
TEST(Colagem, RestauroQueNaoEscreveDizNoDiario) {
  MundoDoDitado w;
  w.area->por("do usuário");
  ASSERT_TRUE(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "ditado", plataforma::Chamador::outra_linha));
  w.area->falhar_escritas(1);
  const std::string log = capturar([&] { w.m.tarefas.avancar(kEsperaDoRestauro); });
  EXPECT_NE(log.find("[colagem] não consegui devolver o que estava na área de transferência (recusada)"),
            std::string::npos)
      << log;
  EXPECT_EQ(w.area->texto(), "ditado");
}

// Quitting while a restore is pending gives the user's content back at once, on the main thread; the
// delayed restore then has nothing left to do.
TEST(Colagem, NaSaidaORestauroPendenteDevolveOConteudoDoUsuarioNaHora) {
  MundoDoDitado w;
  const plataforma::ConteudoDaArea copiado{{{"image/png", "image/png", std::string("\x89PNG\0", 5)},
                                            {"UTF8_STRING", "UTF8_STRING", "legenda"}}};
  w.area->por_conteudo(copiado);
  w.area->por_primaria("selecionado");
  w.foco->abrir(60, {"bash", "xterm.exe", "XTerm", 9, 0, false, false});
  w.foco->trazer(60);
  w.area->segurar_servico();
  ASSERT_EQ(colar_texto(*w.s, w.m.tarefas, w.m.relogio, "ditado", plataforma::Chamador::outra_linha), Colagem::colada);
  EXPECT_EQ(w.area->texto(), "ditado");
  devolver_na_saida(*w.s);
  EXPECT_EQ(w.area->conteudo(), copiado);
  EXPECT_EQ(w.area->primaria(), "selecionado");
  const auto escritas = w.area->escritas().size();
  w.m.tarefas.avancar(kLimiteDoRestauro);
  EXPECT_EQ(w.area->escritas().size(), escritas);
}

// The dictation is done all the same: in the history (marked not pasted), idle with its text; the windows are
// told it was not pasted, and the panel's paste test says why.
TEST_F(Conclusao, SemNadaEmFocoODitadoTerminaDizendoQueNaoColou) {
  w.foco->trazer(0);
  w.e.sinais.fora_do_app = true;
  const std::string log = capturar([&] { concluir_ditado(w.m.app, gravacao(), false, 0); });
  EXPECT_EQ(w.injetor->colagens(), 0);
  conferir_nao_colado(log);
  // Said as an outcome, not as a failure: nothing was sent.
  EXPECT_EQ(testar_colagem(w.m.app, w.e, "x"), false);
  EXPECT_EQ(w.injetor->colagens(), 0);
}

}  // namespace
}  // namespace vozelo::ditado
