// The tray icon on libayatana-appindicator3 (StatusNotifierItem), showing the program's own icon (the one
// carried inside it, written to the user's runtime folder and named to the host by its icon theme path).
// Main thread only. A session without a
// StatusNotifier host has no tray: `criar` answers false and the indicator waits unseen; the watcher's name
// on the session bus is watched from then on, and its coming and going is told. Such hosts open the
// menu on a click themselves and report no left click, so `ao_clicar` is never called; a middle click
// activates the menu's first item instead.
#pragma once

#include <memory>

#include "plataforma/bandeja.hpp"

namespace vozelo::plataforma {

class BandejaIndicador final : public Bandeja {
 public:
  BandejaIndicador();
  ~BandejaIndicador() override;
  BandejaIndicador(const BandejaIndicador&) = delete;
  BandejaIndicador& operator=(const BandejaIndicador&) = delete;

  std::expected<bool, std::string> criar(AtributosDaBandeja atributos) override;

 private:
  struct Interno;
  std::unique_ptr<Interno> interno_;
};

}  // namespace vozelo::plataforma
