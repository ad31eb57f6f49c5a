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

bool tratar_mensagem_do_shell(const FacilidadesDoShell& shell, std::string_view nome, std::string_view argumentos_json,
                              ResponderAoShell& responder) {
  if (nome == kMensagemVerificar) {
    if (!shell.atualizador || !shell.tarefas) {
      responder(true, "null");
      return true;
    }
    shell.tarefas->lancar([a = shell.atualizador, r = std::move(responder)] {
      auto v = a->verificar();
      if (!v)
        r(false, std::move(v.error()));
      else
        r(true, *v ? base::json::compacto(como_valor(**v)) : std::string("null"));
    });
    return true;
  }
  if (nome == kMensagemInstalar) {
    auto args = base::json::ler(argumentos_json);
    const base::json::Valor* versao = args ? args->membro("versao") : nullptr;
    if (!versao || !versao->texto()) {
      responder(false, "falta o texto da versão a instalar");
      return true;
    }
    if (!shell.atualizador || !shell.tarefas) {
      responder(false, "este programa não tem atualizador");
      return true;
    }
    shell.tarefas->lancar(
        [a = shell.atualizador, v = *versao->texto(), p = progresso_em_eventos(shell), r = std::move(responder)] {
          a->baixar_e_instalar(v, p, [r](std::expected<void, std::string> fim) {
            if (fim)
              r(true, "null");
            else
              r(false, std::move(fim.error()));
          });
        });
    return true;
  }
  if (nome == kMensagemReiniciar) {
    if (!shell.reiniciar) {
      responder(false, "este programa não reinicia pela página");
      return true;
    }
    responder(true, "null");
    // A restart never cuts a dictation short: it waits, like an install, until none runs.
    if (shell.portao)
      shell.portao->quando_ocioso(shell.reiniciar);
    else
      shell.reiniciar();
    return true;
  }
  return false;
}

}  // namespace vozelo::atualizacao
