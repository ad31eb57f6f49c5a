#include "plataforma/linux/janela_em_foco_x11.hpp"

#include <limits.h>
#include <unistd.h>

#include <array>
#include <thread>

#include "base/utf8.hpp"
#include "plataforma/linux/conexao_xcb.hpp"
#include "plataforma/nomes_dos_programas.hpp"

namespace vozelo::plataforma::linux {
namespace {

using Relogio = std::chrono::steady_clock;

// Owner chains and window trees are short; a loop made by a misbehaving client must not hang the probe.
constexpr int kPassosMaximos = 32;

std::optional<xcb_window_t> janela_x(IdDeJanela j) {
  if (j == 0 || j > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<xcb_window_t>(j);
}

std::string latin1_para_utf8(std::string_view bytes) {
  std::string s;
  for (const unsigned char b : bytes) base::anexar_ponto(s, b);
  return s;
}

// A running EWMH window manager leaves a check window on the root that names itself.
bool ha_gerenciador(ConexaoXcb& x) {
  const xcb_atom_t check = x.atomo("_NET_SUPPORTING_WM_CHECK");
  const auto w = x.valor_32(x.raiz(), check, XCB_ATOM_WINDOW);
  if (!w || *w == XCB_WINDOW_NONE) return false;
  const auto eco = x.valor_32(*w, check, XCB_ATOM_WINDOW);
  return eco && *eco == *w;
}

// The child of the root that contains the window (the window itself when it is a top-level).
std::optional<xcb_window_t> topo(ConexaoXcb& x, xcb_window_t w) {
  for (int i = 0; i < kPassosMaximos; ++i) {
    const auto p = x.pai(w);
    if (!p) return std::nullopt;
    if (*p == x.raiz() || *p == XCB_WINDOW_NONE) return w;
    w = *p;
  }
  return std::nullopt;
}

std::string nome_da_maquina() {
  std::array<char, HOST_NAME_MAX + 1> nome{};
  if (gethostname(nome.data(), nome.size() - 1) != 0) return {};
  return nome.data();
}

}  // namespace

std::string classe_de_wm_class(std::string_view valor) {
  const auto fim_da_instancia = valor.find('\0');
  if (fim_da_instancia == std::string_view::npos) return {};
  std::string_view classe = valor.substr(fim_da_instancia + 1);
  if (const auto fim = classe.find('\0'); fim != std::string_view::npos) classe = classe.substr(0, fim);
  // Some programs set only the instance part (Terminator leaves the class empty): it names them then.
  if (classe.empty()) classe = valor.substr(0, fim_da_instancia);
  return base::utf8_saneado(classe);
}

std::string nome_base_do_executavel(std::string_view alvo) {
  constexpr std::string_view kApagado = " (deleted)";
  if (alvo.ends_with(kApagado)) alvo.remove_suffix(kApagado.size());
  if (const auto barra = alvo.rfind('/'); barra != std::string_view::npos) alvo.remove_prefix(barra + 1);
  return std::string(alvo);
}

JanelaEmFocoX11::JanelaEmFocoX11(EsperaDeAtivacao espera)
    : espera_(espera), x_(std::make_unique<ConexaoXcb>()) {}

JanelaEmFocoX11::~JanelaEmFocoX11() = default;

IdDeJanela JanelaEmFocoX11::ativa() {
  std::lock_guard t(trava_);
  return ativa_sob_trava();
}

IdDeJanela JanelaEmFocoX11::ativa_sob_trava() {
  ConexaoXcb& x = *x_;
  xcb_connection_t* c = x.conexao();
  if (!c) return 0;
  if (ha_gerenciador(x)) return x.valor_32(x.raiz(), x.atomo("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW).value_or(0);
  xcb_generic_error_t* erro = nullptr;
  RespostaXcb<xcb_get_input_focus_reply_t> foco(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), &erro));
  std::free(erro);
  // None and PointerRoot name no window.
  if (!foco || foco->focus == XCB_WINDOW_NONE || foco->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
      foco->focus == x.raiz())
    return 0;
  return topo(x, foco->focus).value_or(0);
}

IdDeJanela JanelaEmFocoX11::dono_raiz(IdDeJanela janela) {
  const auto w = janela_x(janela);
  if (!w) return 0;
  std::lock_guard t(trava_);
  ConexaoXcb& x = *x_;
  if (!x.existe(*w)) return 0;
  xcb_window_t atual = *w;
  for (int i = 0; i < kPassosMaximos; ++i) {
    const auto dono = x.valor_32(atual, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    // An owner that is the root, itself or gone ends the chain where it is.
    if (!dono || *dono == XCB_WINDOW_NONE || *dono == x.raiz() || *dono == atual || !x.existe(*dono)) break;
    atual = *dono;
  }
  return atual;
}

std::optional<std::string> JanelaEmFocoX11::titulo(IdDeJanela janela) {
  const auto w = janela_x(janela);
  if (!w) return std::nullopt;
  std::lock_guard t(trava_);
  ConexaoXcb& x = *x_;
  const xcb_atom_t utf8 = x.atomo("UTF8_STRING");
  if (const auto p = x.propriedade(*w, x.atomo("_NET_WM_NAME"), utf8); p && p->formato == 8)
    return base::utf8_saneado(p->bytes);
  const auto p = x.propriedade(*w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
  if (!p || p->formato != 8) return std::nullopt;
  // STRING is Latin-1; COMPOUND_TEXT agrees with it on everything but escape sequences.
  if (p->tipo == utf8) return base::utf8_saneado(p->bytes);
  return latin1_para_utf8(p->bytes);
}

std::optional<std::string> JanelaEmFocoX11::executavel(IdDeJanela janela) {
  const auto w = janela_x(janela);
  if (!w) return std::nullopt;
  std::optional<std::uint64_t> pid;
  {
    std::lock_guard t(trava_);
    pid = processo_sob_trava(janela);
    // A client of another machine names a process of that machine.
    const auto maquina = x_->propriedade(*w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_ANY);
    if (pid && maquina && maquina->formato == 8) {
      std::string_view m = maquina->bytes;
      if (const auto fim = m.find('\0'); fim != std::string_view::npos) m = m.substr(0, fim);
      if (!m.empty() && m != nome_da_maquina()) pid.reset();
    }
  }
  if (!pid) return std::nullopt;
  std::array<char, PATH_MAX> alvo{};
  const auto link = "/proc/" + std::to_string(*pid) + "/exe";
  const ssize_t n = readlink(link.c_str(), alvo.data(), alvo.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= alvo.size()) return std::nullopt;
  const std::string base = nome_base_do_executavel(std::string_view(alvo.data(), static_cast<std::size_t>(n)));
  if (base.empty()) return std::nullopt;
  return nome_de_executavel(base::utf8_saneado(base));
}

std::optional<std::string> JanelaEmFocoX11::classe(IdDeJanela janela) {
  const auto w = janela_x(janela);
  if (!w) return std::nullopt;
  std::lock_guard t(trava_);
  const auto p = x_->propriedade(*w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  if (!p || p->formato != 8) return std::nullopt;
  return classe_de_wm_class(p->bytes);
}

std::optional<std::uint64_t> JanelaEmFocoX11::processo(IdDeJanela janela) {
  std::lock_guard t(trava_);
  return processo_sob_trava(janela);
}

std::optional<std::uint64_t> JanelaEmFocoX11::processo_sob_trava(IdDeJanela janela) {
  const auto w = janela_x(janela);
  if (!w) return std::nullopt;
  const auto pid = x_->valor_32(*w, x_->atomo("_NET_WM_PID"), XCB_ATOM_CARDINAL);
  if (!pid || *pid == 0) return std::nullopt;
  return *pid;
}

bool JanelaEmFocoX11::e_nossa(IdDeJanela janela) {
  const auto w = janela_x(janela);
  if (!w) return false;
  const std::uint64_t eu = static_cast<std::uint64_t>(getpid());
  {
    std::lock_guard t(trava_);
    if (processo_sob_trava(janela) == eu) return true;
    // Under a reparenting window manager the top-level is its frame, which names no process.
    if (const auto alto = topo(*x_, *w); alto && *alto != *w && processo_sob_trava(*alto) == eu) return true;
  }
  const IdDeJanela dono = dono_raiz(janela);
  if (dono == 0 || dono == janela) return false;
  std::lock_guard t(trava_);
  return processo_sob_trava(dono) == eu;
}

bool JanelaEmFocoX11::existe(IdDeJanela janela) {
  const auto w = janela_x(janela);
  if (!w) return false;
  std::lock_guard t(trava_);
  return x_->existe(*w);
}

bool JanelaEmFocoX11::ativar(IdDeJanela janela) {
  const auto w = janela_x(janela);
  if (!w) return false;
  const auto inicio = Relogio::now();
  {
    std::lock_guard t(trava_);
    ConexaoXcb& x = *x_;
    xcb_connection_t* c = x.conexao();
    if (!c || !x.existe(*w)) return false;
    xcb_void_cookie_t pedido;
    if (ha_gerenciador(x)) {
      xcb_client_message_event_t ev{};
      ev.response_type = XCB_CLIENT_MESSAGE;
      ev.format = 32;
      ev.window = *w;
      ev.type = x.atomo("_NET_ACTIVE_WINDOW");
      ev.data.data32[0] = 2;  // the request comes from a user's action (as a pager's), so it is not refused
      ev.data.data32[1] = XCB_CURRENT_TIME;
      pedido = xcb_send_event_checked(c, 0, x.raiz(),
                                      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                      reinterpret_cast<const char*>(&ev));
    } else {
      const std::uint32_t acima = XCB_STACK_MODE_ABOVE;
      xcb_configure_window(c, *w, XCB_CONFIG_WINDOW_STACK_MODE, &acima);
      pedido = xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_POINTER_ROOT, *w, XCB_CURRENT_TIME);
    }
    if (xcb_generic_error_t* erro = xcb_request_check(c, pedido)) {
      std::free(erro);
      return false;
    }
  }
  while (true) {
    std::this_thread::sleep_for(espera_.passo);
    const auto passou = Relogio::now() - inicio;
    bool ja = false;
    {
      std::lock_guard t(trava_);
      ja = ativa_sob_trava() == janela;
    }
    if (ja && passou >= espera_.minimo) return true;
    if (ja) {
      std::this_thread::sleep_for(espera_.minimo - passou);
      return true;
    }
    if (passou >= espera_.maximo) return false;
  }
}

bool JanelaEmFocoX11::e_menu_iniciar(IdDeJanela) { return false; }

bool JanelaEmFocoX11::e_area_de_trabalho(IdDeJanela janela) {
  const auto w = janela_x(janela);
  if (!w) return false;
  std::lock_guard t(trava_);
  ConexaoXcb& x = *x_;
  if (!x.conexao()) return false;
  if (*w == x.raiz()) return true;
  const xcb_atom_t tipo = x.atomo("_NET_WM_WINDOW_TYPE");
  const xcb_atom_t desktop = x.atomo("_NET_WM_WINDOW_TYPE_DESKTOP");
  if (desktop == XCB_ATOM_NONE) return false;
  // The types are listed by preference: the first is the one the window is. A window manager that frames
  // it leaves the type on the client, which the active window names; without one the focus is walked up.
  const auto e_desktop = [&](xcb_window_t j) { return x.valor_32(j, tipo, XCB_ATOM_ATOM) == desktop; };
  if (e_desktop(*w)) return true;
  const auto alto = topo(x, *w);
  return alto && *alto != *w && e_desktop(*alto);
}

}  // namespace vozelo::plataforma::linux
