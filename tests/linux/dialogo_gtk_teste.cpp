// The native save dialog under Xvfb: the test answers GTK's own dialog (there is no portal in the test
// session) from a main-loop callback, as a user would.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apoio/pasta_temporaria.hpp"
#include "plataforma/linux/dialogo_gtk.hpp"

namespace vozelo::plataforma {
namespace {

struct Resposta {
  int resposta;
  const char* nome;
  std::string titulo_visto;
  std::string pasta_vista;  // the folder the dialog opened in
  int esperas = 0;
};

gboolean responder(gpointer dados) {
  auto* r = static_cast<Resposta*>(dados);
  GList* todas = gtk_window_list_toplevels();
  bool respondeu = false;
  for (GList* l = todas; l && !respondeu; l = l->next) {
    if (!GTK_IS_FILE_CHOOSER_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
    auto* dialogo = GTK_DIALOG(l->data);
    r->titulo_visto = gtk_window_get_title(GTK_WINDOW(dialogo));
    // The folder is known once the dialog has loaded it (answered within a second either way).
    if (gchar* pasta = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialogo))) {
      r->pasta_vista = pasta;
      g_free(pasta);
    } else if (++r->esperas < 50) {
      break;
    }
    if (r->nome) {
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialogo), g_get_tmp_dir());
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialogo), r->nome);
    }
    gtk_dialog_response(dialogo, r->resposta);
    respondeu = true;
  }
  g_list_free(todas);
  // Keep answering until the dialog is gone (the test removes this source): GTK may refuse an answer while
  // it is still loading the folder.
  (void)respondeu;
  return G_SOURCE_CONTINUE;
}

class DialogoGtkTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool gtk = gtk_init_check(nullptr, nullptr);
    if (!gtk) GTEST_SKIP() << "sem display";
    g_setenv("GTK_USE_PORTAL", "0", TRUE);
  }
};

TEST_F(DialogoGtkTeste, DevolveOCaminhoEscolhidoOuNadaAoCancelar) {
  Resposta aceitar{GTK_RESPONSE_ACCEPT, "cartao.png", {}, {}, 0};
  guint fonte = g_timeout_add(20, responder, &aceitar);
  DialogoGtk dialogo;
  const auto escolhido =
      dialogo.escolher_onde_salvar("Salvar imagem", "vozelo.png", {{"Imagem PNG", {"*.png"}}});
  g_source_remove(fonte);
  EXPECT_EQ(aceitar.titulo_visto, "Salvar imagem");
  ASSERT_TRUE(escolhido.has_value());
  EXPECT_EQ(escolhido->filename(), "cartao.png");

  Resposta cancelar{GTK_RESPONSE_CANCEL, nullptr, {}, {}, 0};
  fonte = g_timeout_add(20, responder, &cancelar);
  EXPECT_FALSE(dialogo.escolher_onde_salvar("Salvar imagem", "vozelo.png", {}).has_value());
  g_source_remove(fonte);
}

// The card is a picture: the dialog opens in the user's Pictures folder, not where the program was started.
TEST_F(DialogoGtkTeste, AbreNaPastaDeImagensDoUsuario) {
  vozelo::teste::PastaTemporaria casa;
  const auto imagens = casa / "Minhas Imagens";
  std::filesystem::create_directories(imagens);
  casa.escrever(casa / "user-dirs.dirs", "XDG_PICTURES_DIR=\"" + imagens.string() + "\"\n");
  const char* antes = g_getenv("XDG_CONFIG_HOME");
  const std::string config_antes = antes ? antes : "";
  g_setenv("XDG_CONFIG_HOME", casa.caminho().c_str(), TRUE);
  g_reload_user_special_dirs_cache();

  Resposta cancelar{GTK_RESPONSE_CANCEL, nullptr, {}, {}, 0};
  const guint fonte = g_timeout_add(20, responder, &cancelar);
  EXPECT_FALSE(DialogoGtk().escolher_onde_salvar("Salvar imagem", "vozelo.png", {}).has_value());
  g_source_remove(fonte);
  EXPECT_EQ(cancelar.pasta_vista, imagens.string());

  if (antes) g_setenv("XDG_CONFIG_HOME", config_antes.c_str(), TRUE);
  else g_unsetenv("XDG_CONFIG_HOME");
  g_reload_user_special_dirs_cache();
}

}  // namespace
}  // namespace vozelo::plataforma
