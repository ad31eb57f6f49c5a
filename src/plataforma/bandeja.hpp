// The tray icon with its menu. Main thread only. `criar` shows the icon once for the life of the process;
// its handlers run on the main thread. No tray host in the session is not an error: `criar` then answers
// false and the program goes on without an icon. A host that appears or goes away later (a tray extension
// turned on or off, a panel restarted) is told through `ao_mudar_hospedeiro`, on the main thread, once per
// change. An error is a menu or icon that could not be built.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vozelo::plataforma {

struct ItemDoMenu {
  std::string id;
  std::string rotulo;
  bool habilitado = true;
};

struct EventoDaBandeja {
  enum class Tipo { clique, clique_duplo, entrou, moveu, saiu };
  enum class Botao { esquerdo, direito, meio };
  Tipo tipo = Tipo::clique;
  Botao botao = Botao::esquerdo;
  bool subiu = true;  // for a click: the button went up (false: went down)
};

struct AtributosDaBandeja {
  std::string id;
  std::string dica;
  std::vector<ItemDoMenu> menu;
  bool menu_no_clique_esquerdo = false;
  std::function<void(std::string_view id_do_item)> ao_menu;
  std::function<void(const EventoDaBandeja&)> ao_clicar;
  std::function<void(bool ha_hospedeiro)> ao_mudar_hospedeiro;
};

class Bandeja {
 public:
  virtual ~Bandeja() = default;
  // true: the icon is shown; false: the session has no tray host.
  virtual std::expected<bool, std::string> criar(AtributosDaBandeja atributos) = 0;
};

}  // namespace vozelo::plataforma
