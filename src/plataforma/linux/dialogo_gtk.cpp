#include "plataforma/linux/dialogo_gtk.hpp"

#include <string>

#include <gtk/gtk.h>

#include "plataforma/linux/objeto_g.hpp"

namespace vozelo::plataforma {
namespace {

// The visible top-level window the dialog belongs to (the panel, when it is shown), so it opens over it.
GtkWindow* janela_de_cima() {
  GList* todas = gtk_window_list_toplevels();
  GtkWindow* achada = nullptr;
  for (GList* l = todas; l; l = l->next) {
    auto* w = GTK_WINDOW(l->data);
    if (gtk_widget_get_visible(GTK_WIDGET(w)) && gtk_window_is_active(w)) achada = w;
  }
  g_list_free(todas);
  return achada;
}

// What the program saves through the dialog is a picture: the user's Pictures folder (XDG), else their home
// folder, never the folder the program happened to start in.
std::string pasta_inicial() {
  const char* imagens = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
  if (imagens && g_file_test(imagens, G_FILE_TEST_IS_DIR)) return imagens;
  return g_get_home_dir();
}

}  // namespace

std::optional<std::filesystem::path> DialogoGtk::escolher_onde_salvar(std::string_view titulo,
                                                                      std::string_view nome_sugerido,
                                                                      const std::vector<FiltroDeArquivo>& filtros) {
  const std::string t(titulo), nome(nome_sugerido);
  const linux::ObjetoG<GtkFileChooserNative> dialogo(gtk_file_chooser_native_new(
      t.c_str(), janela_de_cima(), GTK_FILE_CHOOSER_ACTION_SAVE, "_Salvar", "_Cancelar"));
  if (!dialogo) return std::nullopt;
  auto* seletor = GTK_FILE_CHOOSER(dialogo.get());
  gtk_file_chooser_set_do_overwrite_confirmation(seletor, TRUE);
  gtk_file_chooser_set_current_folder(seletor, pasta_inicial().c_str());
  if (!nome.empty()) gtk_file_chooser_set_current_name(seletor, nome.c_str());
  for (const FiltroDeArquivo& f : filtros) {
    GtkFileFilter* filtro = gtk_file_filter_new();  // owned by the chooser once added
    gtk_file_filter_set_name(filtro, f.nome.c_str());
    for (const std::string& p : f.padroes) gtk_file_filter_add_pattern(filtro, p.c_str());
    gtk_file_chooser_add_filter(seletor, filtro);
  }
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialogo.get())) != GTK_RESPONSE_ACCEPT) return std::nullopt;
  gchar* caminho = gtk_file_chooser_get_filename(seletor);
  if (!caminho) return std::nullopt;
  std::filesystem::path escolhido(caminho);
  g_free(caminho);
  return escolhido;
}

}  // namespace vozelo::plataforma
