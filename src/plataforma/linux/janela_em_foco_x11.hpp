// The foreground window on X11 (EWMH): the active window is the window manager's `_NET_ACTIVE_WINDOW`;
// with no EWMH window manager running, the window with the input focus walked up to its top-level. The
// owner chain is `WM_TRANSIENT_FOR`; the title `_NET_WM_NAME`, else `WM_NAME`; the executable comes from
// `_NET_WM_PID` and `/proc/PID/exe`, named as the core's tables name programs (`nome_de_executavel`); the
// class is the class part of `WM_CLASS`. Activating asks the window manager (`_NET_ACTIVE_WINDOW` client
// message) or, without one, sets the input focus, then polls until the window is the active one.
//
// A window that is gone answers the failure value of each query: XCB reports each request's error with its
// reply. There is no start menu on X11. The desktop is the root, or a window whose `_NET_WM_WINDOW_TYPE`
// (on itself or on its top-level) names `_NET_WM_WINDOW_TYPE_DESKTOP` first.
//
// Threads: any thread; one lock around the connection, released between the polls of `ativar`.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "plataforma/janela_em_foco.hpp"

namespace vozelo::plataforma::linux {

class ConexaoXcb;

struct EsperaDeAtivacao {
  std::chrono::milliseconds minimo{60};
  std::chrono::milliseconds maximo{200};
  std::chrono::milliseconds passo{10};
};

class JanelaEmFocoX11 final : public JanelaEmFoco {
 public:
  explicit JanelaEmFocoX11(EsperaDeAtivacao espera = {});
  ~JanelaEmFocoX11() override;
  JanelaEmFocoX11(const JanelaEmFocoX11&) = delete;
  JanelaEmFocoX11& operator=(const JanelaEmFocoX11&) = delete;

  IdDeJanela ativa() override;
  IdDeJanela dono_raiz(IdDeJanela janela) override;
  std::optional<std::string> titulo(IdDeJanela janela) override;
  std::optional<std::string> executavel(IdDeJanela janela) override;
  std::optional<std::string> classe(IdDeJanela janela) override;
  std::optional<std::uint64_t> processo(IdDeJanela janela) override;
  bool e_nossa(IdDeJanela janela) override;
  bool existe(IdDeJanela janela) override;
  bool ativar(IdDeJanela janela) override;
  bool e_menu_iniciar(IdDeJanela janela) override;
  bool e_area_de_trabalho(IdDeJanela janela) override;

 private:
  IdDeJanela ativa_sob_trava();
  std::optional<std::uint64_t> processo_sob_trava(IdDeJanela janela);

  EsperaDeAtivacao espera_;
  std::mutex trava_;
  std::unique_ptr<ConexaoXcb> x_;
};

// The class part of a WM_CLASS value ("instance\0class\0"), the instance part when the class is empty
// (Terminator sets no class); empty when it has neither.
std::string classe_de_wm_class(std::string_view valor);

// The base name of a /proc/PID/exe link target (" (deleted)" of a replaced executable dropped).
std::string nome_base_do_executavel(std::string_view alvo_do_link);

}  // namespace vozelo::plataforma::linux
