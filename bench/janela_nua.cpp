// The anchor of the whole-process figures: a bare GTK 3 window with one WebKitGTK 4.1 view showing a small
// page, nothing else. It prints "montou em N ms desde o inicio do processo" once the page has run its first
// frame, then idles until killed, so bench/processo.py can set the program's start-up and memory beside it.
// With WebKit's default settings, or with `--sem-aceleracao` drawn as the program draws its pages (hardware
// acceleration off), so the program can be held against a window that differs from it only by its content.
// Built by that script: c++ -O2 janela_nua.cpp $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Milliseconds since the kernel started this process (its start time in /proc/self/stat, in clock ticks
// since boot, against the boot clock now).
double ms_desde_o_inicio() {
  std::ifstream f("/proc/self/stat");
  std::string linha;
  std::getline(f, linha);
  std::istringstream resto(linha.substr(linha.rfind(')') + 2));
  std::string campo;
  for (int i = 3; i <= 22 && resto >> campo; ++i) {
  }
  timespec agora{};
  clock_gettime(CLOCK_BOOTTIME, &agora);
  const double inicio_s = std::stod(campo) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return (static_cast<double>(agora.tv_sec) + agora.tv_nsec / 1e9 - inicio_s) * 1000.0;
}

constexpr const char* kPagina =
    "<!doctype html><html><body style='font:16px sans-serif'><h1>Janela nua</h1><p>Uma página.</p>"
    "<script>requestAnimationFrame(() => requestAnimationFrame(() =>"
    " window.webkit.messageHandlers.nua.postMessage('montou')));</script></body></html>";

void ao_montar(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  std::printf("montou em %.0f ms desde o inicio do processo\n", ms_desde_o_inicio());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 980, 700);
  WebKitUserContentManager* conteudo = webkit_user_content_manager_new();
  g_signal_connect(conteudo, "script-message-received::nua", G_CALLBACK(ao_montar), nullptr);
  webkit_user_content_manager_register_script_message_handler(conteudo, "nua");
  GtkWidget* vista = webkit_web_view_new_with_user_content_manager(conteudo);
  if (argc > 1 && std::strcmp(argv[1], "--sem-aceleracao") == 0)
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(vista)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(janela), vista);
  g_signal_connect(janela, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(vista), kPagina, "about:blank");
  gtk_widget_show_all(janela);
  gtk_main();
  return 0;
}
