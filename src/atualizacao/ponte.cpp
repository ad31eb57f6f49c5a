#include "atualizacao/ponte.hpp"

#include <atomic>

namespace vozelo::atualizacao {
namespace {

base::json::Valor como_valor(const Atualizacao& a) {
  base::json::Valor v{base::json::Objeto{}};
  v.por("versao", a.versao);
  v.por("notas", a.notas);
  v.por("pelo_sistema", a.pelo_sistema);
  return v;
}

// Progress as events, one per whole percent (or per MiB when the size is unknown), so a fast download does
// not flood the pages.
Atualizador::Progresso progresso_em_eventos(const FacilidadesDoShell& shell) {
  auto ultimo = std::make_shared<std::atomic<std::uint64_t>>(~0ull);
  return [emitir = shell.emitir, ultimo](std::uint64_t baixados, std::uint64_t total) {
    if (!emitir) return;
    const std::uint64_t passo = total > 0 ? baixados * 100 / total : baixados >> 20;
    if (ultimo->exchange(passo) == passo) return;
    base::json::Valor v{base::json::Objeto{}};
    v.por("baixados", baixados);
    v.por("total", total);
    emitir(kEventoDeProgresso, v);
  };
}

}  // namespace

void registrar_comandos_do_atualizador(lib::Despachante& d, FacilidadesDoShell shell) {
  auto s = std::make_shared<const FacilidadesDoShell>(std::move(shell));
  d.registrar_comando("plugin:atualizador|verificar", [s]() -> std::expected<base::json::Valor, std::string> {
    if (!s->atualizador) return base::json::Valor();
    auto v = s->atualizador->verificar();
    if (!v) return std::unexpected(std::move(v.error()));
    return *v ? como_valor(**v) : base::json::Valor();
  });
  d.registrar_comando("plugin:atualizador|baixar_e_instalar",
                      [s](lib::Pedido& pedido, const std::string& versao) -> std::expected<void, std::string> {
                        if (!s->atualizador) return std::unexpected(std::string("este programa não tem atualizador"));
                        s->atualizador->baixar_e_instalar(
                            versao, progresso_em_eventos(*s),
                            [r = pedido.adiar()](std::expected<void, std::string> fim) {
                              if (fim)
                                r(std::string("null"));
                              else
                                r(std::unexpected(std::move(fim.error())));
                            });
                        return {};
                      });
  d.registrar_comando("plugin:processo|reiniciar", [s]() -> std::expected<void, std::string> {
    if (!s->reiniciar) return std::unexpected(std::string("este programa não reinicia pela página"));
    // A restart never cuts a dictation short: it waits, like an install, until none runs. The answer leaves
    // first: the restart is posted to the main loop.
    if (s->portao)
      s->portao->quando_ocioso(s->reiniciar);
    else
      s->reiniciar();
    return {};
  });
}

}  // namespace vozelo::atualizacao
