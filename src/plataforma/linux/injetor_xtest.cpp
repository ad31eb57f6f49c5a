#include "plataforma/linux/injetor_xtest.hpp"

#include <xcb/xtest.h>
#include <fmt/format.h>

#include <array>
#include <optional>
#include <vector>

#include "plataforma/linux/conexao_xcb.hpp"
#include "plataforma/linux/janela_em_foco_x11.hpp"
#include "plataforma/nomes_dos_programas.hpp"

namespace vozelo::plataforma::linux {
namespace {

constexpr unsigned kControl = 0xffe3;  // XK_Control_L
constexpr unsigned kShift = 0xffe1;    // XK_Shift_L
constexpr unsigned kV = 0x0076;        // XK_v
constexpr unsigned kEscape = 0xff1b;   // XK_Escape

// The keycode that types a keysym, read from the current keyboard mapping (the layout may have changed
// since the last call): a key whose unshifted symbol it is, else any key that has it.
std::optional<std::uint8_t> codigo_da_tecla(xcb_connection_t* c, unsigned keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const std::uint8_t primeiro = setup->min_keycode;
  const int quantos = setup->max_keycode - setup->min_keycode + 1;
  RespostaXcb<xcb_get_keyboard_mapping_reply_t> r(xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, primeiro, static_cast<std::uint8_t>(quantos)), nullptr));
  if (!r || r->keysyms_per_keycode == 0) return std::nullopt;
  const xcb_keysym_t* simbolos = xcb_get_keyboard_mapping_keysyms(r.get());
  const int n = xcb_get_keyboard_mapping_keysyms_length(r.get());
  const int por_tecla = r->keysyms_per_keycode;
  std::optional<std::uint8_t> qualquer;
  for (int i = 0; i < n; ++i) {
    if (simbolos[i] != keysym) continue;
    const auto codigo = static_cast<std::uint8_t>(primeiro + i / por_tecla);
    if (i % por_tecla == 0) return codigo;
    if (!qualquer) qualquer = codigo;
  }
  return qualquer;
}

FalhaDeTecla ao_preparar(std::string texto) { return FalhaDeTecla{true, std::move(texto)}; }

}  // namespace

std::expected<void, std::string> enviar_gesto(
    std::span<const TeclaDoGesto> teclas,
    const std::function<std::expected<void, std::string>(std::uint8_t, bool)>& enviar) {
  std::vector<TeclaDoGesto> baixas;
  const auto soltar_todas = [&] {
    for (auto i = baixas.rbegin(); i != baixas.rend(); ++i) (void)enviar(i->codigo, false);
    baixas.clear();
  };
  for (const TeclaDoGesto& t : teclas) {
    if (auto r = enviar(t.codigo, true); !r) {
      soltar_todas();
      return r;
    }
    baixas.push_back(t);
  }
  while (!baixas.empty()) {
    const TeclaDoGesto t = baixas.back();
    if (auto r = enviar(t.codigo, false); !r) {
      // This key's release was refused; the keys under it are still let go.
      baixas.pop_back();
      soltar_todas();
      return r;
    }
    baixas.pop_back();
  }
  return {};
}

InjetorXTest::InjetorXTest() : x_(std::make_unique<ConexaoXcb>()) {}
InjetorXTest::~InjetorXTest() = default;

std::expected<void, FalhaDeTecla> InjetorXTest::colar(IdDeJanela alvo) {
  AtalhoDeColar atalho = AtalhoDeColar::ctrl_v;
  if (alvo != 0 && alvo <= 0xFFFFFFFFu) {
    std::lock_guard t(trava_);
    if (const auto p = x_->propriedade(static_cast<xcb_window_t>(alvo), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING))
      atalho = atalho_de_colar(classe_de_wm_class(p->bytes));
  }
  if (atalho == AtalhoDeColar::ctrl_shift_v) {
    constexpr std::array<unsigned, 3> simbolos{kControl, kShift, kV};
    constexpr std::array<const char*, 3> nomes{"Ctrl", "Shift", "V"};
    return tocar(simbolos, nomes);
  }
  constexpr std::array<unsigned, 2> simbolos{kControl, kV};
  constexpr std::array<const char*, 2> nomes{"Ctrl", "V"};
  return tocar(simbolos, nomes);
}

std::expected<void, FalhaDeTecla> InjetorXTest::esc() {
  constexpr std::array<unsigned, 1> simbolos{kEscape};
  constexpr std::array<const char*, 1> nomes{"Esc"};
  return tocar(simbolos, nomes);
}

std::expected<void, FalhaDeTecla> InjetorXTest::tocar(std::span<const unsigned> keysyms,
                                                      std::span<const char* const> nomes) {
  std::lock_guard t(trava_);
  xcb_connection_t* c = x_->conexao();
  if (!c) return std::unexpected(ao_preparar("sem conexão com o servidor X"));
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
  if (!xtest || !xtest->present) return std::unexpected(ao_preparar("o servidor X não tem a extensão XTEST"));
  std::vector<TeclaDoGesto> teclas;
  for (std::size_t i = 0; i < keysyms.size(); ++i) {
    const auto codigo = codigo_da_tecla(c, keysyms[i]);
    if (!codigo) return std::unexpected(ao_preparar(fmt::format("o teclado não tem a tecla {}", nomes[i])));
    teclas.push_back({*codigo, nomes[i]});
  }
  const xcb_window_t raiz = x_->raiz();
  const auto enviar = [&](std::uint8_t codigo, bool baixa) -> std::expected<void, std::string> {
    const auto pedido = xcb_test_fake_input_checked(c, baixa ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codigo,
                                                    XCB_CURRENT_TIME, raiz, 0, 0, 0);
    if (xcb_generic_error_t* erro = xcb_request_check(c, pedido)) {
      const int codigo_do_erro = erro->error_code;
      std::free(erro);
      const char* nome = "?";
      for (const auto& tecla : teclas)
        if (tecla.codigo == codigo) nome = tecla.nome;
      return std::unexpected(fmt::format("o servidor X recusou a tecla {} (erro {})", nome, codigo_do_erro));
    }
    if (xcb_connection_has_error(c) != 0) return std::unexpected(std::string("a conexão com o servidor X caiu"));
    return {};
  };
  if (auto r = enviar_gesto(teclas, enviar); !r) return std::unexpected(FalhaDeTecla{false, std::move(r.error())});
  return {};
}

}  // namespace vozelo::plataforma::linux
