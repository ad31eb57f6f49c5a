// The GTK clipboard under Xvfb: text written from a worker is served when another program (xclip, a separate
// process) asks for it later; text and non-text offered by another program are read; main-thread calls run
// inline; a loop that drops or never runs the post answers instead of hanging.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/processo_filho.hpp"
#include "apoio/imagens.hpp"
#include "perfil/decodificador.hpp"
#include "plataforma/linux/area_de_transferencia_gtk.hpp"
#include "sistema/imagem_da_pagina.hpp"

namespace vozelo::plataforma::linux {
namespace {

using namespace std::chrono_literals;

// The main loop as the program's `postar` sees it: an idle source on the default context.
class LacoGlib final : public Aplicacao {
 public:
  int rodar(std::function<std::expected<void, std::string>()>) override { return 0; }
  void postar(std::function<void()> tarefa) override {
    if (descartar) return;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(tarefa)), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  }
  void sair(int) override {}
  void reiniciar() override {}
  std::expected<std::filesystem::path, std::string> pasta_de_dados() override { return std::filesystem::path(); }
  std::uint64_t id_do_processo() const override { return 0; }
  bool descartar = false;  // as a loop that has ended
};

// What another program reads from the clipboard, through xclip (as text, or as the given type).
std::string lido_por_outro_programa(const char* tipo = nullptr) {
  std::vector<std::string> argv{"xclip", "-o", "-selection", "clipboard"};
  if (tipo) argv.insert(argv.end(), {"-t", tipo});
  teste::ProcessoFilho xclip(argv, true);
  std::string s = xclip.ler_saida();
  xclip.esperar();
  return s;
}

class AreaDeTransferenciaGtkTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool gtk = gtk_init_check(nullptr, nullptr);
    if (!gtk) GTEST_SKIP() << "sem display";
  }
  // Runs `corpo` on a worker while this (the main) thread runs the loop, until the body returns.
  static void numa_linha_de_trabalho(const std::function<void()>& corpo) {
    GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
    std::jthread linha([&] {
      corpo();
      g_idle_add([](gpointer l) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return G_SOURCE_REMOVE;
      }, laco);
    });
    g_main_loop_run(laco);
    linha.join();
    g_main_loop_unref(laco);
  }
  LacoGlib laco_;
  // A deadline only a hung main loop reaches: a loaded machine under the sanitizers may take seconds.
  AreaDeTransferenciaGtk area_{laco_, std::chrono::seconds(60)};
};

TEST_F(AreaDeTransferenciaGtkTeste, TextoEscritoNumaLinhaDeTrabalhoEServidoQuandoOutroProgramaPede) {
  numa_linha_de_trabalho([&] {
    for (const std::string texto : {"Olá, mundo ✓", "  com espaços e\nquebra  "}) {
      ASSERT_TRUE(area_.escrever_texto(texto, Chamador::outra_linha).has_value());
      EXPECT_EQ(lido_por_outro_programa(), texto);
      EXPECT_EQ(area_.ler_texto(Chamador::outra_linha), texto);
    }
  });
}

// A page's picture, as `copiar_imagem` hands it over, comes back pixel for pixel to another program that asks
// for a PNG, from either side of the loop.
TEST_F(AreaDeTransferenciaGtkTeste, ImagemEscritaEServidaComoPngAOutroPrograma) {
  auto imagem = sistema::ler_imagem_rgba(teste::bmp(5, 3));
  ASSERT_TRUE(imagem.has_value()) << imagem.error();
  imagem->pixels[3] = 0x40;  // a translucent pixel keeps its alpha
  for (const Chamador chamador : {Chamador::linha_principal, Chamador::outra_linha}) {
    if (chamador == Chamador::linha_principal) {
      ASSERT_TRUE(area_.escrever_imagem(*imagem, chamador).has_value());
    }
    std::string png;
    numa_linha_de_trabalho([&] {
      if (chamador == Chamador::outra_linha) {
        ASSERT_TRUE(area_.escrever_imagem(*imagem, chamador).has_value());
      }
      png = lido_por_outro_programa("image/png");
    });
    auto lida = perfil::decodificar_imagem(png);
    ASSERT_TRUE(lida.has_value()) << "o outro programa não recebeu um PNG";
    ASSERT_EQ(lida->canais, 4);
    EXPECT_EQ(lida->largura, 5u);
    EXPECT_EQ(lida->altura, 3u);
    EXPECT_EQ(lida->pixels, imagem->pixels);
    // The image replaced the text: a text read now finds none.
    EXPECT_FALSE(area_.ler_texto(Chamador::linha_principal).has_value());
  }
  plataforma::ImagemRgba torta{2, 2, std::vector<std::uint8_t>(15)};
  EXPECT_FALSE(area_.escrever_imagem(torta, Chamador::linha_principal).has_value());
}

TEST_F(AreaDeTransferenciaGtkTeste, LeOTextoDeOutroProgramaENaoTextoEFalha) {
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "texto.txt", "de fora");
  pasta.escrever(pasta / "figura.png", "\x89PNG\r\n\x1a\n");
  numa_linha_de_trabalho([&] {
    {
      teste::ProcessoFilho dono({"xclip", "-quiet", "-selection", "clipboard", "-i", (pasta / "texto.txt").string()},
                                false, true);
      EXPECT_TRUE(teste::aguardar_ate([&] { return area_.ler_texto(Chamador::outra_linha) == "de fora"; }));
    }
    teste::ProcessoFilho dono({"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i",
                               (pasta / "figura.png").string()},
                              false, true);
    EXPECT_TRUE(teste::aguardar_ate([&] {
      const auto r = area_.ler_texto(Chamador::outra_linha);
      return !r && r.error() == "a área de transferência não tem texto";
    }));
  });
}

TEST_F(AreaDeTransferenciaGtkTeste, NaLinhaPrincipalRodaSemEsperarOutraLinha) {
  // No loop runs here: an inline call must not need one.
  ASSERT_TRUE(area_.escrever_texto("direto", Chamador::linha_principal).has_value());
  EXPECT_EQ(area_.ler_texto(Chamador::linha_principal), "direto");
  // A call marked as from a worker that is in fact made on the running loop runs inline too.
  numa_linha_de_trabalho([&] {
    std::promise<std::expected<std::string, std::string>> lido;
    laco_.postar([&] {
      (void)area_.escrever_texto("do laço", Chamador::outra_linha);
      lido.set_value(area_.ler_texto(Chamador::outra_linha));
    });
    EXPECT_EQ(lido.get_future().get(), "do laço");
  });
}

TEST_F(AreaDeTransferenciaGtkTeste, LacoQueDescartaOuNaoRodaResponde) {
  laco_.descartar = true;
  EXPECT_EQ(area_.ler_texto(Chamador::outra_linha).error(), "o laço principal já terminou");
  EXPECT_EQ(area_.escrever_texto("x", Chamador::outra_linha).error(), "o laço principal já terminou");
  laco_.descartar = false;
  AreaDeTransferenciaGtk impaciente(laco_, 20ms);
  std::expected<std::string, std::string> lido;
  std::jthread([&] { lido = impaciente.ler_texto(Chamador::outra_linha); }).join();
  EXPECT_EQ(lido.error(), "o laço principal não respondeu a tempo");
  // The read posted above runs harmlessly once a loop runs.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace
}  // namespace vozelo::plataforma::linux
