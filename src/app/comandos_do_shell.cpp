// The shell's facilities as page commands (see app/facilidades.hpp). Window operations, the version and the
// pages' store answer at once; the save dialog runs from the main loop after the bridge's callback has
// returned (it spins a nested loop) and answers from there; start with the session touches the disk on the
// task runtime (task entries of the table).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "nucleo/aplicativo.hpp"
#include "app/facilidades.hpp"
#include "app/janelas_do_app.hpp"
#include "app/loja_das_paginas.hpp"
#include "base/arquivo.hpp"
#include "base/json.hpp"
#include "base/tempo.hpp"
#include "lib/diario.hpp"

#ifndef VOZELO_VERSAO
// Fallback for a build that does not define the version; `plugin:app|versao` then answers "0.0.0".
#define VOZELO_VERSAO "0.0.0"
#endif

namespace vozelo::app {
namespace {

namespace json = base::json;
using Feito = std::expected<void, std::string>;

constexpr std::string_view kAindaComecando = "o Vozelo ainda está começando";

// A filter of the save dialog as the page sends it.
struct FiltroPedido {
  std::string nome;
  std::vector<std::string> extensoes;
};

}  // namespace
}  // namespace vozelo::app

// A specialisation has to be declared in a namespace that encloses its template, and `vozelo::app`
// does not enclose `base::json`. That is why the namespaces above are closed and opened again
// below. The type stays reachable as `vozelo::app::FiltroPedido` although it sits in an unnamed
// namespace.
template <>
struct vozelo::base::json::Descricao<vozelo::app::FiltroPedido> {
  using F = vozelo::app::FiltroPedido;
  static constexpr auto campos = std::tuple{campo("nome", &F::nome), campo("extensoes", &F::extensoes)};
};

namespace vozelo::app {
namespace {

// Finds the window by the label of the request. Gives null when there is no window table yet or
// the label is not found, so each caller tests the pointer before using it.
plataforma::Janela* janela_de(nucleo::Aplicativo& app, lib::Pedido& pedido) {
  return app.janelas ? app.janelas->achar(pedido.janela()) : nullptr;
}
constexpr std::string_view kSemJanela = "a janela da página não existe";

// The calling window's own operations.
template <Feito (plataforma::Janela::*operacao)()>
auto na_janela() {
  // The operation is a template argument, so the lambda captures nothing. The window is looked up
  // again at each call instead of being kept, and one that is gone gives `kSemJanela` rather than
  // a dangling pointer.
  return [](nucleo::Aplicativo& app, lib::Pedido& pedido) -> Feito {
    plataforma::Janela* j = janela_de(app, pedido);
    if (!j) return std::unexpected(std::string(kSemJanela));
    return (j->*operacao)();
  };
}

// The calling window's outer frame as {"x","y","largura","altura"}, physical pixels.
std::expected<json::Valor, std::string> geometria(nucleo::Aplicativo& app, lib::Pedido& pedido) {
  plataforma::Janela* j = janela_de(app, pedido);
  if (!j) return std::unexpected(std::string(kSemJanela));
  // Position and size are two separate reads, and either may fail. The object is built only after
  // both succeed, so the page never gets half a frame.
  const auto p = j->posicao_externa();
  if (!p) return std::unexpected(p.error());
  const auto t = j->tamanho_externo();
  if (!t) return std::unexpected(t.error());
  json::Valor v(json::Objeto{});
  v.por("x", p->x).por("y", p->y).por("largura", t->largura).por("altura", t->altura);
  return v;
}

// Where the pointer is, physical pixels, and whether its first button is down.
std::expected<json::Valor, std::string> ponteiro(nucleo::Aplicativo& app, lib::Pedido& pedido) {
  plataforma::Janela* j = janela_de(app, pedido);
  if (!j) return std::unexpected(std::string(kSemJanela));
  const auto p = j->ponteiro();
  if (!p) return std::unexpected(p.error());
  return json::Valor(json::Objeto{}).por("x", p->posicao.x).por("y", p->posicao.y).por("botao", p->botao);
}

// Unlike in `forma`, negative numbers are accepted: a screen to the left of or above the main one
// can have negative coordinates.
Feito mover(nucleo::Aplicativo& app, lib::Pedido& pedido, std::int32_t x, std::int32_t y) {
  plataforma::Janela* j = janela_de(app, pedido);
  if (!j) return std::unexpected(std::string(kSemJanela));
  return j->mover({x, y});
}

// What the page paints, in its own pixels; its clear window is cut to it.
Feito forma(nucleo::Aplicativo& app, lib::Pedido& pedido, std::int32_t x, std::int32_t y, std::int32_t largura,
            std::int32_t altura, std::int32_t raio) {
  // Zero is allowed and `x` and `y` may be negative; only a negative size or radius is refused.
  // The test comes before the window lookup, so bad numbers are reported even for a window that is
  // gone.
  if (largura < 0 || altura < 0 || raio < 0) return std::unexpected(std::string("forma inválida"));
  plataforma::Janela* j = janela_de(app, pedido);
  if (!j) return std::unexpected(std::string(kSemJanela));
  return j->recortar(plataforma::FormaPintada{{x, y, largura, altura}, raio});
}

// The pages' store of this program (app/loja_das_paginas.hpp), over the data folder of the state in force.
template <class Mudar>
std::expected<json::Valor, std::string> usar_loja(LojaDasPaginas& loja, nucleo::Aplicativo& app,
                                                  const std::string& chave, Mudar mudar) {
  const nucleo::AppState* estado = app.ler_estado();
  if (!estado) return std::unexpected(std::string(kAindaComecando));
  // `mudar` receives the whole object and an iterator to the key, or `end()` when it is absent.
  // The iterator is good only until the object is changed, so `mudar` must use it first. The
  // search is linear over the pairs. What `mudar` returns goes back to the store: `ler` gives a
  // value, `gravar` and `apagar` an empty optional.
  return loja.usar(estado->pasta_de_dados, [&](json::Objeto& l) {
    auto achado = std::find_if(l.begin(), l.end(), [&](const auto& par) { return par.first == chave; });
    return mudar(l, achado);
  });
}

void registrar_loja(lib::Despachante& d) {
  // One store shared by the three commands; the lambdas own it together, so it lives as long as
  // the dispatcher keeps any of them.
  auto loja = std::make_shared<LojaDasPaginas>();
  d.registrar_comando("plugin:loja|ler", [loja](nucleo::Aplicativo& app, const std::string& chave) {
    return usar_loja(*loja, app, chave, [](json::Objeto& l, json::Objeto::iterator achado) {
      // A missing key reads as a default `Valor`. `gravar` without a value stores that same thing,
      // so a page cannot tell the two cases apart by reading.
      return std::optional(achado == l.end() ? json::Valor() : achado->second);
    });
  });
  d.registrar_comando("plugin:loja|gravar",
                      [loja](nucleo::Aplicativo& app, const std::string& chave, std::optional<json::Valor> valor) {
                        return usar_loja(*loja, app, chave, [&](json::Objeto& l, json::Objeto::iterator achado) {
                          json::Valor novo = valor ? std::move(*valor) : json::Valor();
                          // An existing key is replaced in place and keeps its position; a new one
                          // goes to the end. Looking first is what keeps a key from appearing
                          // twice.
                          if (achado == l.end())
                            l.emplace_back(chave, std::move(novo));
                          else
                            achado->second = std::move(novo);
                          return std::optional<json::Valor>();
                        });
                      });
  d.registrar_comando("plugin:loja|apagar", [loja](nucleo::Aplicativo& app, const std::string& chave) {
    return usar_loja(*loja, app, chave, [](json::Objeto& l, json::Objeto::iterator achado) {
      // Deleting a key that is not there succeeds and changes nothing; `erase` on `end()` would be
      // undefined.
      if (achado != l.end()) l.erase(achado);
      return std::optional<json::Valor>();
    });
  });
}

// Extensions become "*.EXT" patterns; one with anything but letters and digits is left out.
std::vector<plataforma::FiltroDeArquivo> filtros_de(const std::vector<FiltroPedido>& pedidos) {
  std::vector<plataforma::FiltroDeArquivo> filtros;
  for (const FiltroPedido& f : pedidos) {
    plataforma::FiltroDeArquivo filtro;
    filtro.nome = f.nome;
    for (const std::string& t : f.extensoes) {
      // The empty test is needed because `all_of` is true for an empty range, which would give the
      // pattern "*.". For example, "png" and "tar.gz" yield only "*.png", since the dot in the
      // second fails. The ranges are ASCII, so the locale plays no part.
      if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
          }))
        continue;
      filtro.padroes.push_back("*." + t);
    }
    // A filter whose extensions were all left out is dropped whole, so the dialog is not offered a
    // name with no pattern behind it.
    if (!filtro.padroes.empty()) filtros.push_back(std::move(filtro));
  }
  return filtros;
}

// Success here means only that the dialog was queued. The page's real answer is sent later through
// the responder taken from `pedido.adiar()`, once the user has chosen or given up.
Feito salvar_pelo_dialogo(nucleo::Aplicativo& app, lib::Pedido& pedido, std::optional<std::string> titulo,
                          std::optional<std::string> sugerido, std::optional<std::vector<FiltroPedido>> filtros) {
  // Tested before the answer is deferred, so this failure goes back as the command's ordinary
  // result.
  if (!app.plataforma.dialogo) return std::unexpected(std::string("não há janela de salvar nesta sessão"));
  // The captures are evaluated now, while `pedido` is still valid. The posted function owns its
  // title, suggestion, filters and responder, and refers only to `app`, which must outlive it.
  app.aplicacao.postar([&app, titulo = titulo.value_or("Salvar"), sugerido = sugerido.value_or(""),
                        filtros = filtros_de(filtros.value_or(std::vector<FiltroPedido>{})),
                        r = pedido.adiar()]() mutable {
    const auto escolhido = app.plataforma.dialogo->escolher_onde_salvar(titulo, sugerido, filtros);
    // Without a path the page gets JSON null, not an error, and nothing is added to the chosen
    // paths.
    if (!escolhido) {
      r(std::string("null"));
      return;
    }
    // Noted before the answer leaves: the page may call `salvar_imagem_em` as soon as it has the
    // path, and that command refuses one that is not noted.
    app.caminhos_do_dialogo.anotar(*escolhido);
    // The path travels as UTF-8, the form `salvar_imagem_em` converts back, and `literal` makes it
    // a JSON string.
    const auto u8 = escolhido->u8string();
    r(json::literal(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size())));
  });
  return {};
}

// Returns a `Feito` so that it can stand as the other branch of the conditionals below; `ligado`,
// whose result is a `bool`, takes only its error text.
Feito sem_inicio_automatico() {
  return std::unexpected(std::string("não consigo abrir o Vozelo junto com o sistema nesta sessão"));
}

}  // namespace

// Names beginning "plugin:" pass the window check in `ligar_ponte`; one registered without that
// prefix would be open to every window.
void registrar_comandos_do_shell(lib::Despachante& d) {
  d.registrar_comando("plugin:app|versao", [] { return std::string(VOZELO_VERSAO); });
  d.registrar_comando("plugin:janela|minimizar", na_janela<&plataforma::Janela::minimizar>());
  d.registrar_comando("plugin:janela|alternar_maximizada", na_janela<&plataforma::Janela::alternar_maximizada>());
  d.registrar_comando("plugin:janela|esconder", na_janela<&plataforma::Janela::esconder>());
  d.registrar_comando("plugin:janela|arrastar", na_janela<&plataforma::Janela::arrastar>());
  d.registrar_comando("plugin:janela|geometria", geometria);
  d.registrar_comando("plugin:janela|ponteiro", ponteiro);
  d.registrar_comando("plugin:janela|mover", mover);
  d.registrar_comando("plugin:janela|forma", forma);
  registrar_loja(d);
  // The code is one byte, so a page can ask for 0 to 255, and none means 0.
  d.registrar_comando("plugin:processo|sair", [](nucleo::Aplicativo& app, std::optional<std::uint8_t> codigo) {
    // The answer leaves before the loop ends.
    app.aplicacao.postar([&app, c = int{codigo.value_or(0)}] { sair_do_app(app, c); });
  });
  d.registrar_comando("plugin:dialogo|salvar", salvar_pelo_dialogo);
  d.registrar_comando("plugin:inicio_automatico|ligar", [](nucleo::Aplicativo& app) {
    return app.plataforma.inicio_automatico ? app.plataforma.inicio_automatico->ligar() : sem_inicio_automatico();
  });
  d.registrar_comando("plugin:inicio_automatico|desligar", [](nucleo::Aplicativo& app) {
    return app.plataforma.inicio_automatico ? app.plataforma.inicio_automatico->desligar() : sem_inicio_automatico();
  });
  d.registrar_comando("plugin:inicio_automatico|ligado", [](nucleo::Aplicativo& app) -> std::expected<bool, std::string> {
    if (!app.plataforma.inicio_automatico) return std::unexpected(sem_inicio_automatico().error());
    return app.plataforma.inicio_automatico->ligado();
  });
}

}  // namespace vozelo::app
