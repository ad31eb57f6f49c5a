/*
 * Answers questions about a window through the platform's interface, without keeping any state.
 * Window 0 stands for no window and is answered here, before the platform is asked. Titles and
 * executable names pass through UTF-8 repair, as they come from other programs.
 */
#include "foco/foco.hpp"

#include <fmt/format.h>

#include "base/utf8.hpp"

namespace vozelo::foco {

std::string cortar_titulo(std::string_view titulo) {
  const std::string valido = base::utf8_saneado(titulo);
  std::size_t unidades = 0;
  std::size_t pos = 0;
  std::size_t fim = 0;
  while (pos < valido.size()) {
    const auto ponto = base::proximo_ponto(valido, pos);
    if (!ponto) break;
    // A character above U+FFFF takes two UTF-16 units: after 510 units, such a character would
    // make 512, so the cut falls before it.
    unidades += *ponto > 0xFFFF ? 2 : 1;
    if (unidades > kUnidadesDoTitulo) break;
    // Moves only once the character has fit, so `fim` stays on a character boundary.
    fim = pos;
  }
  return valido.substr(0, fim);
}

bool e_menu_iniciar(JanelaEmFoco& foco, IdDeJanela janela) { return janela != 0 && foco.e_menu_iniciar(janela); }

std::pair<std::string, std::string> app_da_janela(JanelaEmFoco& foco, IdDeJanela janela) {
  if (janela == 0) return {};
  IdDeJanela raiz = foco.dono_raiz(janela);
  if (raiz == 0) raiz = janela;
  std::string titulo = cortar_titulo(foco.titulo(raiz).value_or(""));
  std::string exe = base::utf8_saneado(foco.executavel(raiz).value_or(""));
  return {std::move(exe), std::move(titulo)};
}

bool janela_e_nossa(JanelaEmFoco& foco, IdDeJanela janela) { return janela != 0 && foco.e_nossa(janela); }

std::string descrever_janela(JanelaEmFoco& foco, IdDeJanela janela, std::uint64_t meu_pid) {
  if (janela == 0) return "nenhuma";
  return fmt::format("hwnd={:#x} classe={} pid={} (eu={})", janela,
                     base::utf8_saneado(foco.classe(janela).value_or("")), foco.processo(janela).value_or(0),
                     meu_pid);
}

}  // namespace vozelo::foco
