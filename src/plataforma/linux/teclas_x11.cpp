/*
 * Watches the display's keys through two interchangeable loops, one on RECORD and one on XInput2
 * raw events, and can also tap Ctrl through XTest. Each loop runs on its own thread, reports once
 * through a promise whether it installed, then sleeps in `aguardar` until its X socket or the stop
 * eventfd becomes readable. Keycodes from both go through `entregar`, which turns them into
 * Windows virtual keys and calls the handler on that source's thread. The error handlers are
 * shared by the whole process and must be in place before a connection is opened, so both entry
 * points install them first.
 */
#include "plataforma/linux/teclas_x11.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "base/linha.hpp"
#include "lib/diario.hpp"
#include "plataforma/linux/porta_c.hpp"

namespace vozelo::plataforma::linux {
namespace {

// ---- error handling -------------------------------------------------------------------------------------

std::mutex& trava_das_conexoes() {
  // Allocated once and never destroyed, like the set below, so an error handler that runs while
  // the process is exiting still finds both.
  static auto* m = new std::mutex;
  return *m;
}
std::set<Display*>& nossas_conexoes() {
  static auto* s = new std::set<Display*>;
  return *s;
}
XErrorHandler tratador_anterior = nullptr;
XErrorHandler tratador_padrao = nullptr;
// Xlib calls the error handler on the thread that is reading the reply, so a per-thread value
// keeps one source's error from failing another source's check.
thread_local int ultimo_erro_x = 0;

// Chains only when the connection is not in our set and a handler other than Xlib's default was
// there before. Every other error is logged and swallowed, including one on a foreign connection
// whose previous handler was the default, since that one would end the process.
int tratar_erro_x(Display* d, XErrorEvent* e) {
  bool nossa;
  {
    // The lock covers only the lookup, so the chained handler and the log call run without it.
    std::lock_guard t(trava_das_conexoes());
    nossa = nossas_conexoes().contains(d);
  }
  if (!nossa && tratador_anterior != nullptr && tratador_anterior != tratador_padrao) return tratador_anterior(d, e);
  ultimo_erro_x = e->error_code;
  lib::escrever_no_diario(fmt::format("[hotkey] erro do X ignorado: codigo {}, pedido {}.{}", e->error_code,
                                      e->request_code, e->minor_code));
  return 0;
}

int ao_erro_x(Display* d, XErrorEvent* e) {
  return pela_porta("hotkey", 0, [&] { return tratar_erro_x(d, e); });
}

// A lost connection: Xlib's default would end the process. The connection's owner sees `morta` and stops.
void ao_perder_conexao(Display*, void* morta) {
  pela_porta("hotkey", [morta] { static_cast<std::atomic<bool>*>(morta)->store(true); });
}

// ---- connections ----------------------------------------------------------------------------------------

class Conexao {
 public:
  Conexao() : d_(XOpenDisplay(nullptr)) {
    if (!d_) return;
    // Xlib keeps the address of `morta_`, so the object must stay where it was built; deleting the
    // copy operations also rules out moves.
    XSetIOErrorExitHandler(d_, ao_perder_conexao, &morta_);
    std::lock_guard t(trava_das_conexoes());
    nossas_conexoes().insert(d_);
  }
  ~Conexao() {
    if (!d_) return;
    // After an I/O error the Display is not closed, because closing would talk to the server
    // again; it is only taken out of the set.
    if (!morta_) XCloseDisplay(d_);
    std::lock_guard t(trava_das_conexoes());
    nossas_conexoes().erase(d_);
  }
  Conexao(const Conexao&) = delete;
  Conexao& operator=(const Conexao&) = delete;
  Display* get() const { return d_; }
  explicit operator bool() const { return d_ != nullptr; }
  bool morta() const { return morta_; }

 private:
  Display* d_;
  std::atomic<bool> morta_{false};
};

// Whether the requests sent so far were accepted.
bool sincronizar_sem_erro(Display* d) {
  // Errors arrive asynchronously, so an old one may still be stored here. XSync waits for the
  // server to process everything sent, and the handler has run for any refusal by the time it
  // returns.
  ultimo_erro_x = 0;
  XSync(d, False);
  return ultimo_erro_x == 0;
}

// Wakes a thread blocked in `poll`. Nothing reads the counter back, so after one `acordar` the
// descriptor stays readable and a later wait cannot block; it serves for a single stop.
class Despertador {
 public:
  Despertador() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Despertador() {
    if (fd_ >= 0) close(fd_);
  }
  Despertador(const Despertador&) = delete;
  Despertador& operator=(const Despertador&) = delete;
  void acordar() const {
    const std::uint64_t um = 1;
    if (fd_ >= 0) (void)!write(fd_, &um, sizeof um);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Blocks until one of the connections has data or the stop is asked; false once the stop was asked.
bool aguardar(const std::vector<Display*>& conexoes, const Despertador& despertador, std::stop_token parar) {
  std::vector<pollfd> fds;
  for (Display* d : conexoes) fds.push_back({ConnectionNumber(d), POLLIN, 0});
  fds.push_back({despertador.fd(), POLLIN, 0});
  while (!parar.stop_requested()) {
    // There is no timeout. A hang-up or socket error also makes `poll` return, and the caller's
    // next Xlib read then discovers the lost connection.
    if (poll(fds.data(), fds.size(), -1) >= 0) return !parar.stop_requested();
    // A signal only restarts the wait, after another look at the stop flag; any other failure ends
    // the loop just as a stop would.
    if (errno != EINTR) return false;
  }
  return false;
}

// Xlib translates keycodes from a cached map; without this refresh, keys would keep their old
// meaning after a layout change.
void atualizar_mapa(XEvent& ev) {
  if (ev.type == MappingNotify) XRefreshKeyboardMapping(&ev.xmapping);
}

// Events other than ours on a connection: only keyboard-mapping changes matter.
void drenar(Display* d) {
  while (XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    atualizar_mapa(ev);
  }
}

// Group 0, level 0 is the key's first symbol whatever modifiers are held: a key whose first symbol
// is XK_a is reported as 65 with or without Shift, so press and release always match.
void entregar(Display* d, unsigned keycode, bool baixa, const TratarTecla& tratar) {
  const KeySym ks = XkbKeycodeToKeysym(d, static_cast<KeyCode>(keycode), 0, 0);
  if (const auto vk = tecla_virtual_do_keysym(ks)) tratar(*vk, baixa);
}

// ---- RECORD (the hook) ----------------------------------------------------------------------------------

struct ContextoDoRecord {
  // The control connection, because the data connection is taken up by the recording stream.
  Display* traducao;
  const TratarTecla* tratar;
  bool comecou = false;
};

// Runs inside Xlib on the source thread. The start marker sets `comecou`, which `laco_record`
// waits for before announcing success; server data is read as a raw core event, with the type in
// byte 0 and the keycode in byte 1.
void ao_gravar(XPointer p, XRecordInterceptData* dados) {
  pela_porta("hotkey", [&] {
    auto* c = reinterpret_cast<ContextoDoRecord*>(p);
    if (dados->category == XRecordStartOfData) c->comecou = true;
    // `data_len` counts 4-byte units, so one unit is enough to read the two bytes used below.
    if (dados->category == XRecordFromServer && dados->data_len * 4 >= 4) {
      const unsigned char* bruto = dados->data;
      // The top bit marks events made with SendEvent; masking it turns 0x82 back into 2, KeyPress.
      const int tipo = bruto[0] & 0x7f;
      if (tipo == KeyPress || tipo == KeyRelease) entregar(c->traducao, bruto[1], tipo == KeyPress, *c->tratar);
    }
  });
  // The callback owns the data block, so it is released for every category, not just for keys.
  XRecordFreeData(dados);
}

// Every path settles `pronto` exactly once, through `falhou` or after recording has started.
// `Fonte` ignores the return value.
bool laco_record(std::stop_token parar, const Despertador& despertador, const TratarTecla& tratar,
                 std::promise<bool>& pronto) {
  const auto falhou = [&] {
    lib::escrever_no_diario("[hotkey] nao consegui instalar o hook de teclado");
    pronto.set_value(false);
    return false;
  };
  Conexao controle, dados;
  if (!controle || !dados) return falhou();
  int maior = 0, menor = 0;
  if (!XRecordQueryVersion(controle.get(), &maior, &menor)) return falhou();
  XRecordRange* faixa = XRecordAllocRange();
  if (!faixa) return falhou();
  faixa->device_events.first = KeyPress;
  faixa->device_events.last = KeyRelease;
  XRecordClientSpec clientes = XRecordAllClients;
  const XRecordContext contexto = XRecordCreateContext(controle.get(), 0, &clientes, 1, &faixa, 1);
  XFree(faixa);
  // Creating the context only queues a request. The round trip reveals a refusal and also makes
  // sure the context exists on the server before the other connection refers to it.
  if (!contexto || !sincronizar_sem_erro(controle.get())) return falhou();
  ContextoDoRecord ctx{controle.get(), &tratar};
  // The asynchronous form returns at once and leaves the replies to XRecordProcessReplies; the
  // blocking form would hold the thread until the context was disabled, out of reach of the stop.
  if (!XRecordEnableContextAsync(dados.get(), contexto, ao_gravar, reinterpret_cast<XPointer>(&ctx))) {
    XRecordFreeContext(controle.get(), contexto);
    return falhou();
  }
  // Recording starts when the server has processed the enable: only then is every key seen.
  while (!ctx.comecou && !dados.morta() && aguardar({dados.get()}, despertador, parar))
    XRecordProcessReplies(dados.get());
  if (!ctx.comecou) {
    XRecordFreeContext(controle.get(), contexto);
    return falhou();
  }
  lib::escrever_no_diario("[hotkey] hook de teclado instalado");
  pronto.set_value(true);
  // The control connection is watched too, so that keyboard-map changes reach `entregar`'s
  // translations.
  while (!dados.morta() && !controle.morta() && aguardar({dados.get(), controle.get()}, despertador, parar)) {
    XRecordProcessReplies(dados.get());
    drenar(controle.get());
  }
  // The context is disabled through the control connection, and the sync makes the server finish
  // that before the connections close.
  if (!controle.morta()) {
    XRecordDisableContext(controle.get(), contexto);
    XRecordFreeContext(controle.get(), contexto);
    XSync(controle.get(), False);
  }
  return true;
}

// ---- XInput2 raw events (the raw input) -----------------------------------------------------------------

bool laco_xinput2(std::stop_token parar, const Despertador& despertador, const TratarTecla& tratar,
                  std::promise<bool>& pronto) {
  Conexao conexao;
  if (!conexao) {
    lib::escrever_no_diario("[hotkey] raw input: nao criei a janela de mensagem");
    pronto.set_value(false);
    return false;
  }
  Display* d = conexao.get();
  const auto recusado = [&] {
    lib::escrever_no_diario("[hotkey] raw input: registro recusado");
    pronto.set_value(false);
    return false;
  };
  int opcode = 0, evento = 0, erro = 0;
  if (!XQueryExtension(d, "XInputExtension", &opcode, &evento, &erro)) return recusado();
  int maior = 2, menor = 2;
  // Carries the version we support in and the server's out. Only 2.1 and later pass: from there on
  // raw events arrive even while another client holds a grab.
  if (XIQueryVersion(d, &maior, &menor) != Success || (maior == 2 && menor < 1)) return recusado();
  unsigned char mascara[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(mascara, XI_RawKeyPress);
  XISetMask(mascara, XI_RawKeyRelease);
  // Master devices only; also selecting the physical devices behind them would report the same key
  // twice.
  XIEventMask m{XIAllMasterDevices, static_cast<int>(sizeof mascara), mascara};
  XISelectEvents(d, DefaultRootWindow(d), &m, 1);
  if (!sincronizar_sem_erro(d)) return recusado();
  lib::escrever_no_diario("[hotkey] raw input de teclado instalado");
  pronto.set_value(true);
  while (!conexao.morta() && aguardar({d}, despertador, parar)) {
    // Xlib may read several events from the socket at once, and `poll` does not see those already
    // queued, so the queue is emptied before waiting again.
    while (!conexao.morta() && XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      XGenericEventCookie& cookie = ev.xcookie;
      // The payload must be claimed with XGetEventData and, once claimed, released with
      // XFreeEventData. Whatever fails this test goes to `atualizar_mapa`, which ignores all but
      // mapping changes.
      if (cookie.type == GenericEvent && cookie.extension == opcode && XGetEventData(d, &cookie)) {
        if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease) {
          const auto* bruto = static_cast<const XIRawEvent*>(cookie.data);
          entregar(d, static_cast<unsigned>(bruto->detail), cookie.evtype == XI_RawKeyPress, tratar);
        }
        XFreeEventData(d, &cookie);
      } else {
        atualizar_mapa(ev);
      }
    }
  }
  return true;
}

// ---- the two threads ------------------------------------------------------------------------------------

using Laco = bool (*)(std::stop_token, const Despertador&, const TratarTecla&, std::promise<bool>&);

class Fonte {
 public:
  Fonte(Laco laco, TratarTecla tratar) : tratar_(std::move(tratar)) {
    instalada_ = pronto_.get_future();
    thread_ = std::jthread([this, laco](std::stop_token parar) {
      base::nomear_esta_linha("vozelo-teclas");
      try {
        laco(parar, despertador_, tratar_, pronto_);
      } catch (const std::exception& e) {
        lib::escrever_no_diario(fmt::format("[hotkey] fonte de teclas parou: {}", e.what()));
      }
    });
  }
  ~Fonte() {
    // The flag goes first so that the woken thread finds it set. The join follows when `thread_`
    // is destroyed, so a key handler must not destroy its own source.
    thread_.request_stop();
    despertador_.acordar();
  }
  bool esperar_instalacao() {
    try {
      return instalada_.get();
    } catch (const std::future_error&) {
      return false;  // the thread ended before saying
    }
  }

 private:
  TratarTecla tratar_;
  Despertador despertador_;
  std::promise<bool> pronto_;
  std::future<bool> instalada_;
  std::jthread thread_;  // last: stopped and joined first
};

// Each source gets its own copy of the handler. With both enabled, one key press is normally
// reported twice, from two threads that may call at the same time.
class FontesX11Reais final : public FontesX11 {
 public:
  FontesX11Reais(TratarTecla tratar, OpcoesDasFontes opcoes) {
    if (opcoes.xinput2) fontes_.push_back(std::make_unique<Fonte>(laco_xinput2, tratar));
    if (opcoes.xrecord) fontes_.push_back(std::make_unique<Fonte>(laco_record, tratar));
  }
  int esperar_instalacao() override {
    // A future yields its value only once, so the count is kept. It tells how many sources
    // installed and does not drop if one stops later.
    if (!contagem_) {
      int n = 0;
      for (auto& f : fontes_) n += f->esperar_instalacao();
      contagem_ = n;
    }
    return *contagem_;
  }

 private:
  std::vector<std::unique_ptr<Fonte>> fontes_;
  std::optional<int> contagem_;
};

}  // namespace

std::optional<std::uint32_t> tecla_virtual_do_keysym(unsigned long ks) {
  // Windows codes for letters and digits are their ASCII capitals and digits, so XK_c gives 67.
  // Function keys count up from 112: XK_F5 gives 112 + 4 = 116.
  if (ks >= XK_a && ks <= XK_z) return static_cast<std::uint32_t>(ks - XK_a + 'A');
  if (ks >= XK_A && ks <= XK_Z) return static_cast<std::uint32_t>(ks);
  if (ks >= XK_0 && ks <= XK_9) return static_cast<std::uint32_t>(ks);
  if (ks >= XK_F1 && ks <= XK_F24) return static_cast<std::uint32_t>(112 + (ks - XK_F1));
  if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<std::uint32_t>(96 + (ks - XK_KP_0));
  switch (ks) {
    case XK_Shift_L: return 160;
    case XK_Shift_R: return 161;
    case XK_Control_L: return 162;
    case XK_Control_R: return 163;
    case XK_Alt_L: return 164;
    case XK_Alt_R: case XK_ISO_Level3_Shift: return 165;
    case XK_Super_L: return 91;
    case XK_Super_R: return 92;
    case XK_Tab: case XK_ISO_Left_Tab: return 9;
    case XK_Escape: return 27;
    case XK_space: return 32;
    case XK_Caps_Lock: return 20;
    // Other keys with a Windows equivalent: they never name a combination, but pressing one while the
    // combination is held must count as "another key".
    case XK_BackSpace: return 8;
    case XK_Return: case XK_KP_Enter: return 13;
    case XK_Pause: return 19;
    case XK_Prior: return 33;
    case XK_Next: return 34;
    case XK_End: return 35;
    case XK_Home: return 36;
    case XK_Left: return 37;
    case XK_Up: return 38;
    case XK_Right: return 39;
    case XK_Down: return 40;
    case XK_Print: return 44;
    case XK_Insert: return 45;
    case XK_Delete: return 46;
    case XK_Menu: return 93;
    case XK_KP_Multiply: return 106;
    case XK_KP_Add: return 107;
    case XK_KP_Subtract: return 109;
    case XK_KP_Decimal: return 110;
    case XK_KP_Divide: return 111;
    case XK_Num_Lock: return 144;
    case XK_Scroll_Lock: return 145;
    default: return std::nullopt;
  }
}

void instalar_tratador_de_erros_x() {
  // A second installation would record `ao_erro_x` as its own predecessor, and a foreign error
  // would then recurse without end.
  static std::once_flag uma_vez;
  std::call_once(uma_vez, [] {
    // Learn which pointer is Xlib's default handler, so it is never chained to.
    const XErrorHandler em_uso = XSetErrorHandler(nullptr);
    // Passing null installed the default and returned the handler in use; putting that one back
    // returns the default.
    tratador_padrao = XSetErrorHandler(em_uso);
    tratador_anterior = XSetErrorHandler(ao_erro_x);
  });
}

std::unique_ptr<FontesX11> iniciar_fontes_x11(TratarTecla tratar, OpcoesDasFontes opcoes) {
  instalar_tratador_de_erros_x();
  return std::make_unique<FontesX11Reais>(std::move(tratar), opcoes);
}

// Nothing starts here: the options are captured, and each call of the returned function starts a
// new set of sources.
IniciarFontes fontes_x11(OpcoesDasFontes opcoes) {
  return [opcoes](TratarTecla tratar) -> std::unique_ptr<FontesDeTeclas> {
    return iniciar_fontes_x11(std::move(tratar), opcoes);
  };
}

namespace {

// The keycode whose unshifted symbol is `keysym` in the server's core map now; 0 when none.
KeyCode codigo_no_mapa_atual(Display* d, KeySym keysym) {
  int primeiro = 0, ultimo = 0, por_tecla = 0;
  XDisplayKeycodes(d, &primeiro, &ultimo);
  // Asks the server on every call instead of using Xlib's cache. The result has `por_tecla`
  // symbols per keycode, so with a first keycode of 8 and 7 symbols each, keycode 37 starts at (37
  // - 8) * 7 = 203. The lowest matching keycode wins.
  KeySym* mapa = XGetKeyboardMapping(d, static_cast<KeyCode>(primeiro), ultimo - primeiro + 1, &por_tecla);
  if (!mapa) return 0;
  KeyCode r = 0;
  for (int k = primeiro; k <= ultimo && r == 0 && por_tecla > 0; ++k)
    if (mapa[(k - primeiro) * por_tecla] == keysym) r = static_cast<KeyCode>(k);
  XFree(mapa);
  return r;
}

}  // namespace

struct TecladoX11::Interno {
  Conexao conexao;
  KeyCode ctrl = 0;
};

// `interno_` is set only after every check has passed; a null one is how `tocar_ctrl` knows to
// drop taps, for the object's whole life.
TecladoX11::TecladoX11() {
  instalar_tratador_de_erros_x();
  auto i = std::make_unique<Interno>();
  if (!i->conexao) return;
  int evento = 0, erro = 0, maior = 0, menor = 0;
  if (!XTestQueryExtension(i->conexao.get(), &evento, &erro, &maior, &menor)) return;
  i->ctrl = XKeysymToKeycode(i->conexao.get(), XK_Control_L);
  if (i->ctrl == 0) return;
  interno_ = std::move(i);
}

// Defined here because the unique_ptr needs the complete `Interno` to delete it.
TecladoX11::~TecladoX11() = default;

void TecladoX11::tocar_ctrl() {
  std::lock_guard t(trava_);
  if (!interno_ || interno_->conexao.morta()) return;
  Display* d = interno_->conexao.get();
  // Options and layouts change while the program runs (ctrl:swapcaps moves Control_L to another key): the
  // key is looked up in the server's map as it is now, at every tap (Xlib's own copy follows the change only
  // once it has read the notice, which this connection, reading no events, never does on its own).
  while (XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
  }
  const KeyCode ctrl = codigo_no_mapa_atual(d, XK_Control_L);
  // Only this tap is dropped; the next one looks the key up again.
  if (ctrl == 0) return;
  interno_->ctrl = ctrl;
  XTestFakeKeyEvent(d, interno_->ctrl, True, CurrentTime);
  XTestFakeKeyEvent(d, interno_->ctrl, False, CurrentTime);
  // The fake events sit in Xlib's output buffer; without the flush they could wait there until the
  // next tap.
  XFlush(d);
}

}  // namespace vozelo::plataforma::linux
