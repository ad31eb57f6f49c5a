// The real program under the test session's X server: it starts, logs its start line, the built-in panel
// page mounts, and a second launch hands over to the first and ends with status 0, on the same session bus
// or on another one with the same data folder.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "plataforma/linux/icone_do_app.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>  // last: its macros would reach the headers after it
#include <X11/Xutil.h>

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

// The descriptors of a process past the standard three that a program it starts would inherit ("N TARGET"),
// but for those numbers in `fora`.
std::vector<std::string> herdaveis(pid_t pid, const std::vector<std::string>& fora = {}) {
  std::vector<std::string> lista;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(fmt::format("/proc/{}/fdinfo", pid), ec)) {
    const std::string n = e.path().filename().string();
    if (std::stoi(n) <= 2) continue;
    std::ifstream info(e.path());
    for (std::string linha; std::getline(info, linha);)
      if (linha.starts_with("flags:") && (std::stoul(linha.substr(6), nullptr, 8) & 02000000) == 0) {
        const auto alvo = std::filesystem::read_symlink(fmt::format("/proc/{}/fd/{}", pid, n), ec).string();
        if (std::none_of(fora.begin(), fora.end(), [&](const std::string& f) { return f.starts_with(n + " "); }))
          lista.push_back(n + " " + alvo);
      }
  }
  return lista;
}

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
  // Nothing it holds of its own, the log, its lock and its connections included, would pass to a program it
  // starts. Left out: what it inherited from this test, and the web engine's and toolkit's handles on the
  // system's random source (theirs, opened without close-on-exec; the keeper and a restart drop them too).
  std::vector<std::string> proprios;
  for (const std::string& d : herdaveis(primeiro.pid(), herdaveis(getpid())))
    if (!d.ends_with(" /dev/urandom")) proprios.push_back(d);
  EXPECT_EQ(proprios, std::vector<std::string>{});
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

// Whatever state the lock file is in, a copy started on another bus with the same data folder never runs beside
// the first: it ends by itself, and the first one is still the only one. As root, both copies run without
// the power to ignore file permissions, so that a read-only file or folder binds them as it binds a user.
TEST(Programa, UmaSoCopiaQualquerQueSejaOEstadoDaTrava) {
  namespace fs = std::filesystem;
  const bool raiz_do_sistema = geteuid() == 0;
  std::vector<std::string> programa{VOZELO_PROGRAMA};
  if (raiz_do_sistema)
    programa.insert(programa.begin(), {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search"});
  const std::pair<const char*, std::function<void(const fs::path&)>> casos[] = {
      {"uma pasta", [](const fs::path& p) { fs::create_directory(p / "instancia.trava"); }},
      {"um link", [](const fs::path& p) { fs::create_symlink(p / "config.json", p / "instancia.trava"); }},
      {"só de leitura",
       [](const fs::path& p) {
         std::ofstream(p / "instancia.trava") << "1\n\n";
         fs::permissions(p / "instancia.trava", fs::perms::owner_read, fs::perm_options::replace);
       }},
      {"de outro usuário",
       [](const fs::path& p) {
         std::ofstream(p / "instancia.trava") << "";
         fs::permissions(p / "instancia.trava", fs::perms::owner_read | fs::perms::owner_write,
                         fs::perm_options::replace);
         ASSERT_EQ(chown((p / "instancia.trava").c_str(), 65534, 65534), 0);
       }},
      {"numa pasta de dados só de leitura",
       [](const fs::path& p) {
         fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
       }},
  };
  for (const auto& [estado, preparar] : casos) {
    SCOPED_TRACE(estado);
    if (!raiz_do_sistema && std::string_view(estado) == "de outro usuário") continue;  // only root gives files away
    teste::PastaTemporaria raiz;
    const fs::path dados = raiz / "app.vozelo.desktop";
    fs::create_directories(dados);
    preparar(dados);
    Programa primeiro(raiz.caminho(), {}, programa);
    ASSERT_GT(primeiro.pid(), 0);
    ASSERT_TRUE(aguardar([&] { return !janelas_visiveis(primeiro.pid()).empty(); }));

    OutroBarramento outro;
    ASSERT_FALSE(outro.endereco().empty());
    Programa segundo(raiz.caminho(), {"DBUS_SESSION_BUS_ADDRESS=" + outro.endereco()}, programa);
    ASSERT_GT(segundo.pid(), 0);
    EXPECT_EQ(segundo.terminar_sozinho(), std::optional<int>(0));
    EXPECT_EQ(waitpid(primeiro.pid(), nullptr, WNOHANG), 0);
    fs::permissions(dados, fs::perms::owner_all, fs::perm_options::add);  // for the clean-up
  }
}

// The windows of a process, by X id, from the window manager's view (_NET_WM_PID), hidden ones too.
std::vector<Window> janelas_do_processo(pid_t pid) {
  std::vector<Window> ids;
  if (FILE* f = popen(fmt::format("xdotool search --pid {} 2>/dev/null", pid).c_str(), "r")) {
    char linha[64];
    while (std::fgets(linha, sizeof linha, f)) ids.push_back(std::stoul(linha));
    pclose(f);
  }
  return ids;
}

// A window's _NET_WM_ICON: each picture by its side (square ones only), as ARGB words.
std::map<unsigned long, std::vector<unsigned long>> icones_da_janela(Display* d, Window w) {
  std::map<unsigned long, std::vector<unsigned long>> icones;
  Atom tipo = 0;
  int formato = 0;
  unsigned long n = 0, resto = 0;
  unsigned char* dados = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 24, False, XA_CARDINAL, &tipo,
                         &formato, &n, &resto, &dados) != Success || !dados)
    return icones;
  const auto* v = reinterpret_cast<const unsigned long*>(dados);  // format 32 comes as longs
  for (unsigned long i = 0; i + 2 <= n;) {
    const unsigned long largura = v[i], altura = v[i + 1];
    if (i + 2 + largura * altura > n) break;
    if (largura == altura) icones[largura].assign(v + i + 2, v + i + 2 + largura * altura);
    i += 2 + largura * altura;
  }
  XFree(dados);
  return icones;
}

// The program's own picture drawn at that side, as _NET_WM_ICON carries it.
std::vector<unsigned long> icone_do_programa(int lado) {
  std::vector<unsigned long> argb;
  const std::string_view svg = plataforma::linux_::icone_do_app_svg();
  GdkPixbufLoader* leitor = gdk_pixbuf_loader_new_with_type("svg", nullptr);
  if (!leitor) return argb;
  gdk_pixbuf_loader_set_size(leitor, lado, lado);
  gdk_pixbuf_loader_write(leitor, reinterpret_cast<const guchar*>(svg.data()), svg.size(), nullptr);
  gdk_pixbuf_loader_close(leitor, nullptr);
  if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(leitor)) {
    const int canais = gdk_pixbuf_get_n_channels(p), passo = gdk_pixbuf_get_rowstride(p);
    const guchar* px = gdk_pixbuf_get_pixels(p);
    for (int y = 0; y < gdk_pixbuf_get_height(p); ++y)
      for (int x = 0; x < gdk_pixbuf_get_width(p); ++x) {
        const guchar* c = px + y * passo + x * canais;
        const unsigned long a = canais == 4 ? c[3] : 255;
        argb.push_back(a << 24 | static_cast<unsigned long>(c[0]) << 16 | static_cast<unsigned long>(c[1]) << 8 | c[2]);
      }
  }
  g_object_unref(leitor);
  return argb;
}

// Every window of the program is the program's: one WM_CLASS, instance and class both the name the menu entry's
// StartupWMClass gives (so taskbars group the windows under the entry), and the program's own icon in
// _NET_WM_ICON, not the toolkit's.
TEST(Programa, CadaJanelaTemOIconeDoProgramaEAClasseQueAEntradaDoMenuNomeia) {
  std::string classe;
  {
    std::ifstream entrada(VOZELO_ENTRADA_DO_MENU);
    for (std::string linha; std::getline(entrada, linha);)
      if (linha.starts_with("StartupWMClass=")) classe = linha.substr(15);
  }
  ASSERT_FALSE(classe.empty());
  teste::PastaTemporaria raiz;
  const auto diario = raiz / "app.vozelo.desktop" / "vozelo.log";
  Programa programa(raiz.caminho());
  ASSERT_GT(programa.pid(), 0);
  ASSERT_TRUE(aguardar([&] { return ler(diario).find("[tela] o front montou em ") != std::string::npos; })) << ler(diario);
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const auto esperado = icone_do_programa(48);
  ASSERT_EQ(esperado.size(), 48u * 48u);
  // The panel and the bar, each titled.
  std::vector<std::string> titulos;
  ASSERT_TRUE(aguardar([&] {
    titulos.clear();
    for (Window w : janelas_do_processo(programa.pid())) {
      char* nome = nullptr;
      if (XFetchName(d, w, &nome) && nome) {
        titulos.emplace_back(nome);
        XFree(nome);
      }
    }
    return titulos.size() >= 2;
  }));
  for (Window w : janelas_do_processo(programa.pid())) {
    XWindowAttributes atributos{};
    XGetWindowAttributes(d, w, &atributos);
    // The tray icon's stand-in, when no host watches the bus, is an icon embedded in a tray (XEmbed), named by
    // the indicator's id: no taskbar lists it.
    Atom tipo = 0;
    int formato = 0;
    unsigned long n = 0, resto = 0;
    unsigned char* xembed = nullptr;
    XGetWindowProperty(d, w, XInternAtom(d, "_XEMBED_INFO", False), 0, 2, False, AnyPropertyType, &tipo, &formato,
                       &n, &resto, &xembed);
    if (xembed) XFree(xembed);
    if (tipo != None) continue;
    XClassHint dica{};
    if (!XGetClassHint(d, w, &dica)) continue;
    char* nome = nullptr;
    const bool com_titulo = XFetchName(d, w, &nome) && nome;
    const std::string titulo = com_titulo ? nome : "";
    if (nome) XFree(nome);
    SCOPED_TRACE(fmt::format("janela {:#x} \"{}\"", w, titulo));
    EXPECT_EQ(std::string(dica.res_name ? dica.res_name : ""), classe);
    EXPECT_EQ(std::string(dica.res_class ? dica.res_class : ""), classe);
    if (dica.res_name) XFree(dica.res_name);
    if (dica.res_class) XFree(dica.res_class);
    if (!com_titulo || atributos.map_state != IsViewable) continue;  // the toolkit's hidden leader: the class only
    const auto icones = icones_da_janela(d, w);
    ASSERT_TRUE(icones.contains(48)) << icones.size();
    EXPECT_TRUE(icones.contains(16) && icones.contains(32) && icones.contains(256));
    const auto& tem = icones.at(48);
    ASSERT_EQ(tem.size(), esperado.size());
    int diferentes = 0;
    for (std::size_t i = 0; i < tem.size(); ++i)
      for (int canal = 0; canal < 32; canal += 8)
        if (std::abs(static_cast<int>((tem[i] >> canal) & 0xFF) - static_cast<int>((esperado[i] >> canal) & 0xFF)) > 2) {
          ++diferentes;
          break;
        }
    EXPECT_EQ(diferentes, 0);
  }
  XCloseDisplay(d);
}

// Without a display the program says, in Portuguese, that it needs an X11 session, and ends with 1.
TEST(Programa, SemTelaDizQuePrecisaDeUmaSessaoX11) {
  teste::PastaTemporaria raiz;
  const std::string comando = fmt::format("env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME='{}' '{}' 2>&1",
                                          raiz.caminho().string(), VOZELO_PROGRAMA);
  FILE* f = popen(comando.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string saida;
  char bloco[512];
  while (std::fgets(bloco, sizeof bloco, f)) saida += bloco;
  const int status = pclose(f);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(saida,
            "O Vozelo precisa de uma sessão gráfica X11 e não conseguiu abrir a tela (a variável DISPLAY está vazia). "
            "Abra o Vozelo de dentro da sua sessão gráfica (num Wayland, com o XWayland ligado).\n");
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
