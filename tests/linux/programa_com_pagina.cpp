// The program as src/main.cpp assembles it (the GTK application, its single instance, the real HTTP client
// and the updater's Linux half), with one difference: its windows show a test page whose script asks the
// shell for an update, installs it and restarts, logging each answer through `anota_no_diario`. Under Xvfb
// it shows that the program restarts into the version just installed in its own folder.
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/inicio.hpp"
#include "base/tarefas.hpp"
#include "plataforma/linux/aplicacao_gtk.hpp"
#include "plataforma/linux/atualizacao_linux.hpp"
#include "plataforma/linux/http_curl.hpp"
#include "plataforma/linux/janelas_gtk.hpp"

namespace {

constexpr std::string_view kPagina =
    R"(<!doctype html><html><head><meta charset="utf-8"><script src="/teste.js"></script></head><body></body></html>)";

constexpr std::string_view kTeste = R"(
(async function () {
  const m = window.webkit.messageHandlers.vozelo;
  const chamar = async (cmd, args) => {
    const r = await m.postMessage(JSON.stringify({cmd, args}));
    return typeof r === 'string' ? JSON.parse(r) : r;
  };
  const anotar = (texto) => chamar('anota_no_diario', {texto: '[pagina] ' + texto});
  if (location.pathname !== '/index.html') return;
  const v = await chamar('plugin:atualizador|verificar', {});
  if (!('ok' in v) || v.ok === null) { await anotar('verificar: ' + JSON.stringify(v)); return; }
  await anotar('oferecida ' + v.ok.versao);
  const i = await chamar('plugin:atualizador|baixar_e_instalar', {versao: v.ok.versao});
  await anotar('instalar: ' + JSON.stringify(i));
  if ('ok' in i) await chamar('plugin:processo|reiniciar', {});
})();
)";

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::optional<vozelo::plataforma::Pagina> paginas(std::string_view caminho) {
  if (caminho == "/teste.js") return vozelo::plataforma::Pagina{bytes(kTeste), "text/javascript; charset=utf-8"};
  if (caminho.ends_with(".html")) return vozelo::plataforma::Pagina{bytes(kPagina), "text/html; charset=utf-8"};
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vozelo;
  plataforma::AplicacaoGtk aplicacao(argc, argv);
  plataforma::JanelasGtk janelas(paginas);
  auto* tarefas = new base::Tarefas();
  app::Partida p{aplicacao, &aplicacao, &janelas, nullptr};
  p.plataforma.cliente_http = plataforma::linux_::criar_cliente_http();
  p.sistema_de_atualizacao = plataforma::linux_::criar_sistema_de_atualizacao();
  const int codigo = app::rodar_app(p, *tarefas);
  std::fflush(nullptr);
  std::_Exit(codigo);
}
