// The share card's road under Xvfb: the page opens the real save dialog through the shell's facility, the
// user picks a file, and `salvar_imagem_em` writes the PNG there, while any path the dialog did not give,
// or a picture that is not a PNG, is refused. The test answers GTK's own dialog as a user would.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>

#include "apoio/despachante_do_app.hpp"
#include "apoio/imagens.hpp"
#include "apoio/mundo_do_app.hpp"
#include "app/facilidades.hpp"
#include "base/json.hpp"
#include "perfil/base64.hpp"
#include "plataforma/linux/dialogo_gtk.hpp"
#include "sistema/comandos.hpp"

namespace vozelo::app {
namespace {

namespace json = base::json;
namespace fs = std::filesystem;

struct Escolha {
  std::string pasta;
  const char* nome;
};

gboolean escolher_no_dialogo(gpointer dados) {
  auto* e = static_cast<Escolha*>(dados);
  GList* todas = gtk_window_list_toplevels();
  for (GList* l = todas; l; l = l->next) {
    if (!GTK_IS_FILE_CHOOSER_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(l->data), e->pasta.c_str());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(l->data), e->nome);
    gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_ACCEPT);
    break;
  }
  g_list_free(todas);
  return G_SOURCE_CONTINUE;  // until the dialog is gone: GTK may ignore an answer while it loads the folder
}

class SalvarPeloDialogoTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool gtk = gtk_init_check(nullptr, nullptr);
    if (!gtk) GTEST_SKIP() << "sem display";
    g_setenv("GTK_USE_PORTAL", "0", TRUE);
    m_.com_estado();
    m_.app.plataforma.dialogo = std::make_shared<plataforma::DialogoGtk>();
    sistema::registrar_comandos(d_);
    registrar_comandos_do_shell(d_);
    ligar_ponte(m_.janelas, d_, {"main"});
  }

  lib::Resposta salvar_em(const std::string& caminho, const std::string& bytes) {
    std::optional<lib::Resposta> r;
    d_.despachar({"salvar_imagem_em",
                  json::Valor(json::Objeto{{"caminho", caminho}, {"base64", perfil::codificar_base64(bytes)}}), false,
                  [&](lib::Resposta x) { r = std::move(x); }});
    return r.value_or(std::unexpected(std::string("sem resposta")));
  }

  teste::MundoDoApp m_;
  plataforma::teste::AgendadorManual agendador_;
  teste::DespachanteDoApp d_{agendador_, [this] { return m_.app.ler_estado(); }, &m_.app};
};

TEST_F(SalvarPeloDialogoTeste, SoOCaminhoQueODialogoDeuRecebeOPng) {
  const fs::path pasta = m_.raiz / "imagens";
  fs::create_directories(pasta);
  Escolha escolha{pasta.string(), "meu cartao.png"};

  std::optional<std::pair<bool, std::string>> resposta;
  plataforma::Janelas::Responder responder = [&](bool ok, std::string t) { resposta.emplace(ok, std::move(t)); };
  m_.janelas.chamar("plugin:dialogo|salvar",
                    R"({"titulo":"Salvar cartão","nome":"vozelo.png","filtros":[{"nome":"Imagem PNG","extensoes":["png"]}]})",
                    "main", responder);
  EXPECT_FALSE(resposta.has_value());  // the dialog runs from the loop, after the bridge's callback
  const guint fonte = g_timeout_add(20, escolher_no_dialogo, &escolha);
  m_.aplicacao.rodar_postadas();
  g_source_remove(fonte);
  ASSERT_TRUE(resposta.has_value());
  ASSERT_TRUE(resposta->first) << resposta->second;
  auto lido = json::ler(resposta->second);
  ASSERT_TRUE(lido && lido->texto());
  const std::string escolhido = *lido->texto();
  EXPECT_EQ(fs::path(escolhido), pasta / "meu cartao.png");

  const std::string png = teste::png(6, 4);
  EXPECT_EQ(salvar_em((pasta / "outro.png").string(), png),
            std::unexpected(std::string("não deu pra salvar: esse caminho não veio da janela de salvar")));
  EXPECT_EQ(salvar_em(escolhido, teste::bmp(2, 2)), std::unexpected(std::string("imagem inválida: não é um PNG")));
  EXPECT_FALSE(fs::exists(escolhido));
  EXPECT_EQ(salvar_em(escolhido, png), "null");
  EXPECT_EQ(m_.raiz.ler(escolhido), png);
  EXPECT_FALSE(fs::exists(pasta / "outro.png"));

  // A page of a window without the facilities' permission cannot open the dialog.
  resposta.reset();
  plataforma::Janelas::Responder outro = [&](bool ok, std::string t) { resposta.emplace(ok, std::move(t)); };
  m_.janelas.chamar("plugin:dialogo|salvar", "{}", "estranha", outro);
  ASSERT_TRUE(resposta.has_value());
  EXPECT_FALSE(resposta->first);
  EXPECT_EQ(m_.aplicacao.postadas(), 0u);
}

}  // namespace
}  // namespace vozelo::app
