// The real program under the test session's X server: it starts, logs its start line, the built-in panel
// page mounts, and a second launch hands over to the first and ends with status 0, on the same session bus
// or on another one with the same data folder.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "apoio/arquivos.hpp"
#include "apoio/pasta_temporaria.hpp"

#include <X11/Xlib.h>  // last: its macros would reach the headers after it

extern char** environ;

namespace vozelo {
namespace {

using namespace std::chrono_literals;

using vozelo::teste::ler;

std::size_t contar(const std::string& texto, const std::string& trecho) {
  std::size_t n = 0;
  for (auto i = texto.find(trecho); i != std::string::npos; i = texto.find(trecho, i + 1)) ++n;
  return n;
}

// Waits for a process start-up to reach a state; the limit only keeps a broken build from hanging the run.
bool aguardar(const std::function<bool()>& condicao) {
  const auto limite = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < limite) {
    if (condicao()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condicao();
}

class Programa {
 public:
  // Starts the program with its data under `dados` (the rest of the environment is the session's).
  // `ambiente`: variables ("NAME=VALUE") that replace the session's; `argv`: another program to start.
  explicit Programa(const std::filesystem::path& dados, std::vector<std::string> ambiente = {},
                    std::vector<std::string> argv = {VOZELO_PROGRAMA}) {
    ambiente.push_back("XDG_DATA_HOME=" + dados.string());
    const auto trocada = [&](std::string_view v) {
      for (const auto& a : ambiente)
        if (v.starts_with(a.substr(0, a.find('=') + 1))) return true;
      return false;
    };
    for (char** e = environ; *e; ++e)
      if (!trocada(*e)) ambiente.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& v : ambiente) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
  }
  ~Programa() {
    if (pid_ > 0 && !terminou_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // Waits for the process to end; its exit status, -1 when it did not exit normally.
  int esperar() {
    int status = 0;
    waitpid(pid_, &status, 0);
    terminou_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The exit status once the process has ended by itself; none while it still runs after the wait.
  std::optional<int> terminar_sozinho() {
    int status = 0;
    if (!aguardar([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) return std::nullopt;
    terminou_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  bool terminou_ = false;
};

TEST(Programa, IniciaMontaOPainelEUmaSegundaAberturaEntrega) {
  teste::PastaTemporaria raiz;
  const auto diario = raiz / "app.vozelo.desktop" / "vozelo.log";
  Programa primeiro(raiz.caminho());
  ASSERT_GT(primeiro.pid(), 0);
  const std::string inicio = fmt::format("[app] iniciou, build dev, pid {}\n", primeiro.pid());
  ASSERT_TRUE(aguardar([&] {
    const std::string d = ler(diario);
    return d.find(inicio) != std::string::npos && d.find("[tela] o front montou em ") != std::string::npos;
  })) << ler(diario);

  Programa segundo(raiz.caminho());
  ASSERT_GT(segundo.pid(), 0);
  EXPECT_EQ(segundo.esperar(), 0);
  // The first instance is still the only one, with one start line, and still running.
  EXPECT_EQ(contar(ler(diario), "[app] iniciou"), 1u) << ler(diario);
  EXPECT_EQ(waitpid(primeiro.pid(), nullptr, WNOHANG), 0);
}

// A session bus of its own, as another login's, for the life of the object. `ambiente`: what the programs it
// starts on demand see ("NAME=VALUE ...").
class OutroBarramento {
 public:
  explicit OutroBarramento(const std::string& ambiente = "") {
    FILE* f = popen((ambiente + " dbus-daemon --session --fork --print-address=1 --print-pid=1").c_str(), "r");
    if (!f) return;
    char linha[512];
    if (std::fgets(linha, sizeof linha, f)) endereco_ = std::string(linha).substr(0, std::string(linha).find('\n'));
    if (std::fgets(linha, sizeof linha, f)) pid_ = std::atoi(linha);
    pclose(f);
  }
  ~OutroBarramento() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  const std::string& endereco() const { return endereco_; }

 private:
  std::string endereco_;
  pid_t pid_ = -1;
};

// The program's visible top-level windows titled "Vozelo", by X id.
std::string janelas_visiveis(pid_t pid) {
  std::string ids;
  const std::string comando = fmt::format("xdotool search --onlyvisible --pid {} --name '^Vozelo$' 2>/dev/null", pid);
  if (FILE* f = popen(comando.c_str(), "r")) {
    char linha[64];
    while (std::fgets(linha, sizeof linha, f)) ids += linha;
    pclose(f);
  }
  return ids;
}

// What a window manager's close button sends.
void pedir_para_fechar(unsigned long janela) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = janela;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, janela, False, NoEventMask, &e);
  XFlush(d);
  XCloseDisplay(d);
}

TEST(Programa, UmaCopiaEmOutroBarramentoComAMesmaPastaMostraAJanelaDaPrimeiraESai) {
  teste::PastaTemporaria raiz;
  const auto diario = raiz / "app.vozelo.desktop" / "vozelo.log";
  Programa primeiro(raiz.caminho());
  ASSERT_GT(primeiro.pid(), 0);
  ASSERT_TRUE(aguardar([&] { return ler(diario).find("[tela] o front montou em ") != std::string::npos; }))
      << ler(diario);
  // The panel closed by the user: hidden, as it is until something brings it back.
  std::string ids;
  ASSERT_TRUE(aguardar([&] { return !(ids = janelas_visiveis(primeiro.pid())).empty(); }));
  pedir_para_fechar(std::stoul(ids));
  ASSERT_TRUE(aguardar([&] { return janelas_visiveis(primeiro.pid()).empty(); }));

  OutroBarramento outro;
  ASSERT_FALSE(outro.endereco().empty());
  Programa segundo(raiz.caminho(), {"DBUS_SESSION_BUS_ADDRESS=" + outro.endereco()});
  ASSERT_GT(segundo.pid(), 0);
  EXPECT_EQ(segundo.terminar_sozinho(), std::optional<int>(0)) << ler(diario);
  // The first one's panel is back, and the first one is still the only one that started.
  EXPECT_TRUE(aguardar([&] { return !janelas_visiveis(primeiro.pid()).empty(); }));
  EXPECT_EQ(contar(ler(diario), "[app] iniciou"), 1u) << ler(diario);
  EXPECT_EQ(waitpid(primeiro.pid(), nullptr, WNOHANG), 0);
}

// A call on a bus; its reply, or null.
GVariant* chamar(GDBusConnection* bus, const std::string& destino, const std::string& objeto, const char* interface,
                 const char* metodo, GVariant* argumentos) {
  return g_dbus_connection_call_sync(bus, destino.c_str(), objeto.c_str(), interface, metodo, argumentos, nullptr,
                                     G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
}
// A property of an object on a bus, unwrapped; null when it cannot be read.
GVariant* propriedade(GDBusConnection* bus, const std::string& destino, const std::string& objeto,
                      const char* interface, const char* nome) {
  GVariant* r = chamar(bus, destino, objeto, "org.freedesktop.DBus.Properties", "Get",
                       g_variant_new("(ss)", interface, nome));
  if (!r) return nullptr;
  GVariant* v = nullptr;
  g_variant_get(r, "(v)", &v);
  g_variant_unref(r);
  return v;
}
// The ids of a dbusmenu layout's items, by label.
void ids_do_menu(GVariant* item, std::map<std::string, int>& ids) {
  gint32 id = 0;
  GVariant* dados = nullptr;
  GVariant* filhos = nullptr;
  g_variant_get(item, "(i@a{sv}@av)", &id, &dados, &filhos);
  const char* rotulo = nullptr;
  if (g_variant_lookup(dados, "label", "&s", &rotulo)) ids[rotulo] = id;
  GVariantIter it;
  g_variant_iter_init(&it, filhos);
  while (GVariant* f = g_variant_iter_next_value(&it)) {
    GVariant* dentro = g_variant_get_variant(f);
    ids_do_menu(dentro, ids);
    g_variant_unref(dentro);
    g_variant_unref(f);
  }
  g_variant_unref(dados);
  g_variant_unref(filhos);
}
// How many pixels of the picture have the icon's own blue.
long pixels_azuis(const std::filesystem::path& imagem) {
  const std::string comando = fmt::format(
      "convert '{}' -alpha off -fuzz 8% -fill black +opaque '#1f6feb' -fill white -opaque '#1f6feb' -format "
      "'%[fx:round(mean*w*h)]' info: 2>/dev/null",
      imagem.string());
  long n = 0;
  if (FILE* f = popen(comando.c_str(), "r")) {
    if (std::fscanf(f, "%ld", &n) != 1) n = 0;
    pclose(f);
  }
  return n;
}

// With a real StatusNotifier host (Debian's xfce4-panel, its notification area), on a session bus of its own:
// the program's own icon is what the panel paints, and the menu's items, clicked as the panel clicks them
// (dbusmenu's "clicked" event), bring the hidden panel back and end the program.
TEST(Programa, NumPainelDeVerdadeOIconeEODoProgramaEOMenuAbreESai) {
  teste::PastaTemporaria raiz;
  const auto configuracao = raiz / "config";
  std::filesystem::create_directories(configuracao / "xfce4/xfconf/xfce-perchannel-xml");
  // Debian's own panel as a new Xfce user gets it (along the top, its notification area on the right).
  std::filesystem::copy_file("/etc/xdg/xfce4/panel/default.xml",
                             configuracao / "xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml");
  OutroBarramento outro("XDG_CONFIG_HOME='" + configuracao.string() + "'");
  ASSERT_FALSE(outro.endereco().empty());
  const std::vector<std::string> nele{"DBUS_SESSION_BUS_ADDRESS=" + outro.endereco(),
                                      "XDG_CONFIG_HOME=" + configuracao.string()};
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      outro.endereco().c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_NE(bus, nullptr);
  std::unique_ptr<GDBusConnection, void (*)(GDBusConnection*)> bus_dono(
      bus, [](GDBusConnection* b) { g_object_unref(b); });

  Programa painel(raiz / "painel", nele, {"/usr/bin/xfce4-panel", "--disable-wm-check"});
  ASSERT_GT(painel.pid(), 0);
  ASSERT_TRUE(aguardar([&] {
    GVariant* r = chamar(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                         g_variant_new("(s)", "org.kde.StatusNotifierWatcher"));
    gboolean tem = FALSE;
    if (r) {
      g_variant_get(r, "(b)", &tem);
      g_variant_unref(r);
    }
    return tem == TRUE;
  }));

  const auto diario = raiz / "app.vozelo.desktop" / "vozelo.log";
  Programa vozelo(raiz.caminho(), nele);
  ASSERT_GT(vozelo.pid(), 0);
  std::string servico, objeto;
  ASSERT_TRUE(aguardar([&] {
    GVariant* v = propriedade(bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                              "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems");
    if (!v) return false;
    gsize n = 0;
    const gchar** itens = g_variant_get_strv(v, &n);
    if (n > 0) {
      const std::string item = itens[0];
      servico = item.substr(0, item.find('/'));
      objeto = item.substr(item.find('/'));
    }
    g_free(itens);
    g_variant_unref(v);
    return !servico.empty();
  })) << ler(diario);
  ASSERT_TRUE(aguardar([&] { return ler(diario).find("[tela] o front montou em ") != std::string::npos; }));

  // What the item names to the host: the program's icon, in a folder that holds it.
  GVariant* nome = propriedade(bus, servico, objeto, "org.kde.StatusNotifierItem", "IconName");
  GVariant* caminho = propriedade(bus, servico, objeto, "org.kde.StatusNotifierItem", "IconThemePath");
  ASSERT_TRUE(nome && caminho);
  EXPECT_STREQ(g_variant_get_string(nome, nullptr), "app.vozelo.desktop");
  const std::filesystem::path pasta = g_variant_get_string(caminho, nullptr);
  EXPECT_TRUE(std::filesystem::exists(pasta / "app.vozelo.desktop.svg")) << pasta;
  g_variant_unref(nome);
  g_variant_unref(caminho);

  // The panel paints it: the picture of the panel's strip has the icon's blue.
  const std::filesystem::path artefatos = VOZELO_ARTEFATOS;
  std::filesystem::create_directories(artefatos);
  const auto imagem = artefatos / "bandeja_xfce4_panel.png";
  EXPECT_TRUE(aguardar([&] {
    const std::string captura = fmt::format("import -window root -crop 1280x64+0+0 '{}' >/dev/null 2>&1", imagem.string());
    return std::system(captura.c_str()) == 0 && pixels_azuis(imagem) > 100;
  })) << "sem o ícone em " << imagem;

  // The menu as the panel reads it, and its items clicked as the panel clicks them.
  GVariant* menu = propriedade(bus, servico, objeto, "org.kde.StatusNotifierItem", "Menu");
  ASSERT_NE(menu, nullptr);
  const std::string caminho_do_menu = g_variant_get_string(menu, nullptr);
  g_variant_unref(menu);
  GVariant* leiaute = chamar(bus, servico, caminho_do_menu, "com.canonical.dbusmenu", "GetLayout",
                             g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  ASSERT_NE(leiaute, nullptr);
  std::map<std::string, int> ids;
  GVariant* raiz_do_menu = g_variant_get_child_value(leiaute, 1);
  ids_do_menu(raiz_do_menu, ids);
  g_variant_unref(raiz_do_menu);
  g_variant_unref(leiaute);
  ASSERT_TRUE(ids.contains("Abrir o Vozelo") && ids.contains("Sair"));
  const auto clicar = [&](int id) {
    GVariant* r = chamar(bus, servico, caminho_do_menu, "com.canonical.dbusmenu", "Event",
                         g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    if (r) g_variant_unref(r);
    return r != nullptr;
  };

  std::string ids_das_janelas;
  ASSERT_TRUE(aguardar([&] { return !(ids_das_janelas = janelas_visiveis(vozelo.pid())).empty(); }));
  pedir_para_fechar(std::stoul(ids_das_janelas));
  ASSERT_TRUE(aguardar([&] { return janelas_visiveis(vozelo.pid()).empty(); }));
  ASSERT_TRUE(clicar(ids.at("Abrir o Vozelo")));
  EXPECT_TRUE(aguardar([&] { return !janelas_visiveis(vozelo.pid()).empty(); })) << "\"Abrir o Vozelo\" não abriu";

  ASSERT_TRUE(clicar(ids.at("Sair")));
  EXPECT_EQ(vozelo.terminar_sozinho(), std::optional<int>(0));
}

}  // namespace
}  // namespace vozelo
