// vozelo-janela-de-texto FILE TITLE [DELAY_MS]: the target window of the end-to-end test, a GTK window with
// one text field. It prints its X window id on standard output once it is on screen, and writes the field's
// whole text to FILE (a temporary file renamed over it) after every change, so the test reads what was
// pasted. With DELAY_MS, a paste asks for the clipboard only that long after the keystroke, as a busy
// program does, and the keystroke's arrival is marked by creating FILE.colar. Ends on SIGTERM.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace {

struct Alvo {
  std::string arquivo;
};
std::string g_marca_da_colagem;

void gravar(GtkTextBuffer* buffer, gpointer dados) {
  const auto* alvo = static_cast<const Alvo*>(dados);
  GtkTextIter inicio, fim;
  gtk_text_buffer_get_bounds(buffer, &inicio, &fim);
  gchar* texto = gtk_text_buffer_get_text(buffer, &inicio, &fim, FALSE);
  const std::string temporario = alvo->arquivo + ".tmp";
  if (std::FILE* f = std::fopen(temporario.c_str(), "wb")) {
    std::fputs(texto, f);
    std::fclose(f);
    std::rename(temporario.c_str(), alvo->arquivo.c_str());
  }
  g_free(texto);
}

gboolean ao_mostrar(GtkWidget* janela, GdkEvent*, gpointer) {
  std::printf("%lu\n", static_cast<unsigned long>(gdk_x11_window_get_xid(gtk_widget_get_window(janela))));
  std::fflush(stdout);
  return FALSE;
}

// The paste keystroke, answered late: the clipboard is asked for `atraso` ms afterwards.
void colar_tarde(GtkTextView* campo, gpointer atraso) {
  g_signal_stop_emission_by_name(campo, "paste-clipboard");
  if (std::FILE* f = std::fopen(g_marca_da_colagem.c_str(), "wb")) std::fclose(f);
  g_timeout_add(GPOINTER_TO_UINT(atraso), [](gpointer c) -> gboolean {
    gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), [](GtkClipboard*, const gchar* texto, gpointer v) {
      if (texto) gtk_text_buffer_insert_at_cursor(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v)), texto, -1);
    }, c);
    return G_SOURCE_REMOVE;
  }, campo);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  gtk_init(&argc, &argv);
  Alvo alvo{argv[1]};
  g_marca_da_colagem = alvo.arquivo + ".colar";
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(janela), argv[2]);
  gtk_window_set_default_size(GTK_WINDOW(janela), 400, 200);
  GtkWidget* campo = gtk_text_view_new();
  gtk_container_add(GTK_CONTAINER(janela), campo);
  g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), "changed", G_CALLBACK(gravar), &alvo);
  g_signal_connect(janela, "map-event", G_CALLBACK(ao_mostrar), nullptr);
  if (argc > 3) g_signal_connect(campo, "paste-clipboard", G_CALLBACK(colar_tarde), GUINT_TO_POINTER(std::stoul(argv[3])));
  g_signal_connect(janela, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(janela);
  gtk_widget_grab_focus(campo);
  gtk_main();
  return 0;
}
