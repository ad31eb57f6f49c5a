// The native save dialog under Xvfb: the test answers GTK's own dialog (there is no portal in the test
// session) from a main-loop callback, as a user would.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "plataforma/linux/dialogo_gtk.hpp"

namespace vozelo::plataforma {
namespace {

struct Resposta {
  int resposta;
  const char* nome;
  std::string titulo_visto;
};

gboolean responder(gpointer dados) {
  auto* r = static_cast<Resposta*>(dados);
  GList* todas = gtk_window_list_toplevels();
  bool respondeu = false;
  for (GList* l = todas; l && !respondeu; l = l->next) {
    if (!GTK_IS_FILE_CHOOSER_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
    auto* dialogo = GTK_DIALOG(l->data);
    r->titulo_visto = gtk_window_get_title(GTK_WINDOW(dialogo));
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
  Resposta aceitar{GTK_RESPONSE_ACCEPT, "cartao.png", {}};
  guint fonte = g_timeout_add(20, responder, &aceitar);
  DialogoGtk dialogo;
  const auto escolhido =
      dialogo.escolher_onde_salvar("Salvar imagem", "vozelo.png", {{"Imagem PNG", {"*.png"}}});
  g_source_remove(fonte);
  EXPECT_EQ(aceitar.titulo_visto, "Salvar imagem");
  ASSERT_TRUE(escolhido.has_value());
  EXPECT_EQ(escolhido->filename(), "cartao.png");

  Resposta cancelar{GTK_RESPONSE_CANCEL, nullptr, {}};
  fonte = g_timeout_add(20, responder, &cancelar);
  EXPECT_FALSE(dialogo.escolher_onde_salvar("Salvar imagem", "vozelo.png", {}).has_value());
  g_source_remove(fonte);
}

}  // namespace
}  // namespace vozelo::plataforma
