#include "plataforma/linux/injetor_xtest.hpp"

#include <xcb/xtest.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <thread>
#include <vector>

#include "plataforma/linux/conexao_xcb.hpp"
#include "plataforma/linux/teclas_x11.hpp"

namespace vozelo::plataforma::linux {
namespace {

constexpr unsigned kControl = 0xffe3;  // XK_Control_L
constexpr unsigned kShift = 0xffe1;    // XK_Shift_L
constexpr unsigned kV = 0x0076;        // XK_v
constexpr unsigned kVMaiusculo = 0x0056;  // XK_V
constexpr unsigned kInsert = 0xff63;   // XK_Insert
constexpr unsigned kEscape = 0xff1b;   // XK_Escape

// The keyboard mapping as the server has it now (the layout may have changed since the last call).
struct MapaDoTeclado {
  RespostaXcb<xcb_get_keyboard_mapping_reply_t> resposta;
  std::uint8_t primeiro = 0;
  std::uint8_t ultimo = 0;

  explicit MapaDoTeclado(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    primeiro = setup->min_keycode;
    ultimo = setup->max_keycode;
    const int quantos = setup->max_keycode - setup->min_keycode + 1;
    resposta.reset(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, primeiro, static_cast<std::uint8_t>(quantos)), nullptr));
    if (resposta && resposta->keysyms_per_keycode == 0) resposta.reset();
  }
  std::span<const xcb_keysym_t> simbolos() const {
    if (!resposta) return {};
    return {xcb_get_keyboard_mapping_keysyms(resposta.get()),
            static_cast<std::size_t>(xcb_get_keyboard_mapping_keysyms_length(resposta.get()))};
  }
  int por_tecla() const { return resposta ? resposta->keysyms_per_keycode : 1; }
  // The symbols of one keycode (empty when out of the map).
  std::span<const xcb_keysym_t> da_tecla(unsigned codigo) const {
    const auto todos = simbolos();
    const auto largura = static_cast<std::size_t>(por_tecla());
    const std::size_t inicio = (codigo - primeiro) * largura;
    if (codigo < primeiro || inicio + largura > todos.size()) return {};
    return todos.subspan(inicio, largura);
  }
};

// The keyboard group in force now (0 = the first layout), from the state the server reports with the
// pointer; 0 when it does not answer.
unsigned grupo_ativo(xcb_connection_t* c, xcb_window_t raiz) {
  RespostaXcb<xcb_query_pointer_reply_t> r(xcb_query_pointer_reply(c, xcb_query_pointer(c, raiz), nullptr));
  return r ? (r->mask >> 13) & 3u : 0;
}

}  // namespace

std::optional<std::uint8_t> codigo_que_digita(std::span<const xcb_keysym_t> simbolos, int por_tecla,
                                              std::uint8_t primeiro, unsigned grupo, unsigned keysym) {
  if (por_tecla <= 0) return std::nullopt;
  const auto largura = static_cast<std::size_t>(por_tecla);
  for (std::size_t inicio = 0; inicio + largura <= simbolos.size(); inicio += largura) {
    const auto tecla = simbolos.subspan(inicio, largura);
    // The core map lists group 1's two levels, then group 2's; a key with a single group gives it in every
    // group (the server wraps the group into the key's range).
    const bool so_um_grupo = std::all_of(tecla.begin() + std::min<std::size_t>(2, largura), tecla.end(),
                                         [](xcb_keysym_t k) { return k == 0; });
    std::optional<std::size_t> coluna;
    if (grupo == 0 || so_um_grupo)
      coluna = 0;
    else if (grupo == 1 && largura > 2)
      coluna = 2;
    if (coluna && tecla[*coluna] == keysym) return static_cast<std::uint8_t>(primeiro + inicio / largura);
  }
  return std::nullopt;
}

namespace {

// A keycode no key of the layout uses (every symbol empty) and that is not down, for a symbol the layout
// lacks; the highest one, far from the keys a keyboard really has.
std::optional<std::uint8_t> codigo_livre(const MapaDoTeclado& mapa, const xcb_query_keymap_reply_t* abaixo) {
  for (unsigned codigo = mapa.ultimo; codigo > mapa.primeiro; --codigo) {
    const auto tecla = mapa.da_tecla(codigo);
    if (tecla.empty() || !std::ranges::all_of(tecla, [](xcb_keysym_t k) { return k == 0; })) continue;
    if (abaixo && (abaixo->keys[codigo / 8] & (1u << (codigo % 8))) != 0) continue;
    return static_cast<std::uint8_t>(codigo);
  }
  return std::nullopt;
}

struct TeclaAbaixo {
  std::uint8_t codigo;
  std::uint32_t virtual_;
};

// Every key down on the display now that has a virtual key (by its unshifted symbol); nothing when the
// server does not answer.
std::optional<std::vector<TeclaAbaixo>> teclas_abaixo(xcb_connection_t* c) {
  RespostaXcb<xcb_query_keymap_reply_t> estado(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
  if (!estado) return std::nullopt;
  const MapaDoTeclado mapa(c);
  const auto simbolos = mapa.simbolos();
  std::vector<TeclaAbaixo> abaixo;
  for (unsigned codigo = mapa.primeiro; codigo < 256; ++codigo) {
    if ((estado->keys[codigo / 8] & (1u << (codigo % 8))) == 0) continue;
    const std::size_t i = (codigo - mapa.primeiro) * static_cast<std::size_t>(mapa.por_tecla());
    if (i >= simbolos.size()) continue;
    if (const auto vk = tecla_virtual_do_keysym(simbolos[i]))
      abaixo.push_back({static_cast<std::uint8_t>(codigo), *vk});
  }
  return abaixo;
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

InjetorXTest::InjetorXTest(std::chrono::milliseconds espera_do_emprestimo)
    : espera_do_emprestimo_(espera_do_emprestimo), x_(std::make_unique<ConexaoXcb>()) {}
InjetorXTest::~InjetorXTest() = default;

std::expected<void, FalhaDeTecla> InjetorXTest::colar(AtalhoDeColar atalho) {
  if (atalho == AtalhoDeColar::ctrl_shift_v) {
    constexpr std::array<unsigned, 3> simbolos{kControl, kShift, kV};
    constexpr std::array<const char*, 3> nomes{"Ctrl", "Shift", "V"};
    return tocar(simbolos, nomes);
  }
  if (atalho == AtalhoDeColar::shift_insert) {
    constexpr std::array<unsigned, 2> simbolos{kShift, kInsert};
    constexpr std::array<const char*, 2> nomes{"Shift", "Insert"};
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

std::expected<xcb_connection_t*, FalhaDeTecla> InjetorXTest::com_xtest() {
  xcb_connection_t* c = x_->conexao();
  if (!c) return std::unexpected(ao_preparar("sem conexão com o servidor X"));
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
  if (!xtest || !xtest->present) return std::unexpected(ao_preparar("o servidor X não tem a extensão XTEST"));
  return c;
}

std::expected<void, std::string> InjetorXTest::enviar(xcb_connection_t* c, std::uint8_t codigo, bool baixa,
                                                      const char* nome) {
  const auto pedido = xcb_test_fake_input_checked(c, baixa ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codigo, XCB_CURRENT_TIME,
                                                  x_->raiz(), 0, 0, 0);
  if (xcb_generic_error_t* erro = xcb_request_check(c, pedido)) {
    const int codigo_do_erro = erro->error_code;
    std::free(erro);
    return std::unexpected(fmt::format("o servidor X recusou a tecla {} (erro {})", nome, codigo_do_erro));
  }
  if (xcb_connection_has_error(c) != 0) return std::unexpected(std::string("a conexão com o servidor X caiu"));
  return {};
}

std::expected<void, FalhaDeTecla> InjetorXTest::tocar(std::span<const unsigned> keysyms,
                                                      std::span<const char* const> nomes) {
  std::lock_guard t(trava_);
  const auto c = com_xtest();
  if (!c) return std::unexpected(c.error());
  const MapaDoTeclado mapa(*c);
  const unsigned grupo = grupo_ativo(*c, x_->raiz());
  std::vector<TeclaDoGesto> teclas;
  std::optional<std::uint8_t> emprestada;
  for (std::size_t i = 0; i < keysyms.size(); ++i) {
    auto codigo = codigo_que_digita(mapa.simbolos(), mapa.por_tecla(), mapa.primeiro, grupo, keysyms[i]);
    // A layout without the letter (Cyrillic, Greek), or with it only in a group not in force: a keycode no
    // key uses types it for this keystroke, as the tools that type for users do. Only the last key of a
    // keystroke is a letter; a modifier on a borrowed keycode would modify nothing.
    if (!codigo && i + 1 == keysyms.size() && !emprestada) {
      RespostaXcb<xcb_query_keymap_reply_t> abaixo(xcb_query_keymap_reply(*c, xcb_query_keymap(*c), nullptr));
      if (const auto livre = codigo_livre(mapa, abaixo.get()); livre && emprestar(*c, *livre, mapa.por_tecla(), keysyms[i]))
        codigo = emprestada = livre;
    }
    if (!codigo) return std::unexpected(ao_preparar(fmt::format("o teclado não tem a tecla {}", nomes[i])));
    teclas.push_back({*codigo, nomes[i]});
  }
  const auto enviar_uma = [&](std::uint8_t codigo, bool baixa) {
    const char* nome = "?";
    for (const auto& tecla : teclas)
      if (tecla.codigo == codigo) nome = tecla.nome;
    return enviar(*c, codigo, baixa, nome);
  };
  auto r = enviar_gesto(teclas, enviar_uma);
  if (emprestada) {
    // The target reads the symbol of the key when it handles the event, and a toolkit reads the changed map
    // only then: the keycode keeps the letter until it has surely been handled.
    std::this_thread::sleep_for(espera_do_emprestimo_);
    (void)emprestar(*c, *emprestada, mapa.por_tecla(), 0);
  }
  if (!r) return std::unexpected(FalhaDeTecla{false, std::move(r.error())});
  return {};
}

bool InjetorXTest::emprestar(xcb_connection_t* c, std::uint8_t codigo, int por_tecla, unsigned keysym) {
  // The letter in both levels' forms (lower case, upper case with Shift); 0 clears the keycode again.
  std::vector<xcb_keysym_t> simbolos(static_cast<std::size_t>(std::max(por_tecla, 2)), 0);
  simbolos[0] = keysym;
  simbolos[1] = keysym == kV ? kVMaiusculo : keysym;
  const auto pedido = xcb_change_keyboard_mapping_checked(c, 1, codigo, static_cast<std::uint8_t>(simbolos.size()),
                                                          simbolos.data());
  if (xcb_generic_error_t* erro = xcb_request_check(c, pedido)) {
    std::free(erro);
    return false;
  }
  return true;
}

std::expected<std::vector<std::uint32_t>, FalhaDeTecla> InjetorXTest::seguradas(std::span<const std::uint32_t> teclas) {
  std::lock_guard t(trava_);
  xcb_connection_t* c = x_->conexao();
  if (!c) return std::unexpected(ao_preparar("sem conexão com o servidor X"));
  const auto abaixo = teclas_abaixo(c);
  if (!abaixo) return std::unexpected(FalhaDeTecla{false, "o servidor X não disse quais teclas estão apertadas"});
  std::vector<std::uint32_t> r;
  for (const std::uint32_t tecla : teclas)
    if (std::ranges::any_of(*abaixo, [&](const TeclaAbaixo& a) { return a.virtual_ == tecla; })) r.push_back(tecla);
  return r;
}

std::expected<void, FalhaDeTecla> InjetorXTest::soltar(std::span<const std::uint32_t> teclas) {
  std::lock_guard t(trava_);
  const auto c = com_xtest();
  if (!c) return std::unexpected(c.error());
  const auto abaixo = teclas_abaixo(*c);
  if (!abaixo) return std::unexpected(FalhaDeTecla{false, "o servidor X não disse quais teclas estão apertadas"});
  // Every key is let go even when one is refused; the first refusal is the answer.
  std::expected<void, FalhaDeTecla> r;
  for (const TeclaAbaixo& a : *abaixo) {
    if (std::ranges::find(teclas, a.virtual_) == teclas.end()) continue;
    const std::string nome = fmt::format("de código {}", a.codigo);
    if (auto enviado = enviar(*c, a.codigo, false, nome.c_str()); !enviado && r)
      r = std::unexpected(FalhaDeTecla{false, std::move(enviado.error())});
  }
  return r;
}

}  // namespace vozelo::plataforma::linux
