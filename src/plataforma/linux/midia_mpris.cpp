/*
 * Pauses the desktop's media players over the D-Bus session bus and later resumes those it paused.
 * pausar surveys the players with levantar, sends Pause to the ones playing and records them in
 * pausados_; retomar takes that list and sends Play to those still paused. Both hold trava_ for
 * the whole operation, get the kept connection from barramento and spend a single Prazo across all
 * their calls. Without an earlier successful pause, retomar does nothing.
 */
#include "plataforma/linux/midia_mpris.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vozelo::plataforma::linux {
namespace {

using Relogio = std::chrono::steady_clock;

constexpr std::string_view kPrefixo = "org.mpris.MediaPlayer2.";
constexpr const char* kCaminho = "/org/mpris/MediaPlayer2";
constexpr const char* kInterface = "org.mpris.MediaPlayer2.Player";

struct SoltarVariante {
  void operator()(GVariant* v) const noexcept { g_variant_unref(v); }
};
using Variante = std::unique_ptr<GVariant, SoltarVariante>;

// Takes ownership of erro and frees it, so the caller must not use it afterwards. Stripping
// removes the "GDBus.Error:" prefix that GDBus puts before a remote message.
std::string texto_do_erro(GError* erro) {
  if (!erro) return "erro desconhecido do D-Bus";
  g_dbus_error_strip_remote_error(erro);
  std::string s = erro->message ? erro->message : "erro desconhecido do D-Bus";
  g_error_free(erro);
  return s;
}

// One deadline for every call of an operation.
class Prazo {
 public:
  explicit Prazo(std::chrono::milliseconds limite) : fim_(Relogio::now() + limite) {}
  // Never returns less than 1, because GDBus reads a timeout of -1 as its own default. With a
  // limit of 500 ms and 620 ms gone, ms is -120 and the call still gets 1 ms.
  int restante_ms() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(fim_ - Relogio::now()).count();
    return ms < 1 ? 1 : static_cast<int>(ms);
  }

 private:
  Relogio::time_point fim_;
};

// A floating parametros is consumed by the call, so callers pass g_variant_new results without
// releasing them. A reply that does not match tipo comes back as an error, which lets callers
// unpack it unchecked; a null tipo accepts any reply.
std::expected<Variante, std::string> chamar(GDBusConnection* c, const char* destino, const char* caminho,
                                            const char* interface, const char* metodo, GVariant* parametros,
                                            const char* tipo, const Prazo& prazo) {
  GError* erro = nullptr;
  GVariant* r = g_dbus_connection_call_sync(c, destino, caminho, interface, metodo, parametros,
                                            tipo ? G_VARIANT_TYPE(tipo) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                            prazo.restante_ms(), nullptr, &erro);
  if (!r) return std::unexpected(texto_do_erro(erro));
  return Variante(r);
}

std::expected<std::string, std::string> estado(GDBusConnection* c, const std::string& nome, const Prazo& prazo) {
  auto r = chamar(c, nome.c_str(), kCaminho, "org.freedesktop.DBus.Properties", "Get",
                  g_variant_new("(ss)", kInterface, "PlaybackStatus"), "(v)", prazo);
  if (!r) return std::unexpected(std::move(r.error()));
  GVariant* v = nullptr;
  // Get wraps the property in a variant; unpacking "v" yields a new reference, which Variante
  // releases.
  g_variant_get(r->get(), "(v)", &v);
  Variante valor(v);
  // The "(v)" check says nothing about the inner type, and g_variant_get_string needs a string.
  if (!g_variant_is_of_type(valor.get(), G_VARIANT_TYPE_STRING))
    return std::unexpected(std::string("o reprodutor informou um estado que não é texto"));
  return std::string(g_variant_get_string(valor.get(), nullptr));
}

struct Reprodutor {
  std::string unico;  // unique bus name
  std::string estado;
};

struct Levantamento {
  std::vector<Reprodutor> reprodutores;
  std::optional<std::string> erro;  // the first player that could not be read
};

// Fails only when the names cannot be listed. A player whose status cannot be read is left out and
// the first such error is kept, so one bad player does not hide the others.
std::expected<Levantamento, std::string> levantar(GDBusConnection* c, const Prazo& prazo) {
  auto nomes = chamar(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                      nullptr, "(as)", prazo);
  if (!nomes) return std::unexpected(std::move(nomes.error()));
  Levantamento l;
  GVariantIter* it = nullptr;
  g_variant_get(nomes->get(), "(as)", &it);
  const gchar* nome = nullptr;
  std::vector<std::string> conhecidos;
  while (g_variant_iter_next(it, "&s", &nome))
    if (std::string_view(nome).starts_with(kPrefixo)) conhecidos.emplace_back(nome);
  g_variant_iter_free(it);
  for (const auto& n : conhecidos) {
    // The unique name identifies one connection, while a well-known name can pass to another
    // process. Keeping the unique one means a later Play reaches the same player that was paused.
    auto dono = chamar(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                       g_variant_new("(s)", n.c_str()), "(s)", prazo);
    if (!dono) continue;  // the player quit in between
    const gchar* unico = nullptr;
    g_variant_get(dono->get(), "(&s)", &unico);
    auto e = estado(c, unico, prazo);
    if (!e) {
      if (!l.erro) l.erro = std::move(e.error());
      continue;
    }
    l.reprodutores.push_back({unico, std::move(*e)});
  }
  return l;
}

}  // namespace

SessoesMpris::SessoesMpris(std::chrono::milliseconds limite) : limite_(limite) {}

SessoesMpris::~SessoesMpris() = default;

std::expected<GDBusConnection*, std::string> SessoesMpris::barramento() {
  // A closed connection does not recover, so it is dropped here and a new one is requested below.
  if (barramento_ && g_dbus_connection_is_closed(barramento_.get())) barramento_.trocar();
  if (!barramento_) {
    GError* erro = nullptr;
    barramento_.trocar(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &erro));
    if (!barramento_) return std::unexpected("sem barramento de sessão: " + texto_do_erro(erro));
  }
  return barramento_.get();
}

// True when at least one player took the pause, false when players were read but none was playing.
// With one playing and one unreadable, the result is true and the error is dropped; with only the
// unreadable one, its error is returned.
std::expected<bool, std::string> SessoesMpris::pausar() {
  std::lock_guard t(trava_);
  const Prazo prazo(limite_);
  auto c = barramento();
  if (!c) return std::unexpected(std::move(c.error()));
  auto l = levantar(*c, prazo);
  if (!l) return std::unexpected(std::move(l.error()));
  std::optional<std::string> erro = std::move(l->erro);
  bool pausou = false;
  for (const auto& r : l->reprodutores) {
    if (r.estado != "Playing") continue;
    if (auto feito = chamar(*c, r.unico.c_str(), kCaminho, kInterface, "Pause", nullptr, nullptr, prazo); !feito) {
      if (!erro) erro = std::move(feito.error());
      continue;
    }
    // The same connection can come up twice, by owning two player names or by playing again before
    // retomar runs; it is listed once so it gets one Play.
    if (std::find(pausados_.begin(), pausados_.end(), r.unico) == pausados_.end()) pausados_.push_back(r.unico);
    pausou = true;
  }
  // Once one player took the pause the caller must resume it, whatever another one answered.
  if (pausou) return true;
  if (erro) return std::unexpected(std::move(*erro));
  // Reached with no error recorded, so an empty list means no player was found or each quit during
  // the survey.
  if (l->reprodutores.empty()) return std::unexpected(std::string("nenhum reprodutor de mídia aberto"));
  return false;
}

std::expected<void, std::string> SessoesMpris::retomar() {
  std::lock_guard t(trava_);
  if (pausados_.empty()) return {};
  const Prazo prazo(limite_);
  auto c = barramento();
  // Returning here leaves pausados_ intact, so a later call can still resume. Past this point the
  // list is emptied first, and a player that fails is not tried again.
  if (!c) return std::unexpected(std::move(c.error()));
  // Each player this program paused plays again if it is still paused: one the user paused, stopped or
  // played meanwhile is the user's choice, and players the program did not pause are never touched.
  const std::vector<std::string> alvos = std::exchange(pausados_, {});
  std::optional<std::string> erro;
  for (const auto& alvo : alvos) {
    auto e = estado(*c, alvo, prazo);
    if (!e) {
      if (!erro) erro = std::move(e.error());
      continue;
    }
    if (*e != "Paused") continue;
    if (auto feito = chamar(*c, alvo.c_str(), kCaminho, kInterface, "Play", nullptr, nullptr, prazo); !feito)
      if (!erro) erro = std::move(feito.error());
  }
  // The first failure is reported only after every player has been tried, so an error can still
  // mean that some resumed.
  if (erro) return std::unexpected(std::move(*erro));
  return {};
}

}  // namespace vozelo::plataforma::linux
