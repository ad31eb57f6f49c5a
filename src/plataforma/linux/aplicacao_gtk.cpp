// GtkApplication as the program's loop and single instance (see aplicacao_gtk.hpp).
#include "plataforma/linux/aplicacao_gtk.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "base/arquivo.hpp"

#include "plataforma/linux/caminho_do_programa.hpp"
#include "plataforma/linux/inicio_do_processo.hpp"
#include "plataforma/linux/porta_c.hpp"
#include "plataforma/pastas.hpp"

namespace vozelo::plataforma {

using linux::ObjetoG;
using linux::pela_porta;

namespace {
constexpr const char* kIdentificador = kIdentificadorDoApp.data();

struct Sinal {
  int numero;
  const char* nome;
};
constexpr Sinal kSinaisDeSaida[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

// The holder of the lock may have taken it a moment ago and still be writing where it is, or joining its bus.
constexpr auto kEsperaPelaOutra = std::chrono::seconds(3);
constexpr auto kIntervaloDaEspera = std::chrono::milliseconds(100);

constexpr int kLimiarDoMmap = 4 << 20;

// Asks the instance on that bus to show its window; true once it answered.
bool ativar_em(const std::string& endereco, const char* caminho_do_objeto) {
  if (endereco.empty() || !g_dbus_is_address(endereco.c_str())) return false;
  const ObjetoG<GDBusConnection> bus(g_dbus_connection_new_for_address_sync(
      endereco.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr));
  if (!bus) return false;
  GVariantBuilder dados;
  g_variant_builder_init(&dados, G_VARIANT_TYPE("a{sv}"));
  GVariant* r = g_dbus_connection_call_sync(bus.get(), kIdentificador, caminho_do_objeto, "org.gtk.Application",
                                            "Activate", g_variant_new("(a{sv})", &dados), nullptr,
                                            G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, nullptr);
  if (!r) return false;
  g_variant_unref(r);
  return true;
}
}  // namespace

// One signal's source: what its callback needs, and the source to remove.
struct AplicacaoGtk::SinalDeSaida {
  AplicacaoGtk* eu;
  const char* nome;
  guint fonte = 0;
};

AplicacaoGtk::AplicacaoGtk(int argc, char** argv)
    : argc_(argc),
      argv_(argv),
      app_(gtk_application_new(kIdentificador, G_APPLICATION_HANDLES_COMMAND_LINE)) {
  // glibc raises its mmap threshold to the size of the largest block freed (up to 32 MiB), so after one big
  // reply or file read every later block of that size lands in a heap and its room stays with the process.
  // A fixed threshold keeps blocks of a few MiB (a short dictation's WAV and its copy) reused in the heaps
  // and gives anything larger (the notes list as it goes to a page, a long recording) back when it is freed.
  mallopt(M_MMAP_THRESHOLD, kLimiarDoMmap);
  mallopt(M_TRIM_THRESHOLD, kLimiarDoMmap);
  (void)linux_::caminho_do_programa();  // taken now, before an update can rename the running image away
  g_signal_connect(app_.get(), "command-line",
                   G_CALLBACK(+[](GApplication* a, GApplicationCommandLine* l, gpointer eu) {
                     return pela_porta("app", 1, [&] { return linha_de_comando(a, l, eu); });
                   }),
                   this);
  // What a copy started on another bus asks for (see `travar_a_pasta`): the window, as a second launch.
  g_signal_connect(app_.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer d) {
                     pela_porta("app", [d] {
                       auto* eu = static_cast<AplicacaoGtk*>(d);
                       if (eu->ao_abrir_de_novo_) eu->ao_abrir_de_novo_({}, {});
                     });
                   }),
                   this);
  // Before the class's own shutdown, which runs last.
  g_signal_connect(app_.get(), "shutdown", G_CALLBACK(+[](GApplication*, gpointer eu) {
                     pela_porta("app", [&] {
                       if (auto& f = static_cast<AplicacaoGtk*>(eu)->ao_encerrar_) f();
                     });
                   }),
                   this);
}

void AplicacaoGtk::ao_encerrar(std::function<void()> tarefa) { ao_encerrar_ = std::move(tarefa); }

AplicacaoGtk::~AplicacaoGtk() {
  for (const auto& s : sinais_) g_source_remove(s->fonte);
}

void AplicacaoGtk::ao_pedido_de_saida(std::function<void(std::string_view)> ao_pedido) {
  ao_pedido_de_saida_ = std::move(ao_pedido);
}

void AplicacaoGtk::escutar_sinais_de_saida() {
  if (!sinais_.empty()) return;
  for (const Sinal& s : kSinaisDeSaida) {
    auto sinal = std::make_unique<SinalDeSaida>(SinalDeSaida{this, s.nome});
    sinal->fonte = g_unix_signal_add(
        s.numero,
        [](gpointer p) -> gboolean {
          pela_porta("app", [p] {
            auto* este = static_cast<SinalDeSaida*>(p);
            este->eu->pedido_de_saida(este->nome);
          });
          // Kept: a second request while the first one's end runs changes nothing.
          return G_SOURCE_CONTINUE;
        },
        sinal.get());
    sinais_.push_back(std::move(sinal));
  }
}

void AplicacaoGtk::pedido_de_saida(const char* nome) {
  if (terminou_) return;
  if (ao_pedido_de_saida_)
    ao_pedido_de_saida_(nome);
  else
    sair(0);
}

std::expected<bool, std::string> AplicacaoGtk::reivindicar(AoAbrirDeNovo ao_abrir_de_novo) {
  GError* erro = nullptr;
  if (!g_application_register(G_APPLICATION(app_.get()), nullptr, &erro)) {
    std::string texto = "não consegui me registrar no barramento de sessão";
    if (erro) {
      texto += fmt::format(" ({})", erro->message);
      g_error_free(erro);
    }
    return std::unexpected(std::move(texto));
  }
  if (g_application_get_is_remote(G_APPLICATION(app_.get()))) {
    // Hands this launch's command line to the running instance, which answers at once.
    g_application_run(G_APPLICATION(app_.get()), argc_, argv_);
    return false;
  }
  ao_abrir_de_novo_ = std::move(ao_abrir_de_novo);
  return travar_a_pasta();
}

std::expected<bool, std::string> AplicacaoGtk::travar_a_pasta() {
  const auto pasta = pasta_de_dados();
  if (!pasta) return std::unexpected(pasta.error());
  if (auto criada = base::criar_pasta(*pasta); !criada)
    return std::unexpected("não consegui travar a pasta de dados: " + criada.error());
  auto tomada = linux_::TravaDaInstancia::tomar(*pasta);
  if (!tomada) return std::unexpected(tomada.error());
  if (auto* trava = std::get_if<linux_::TravaDaInstancia>(&*tomada)) {
    gchar* endereco = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    const auto anotado = trava->anotar(static_cast<std::int64_t>(getpid()), endereco ? endereco : "");
    g_free(endereco);
    trava_.emplace(std::move(*trava));
    // Held all the same: a copy that cannot read where this one is still stays out, only without the window.
    if (!anotado)
      std::fprintf(stderr, "%s\n",
                   fmt::format("[app] não consegui anotar esta instância na pasta de dados: {}", anotado.error()).c_str());
    return true;
  }
  // Another copy of this user runs on another bus: its window, on its bus.
  auto outra = std::get<linux_::OutraInstancia>(*tomada);
  const char* objeto = g_application_get_dbus_object_path(G_APPLICATION(app_.get()));
  const auto limite = std::chrono::steady_clock::now() + kEsperaPelaOutra;
  for (;;) {
    if (objeto && ativar_em(outra.endereco_do_barramento, objeto)) return false;
    if (std::chrono::steady_clock::now() >= limite) break;
    std::this_thread::sleep_for(kIntervaloDaEspera);
    outra = linux_::TravaDaInstancia::reler(*pasta);
  }
  const std::string qual = outra.pid ? fmt::format(" (processo {})", *outra.pid) : std::string();
  std::fprintf(stderr, "%s\n",
               fmt::format("O Vozelo já está aberto para este usuário em outra sessão{} e não consegui trazer a "
                           "janela dele para cá. Use o Vozelo que já está aberto, ou feche-o antes de abrir outro.",
                           qual)
                   .c_str());
  return false;
}

int AplicacaoGtk::linha_de_comando(void* aplicacao, void* linha, void* eu_) {
  auto* eu = static_cast<AplicacaoGtk*>(eu_);
  auto* app = static_cast<GApplication*>(aplicacao);
  auto* l = static_cast<GApplicationCommandLine*>(linha);
  if (!eu->iniciou_) {
    eu->iniciou_ = true;
    // The program lives on with every window hidden; only an explicit exit ends it.
    g_application_hold(app);
    auto pronto = eu->ao_ficar_pronta_ ? eu->ao_ficar_pronta_() : std::expected<void, std::string>{};
    if (!pronto) {
      eu->codigo_ = 1;
      g_application_quit(app);
    }
    return 0;
  }
  int n = 0;
  gchar** args = g_application_command_line_get_arguments(l, &n);
  std::vector<std::string> argumentos;
  for (int i = 0; i < n; ++i) argumentos.emplace_back(args[i]);
  g_strfreev(args);
  const gchar* pasta = g_application_command_line_get_cwd(l);
  if (eu->ao_abrir_de_novo_) eu->ao_abrir_de_novo_(argumentos, pasta ? std::filesystem::path(pasta) : std::filesystem::path());
  return 0;
}

int AplicacaoGtk::rodar(std::function<std::expected<void, std::string>()> ao_ficar_pronta) {
  ao_ficar_pronta_ = std::move(ao_ficar_pronta);
  escutar_sinais_de_saida();
  const int status = g_application_run(G_APPLICATION(app_.get()), argc_, argv_);
  terminou_ = true;
  if (reiniciar_) {
    // The bus name goes with the old image's connection (close-on-exec), so the new one becomes the instance.
    // The path the program started from, which an update may have filled with the new version since;
    // /proc/self/exe would run the old image again.
    const std::string programa = linux_::caminho_do_programa().string();
    // Ours are all close-on-exec; the libraries' own (the web engine's, the toolkit's) may not be, and the new
    // image must not start holding them.
    (void)close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execv(programa.empty() ? "/proc/self/exe" : programa.c_str(), argv_);
    std::perror("[app] reinicio falhou");
  }
  return codigo_.value_or(status);
}

void AplicacaoGtk::postar(std::function<void()> tarefa) {
  if (terminou_) return;
  auto* f = new std::function<void()>(std::move(tarefa));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        pela_porta("app", [p] { (*static_cast<std::function<void()>*>(p))(); });
        return G_SOURCE_REMOVE;
      },
      f, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

void AplicacaoGtk::sair(int codigo) {
  if (!codigo_) codigo_ = codigo;
  g_application_quit(G_APPLICATION(app_.get()));
}

void AplicacaoGtk::reiniciar() {
  reiniciar_ = true;
  sair(0);
}

std::expected<std::filesystem::path, std::string> AplicacaoGtk::pasta_de_dados() {
  return pasta_de_dados_do_usuario();
}

std::uint64_t AplicacaoGtk::id_do_processo() const { return static_cast<std::uint64_t>(getpid()); }

std::optional<std::chrono::nanoseconds> AplicacaoGtk::idade_do_processo() const { return linux_::idade_do_processo(); }

// glibc keeps what a thread freed in that thread's arena, and gives an arena's room back only from its top.
void AplicacaoGtk::devolver_memoria_livre() { malloc_trim(0); }

}  // namespace vozelo::plataforma
