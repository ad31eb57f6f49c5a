// The command dispatcher: the one entry through which a page calls the native side by name with a JSON object
// of named arguments. It holds the fixed table of the 73 commands (name, synchronous or task, parameters in
// declared order with their kinds), decodes the arguments with the webview shell's own English texts, runs
// the handler and answers the call exactly once.
//
// Handlers are registered by name, each area from its own file, while the application is being built:
//
//   despachante.registrar_comando("tocar_som", [](AppState& estado, const std::string& nome) { ... });
//
// The handler's parameters are, in this order: an optional `Aplicativo&` (the application handle), an optional
// `AppState&` (the shared state, which the dispatcher fetches with `ler_estado` and whose absence rejects the
// call), then one parameter per payload argument of the table entry, in the entry's order, whose C++ type gives
// the reader (see `TipoDeParametro`). It returns `void`, a value, `std::expected<void, std::string>` or
// `std::expected<T, std::string>`; values are written with base/registro.hpp's `Conversor<T>`, a failure text
// rejects the call unchanged. A registration whose handler does not fit its entry, or whose name is not in the
// table, stops the program at start (a programming error, never a run-time condition). An entry without a
// handler answers exactly as a name that is not in the table.
//
// Threads: `registrar_comando` before the first call, on one thread. `despachar` on the main thread (the
// bridge's thread): a synchronous command is decoded, run and answered before it returns; a task command is
// moved whole into a task on the runtime and answered from that task's thread, so the bridge's `Responder`
// must be callable from any thread (it posts the reply to the main thread itself). No exception leaves
// `despachar` or a task: one escaping a handler rejects the call. Handlers are called as const objects and
// may be called from several task threads at once. Stop the task runtime before destroying the dispatcher.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "base/registro.hpp"
#include "base/tarefas.hpp"

namespace vozelo::lib {

struct AppState;
struct Aplicativo;

enum class Execucao { sincrono, tarefa };

// The kinds of argument a page sends, and the C++ type of the handler parameter that reads each:
// texto std::string; flag bool; posicao std::size_t (a whole number from 0 up); u32 std::uint32_t;
// i32 std::int32_t; pequeno std::uint8_t (0 to 255); registro any other type with a `Conversor` (records,
// lists). An optional parameter is `std::optional` of one of these: absent key or null gives none.
enum class TipoDeParametro { texto, flag, posicao, u32, i32, pequeno, registro };

struct Parametro {
  std::string_view chave;
  TipoDeParametro tipo;
  bool opcional = false;
};

struct Comando {
  std::string_view nome;
  Execucao execucao;
  std::span<const Parametro> parametros;
};

inline constexpr std::size_t kTotalDeComandos = 73;

// The whole table, in a fixed order.
std::span<const Comando, kTotalDeComandos> tabela_de_comandos();

// The entry's position in the table for a name matched exactly (byte for byte, whole name); none otherwise.
// Allocates nothing.
std::optional<std::size_t> indice_do_comando(std::string_view nome);

// The texts of a refused call.
std::string texto_comando_nao_encontrado(std::string_view nome);
std::string texto_argumento_invalido(std::string_view chave, std::string_view comando, std::string_view interno);
std::string texto_chave_ausente(std::string_view comando, std::string_view chave);
std::string texto_carga_em_bytes(std::string_view comando, std::string_view chave);
std::string texto_estado_ausente(std::string_view campo, std::string_view comando);

// A handler's outcome: the JSON value, or the failure text.
using Resultado = std::expected<base::json::Valor, std::string>;
// What reaches the page: the compact JSON text of the value, or the rejection text.
using Resposta = std::expected<std::string, std::string>;
using Responder = std::function<void(Resposta)>;

struct Chamada {
  std::string nome;
  base::json::Valor argumentos;  // the object of named arguments; anything else holds no key
  bool carga_em_bytes = false;   // the shell's raw-bytes payload, which no page sends
  Responder responder;
};

namespace detalhe_despacho {

template <class T>
struct e_opcional : std::false_type {};
template <class T>
struct e_opcional<std::optional<T>> : std::true_type {};

template <class T>
struct sem_opcional {
  using tipo = T;
};
template <class T>
struct sem_opcional<std::optional<T>> {
  using tipo = T;
};

template <class T>
constexpr TipoDeParametro tipo_de() {
  using U = typename sem_opcional<T>::tipo;
  if constexpr (std::is_same_v<U, std::string>) return TipoDeParametro::texto;
  else if constexpr (std::is_same_v<U, bool>) return TipoDeParametro::flag;
  else if constexpr (std::is_same_v<U, std::size_t>) return TipoDeParametro::posicao;
  else if constexpr (std::is_same_v<U, std::uint32_t>) return TipoDeParametro::u32;
  else if constexpr (std::is_same_v<U, std::int32_t>) return TipoDeParametro::i32;
  else if constexpr (std::is_same_v<U, std::uint8_t>) return TipoDeParametro::pequeno;
  else return TipoDeParametro::registro;
}

template <class T>
struct e_expected : std::false_type {};
template <class T>
struct e_expected<std::expected<T, std::string>> : std::true_type {};

template <class... A>
struct Lista {};

// Splits the handler's parameters into the two leading values the dispatcher supplies and the payload ones.
template <class L>
struct Assinatura;
template <class... A>
struct Assinatura<Lista<A...>> {
  static constexpr bool app = false;
  static constexpr bool estado = false;
  using Carga = Lista<A...>;
};
template <class... A>
struct Assinatura<Lista<Aplicativo&, AppState&, A...>> {
  static constexpr bool app = true;
  static constexpr bool estado = true;
  using Carga = Lista<A...>;
};
template <class... A>
struct Assinatura<Lista<Aplicativo&, A...>> {
  static constexpr bool app = true;
  static constexpr bool estado = false;
  using Carga = Lista<A...>;
};
template <class... A>
struct Assinatura<Lista<AppState&, A...>> {
  static constexpr bool app = false;
  static constexpr bool estado = true;
  using Carga = Lista<A...>;
};

template <class F>
struct Funcao;
template <class R, class... A>
struct Funcao<std::function<R(A...)>> {
  using Retorno = R;
  using Parametros = Lista<A...>;
};

template <class T>
std::expected<T, std::string> ler_parametro(const Comando& c, const Parametro& p, const Chamada& ch) {
  if (ch.carga_em_bytes)
    return std::unexpected(texto_argumento_invalido(p.chave, c.nome, texto_carga_em_bytes(c.nome, p.chave)));
  const base::json::Valor* v = ch.argumentos.membro(p.chave);
  if (!v) {
    if constexpr (e_opcional<T>::value)
      return T{};
    else
      return std::unexpected(texto_argumento_invalido(p.chave, c.nome, texto_chave_ausente(c.nome, p.chave)));
  }
  auto x = base::json::Conversor<T>::ler(*v);
  if (!x) return std::unexpected(texto_argumento_invalido(p.chave, c.nome, x.error()));
  return std::move(*x);
}

template <class R>
Resultado codificar(R&& r) {
  using T = std::remove_cvref_t<R>;
  if constexpr (e_expected<T>::value) {
    using V = typename T::value_type;
    if (!r) return std::unexpected(std::move(r.error()));
    if constexpr (std::is_void_v<V>)
      return base::json::Valor();
    else
      return base::json::Conversor<std::remove_cvref_t<V>>::escrever(*r);
  } else {
    return base::json::Conversor<T>::escrever(r);
  }
}

}  // namespace detalhe_despacho

class Despachante {
 public:
  using LerEstado = std::function<AppState*()>;

  // `tarefas` runs the task commands; `ler_estado` gives the shared state or null before it is stored;
  // `app` is handed to handlers that ask for it (it may be null where no handler does).
  Despachante(base::Agendador& tarefas, LerEstado ler_estado, Aplicativo* app = nullptr);
  Despachante(const Despachante&) = delete;
  Despachante& operator=(const Despachante&) = delete;

  template <class F>
  void registrar_comando(std::string_view nome, F handler);

  bool registrado(std::string_view nome) const;

  // Routes one call and answers it (for a task command, later, from the task). False when the name matches
  // no entry or its entry has no handler yet: the call was then rejected with "Command {} not found".
  bool despachar(Chamada chamada);

 private:
  struct Manipulador {
    bool app = false;
    bool estado = false;
    std::function<Resultado(Aplicativo*, AppState*, const Comando&, const Chamada&)> invocar;
  };

  void instalar(std::string_view nome, Manipulador m, std::span<const TipoDeParametro> tipos,
                std::span<const bool> opcionais);
  Resposta executar(std::size_t indice, const Chamada& chamada) const;

  base::Agendador& tarefas_;
  LerEstado ler_estado_;
  Aplicativo* app_;
  std::array<Manipulador, kTotalDeComandos> manipuladores_;
};

template <class F>
void Despachante::registrar_comando(std::string_view nome, F handler) {
  using namespace detalhe_despacho;
  using Fn = decltype(std::function{handler});
  using Sig = Assinatura<typename Funcao<Fn>::Parametros>;
  Manipulador m;
  m.app = Sig::app;
  m.estado = Sig::estado;
  // Typed reading of the payload arguments, one after the other, the first failure answering.
  m.invocar = [h = std::move(handler)]<class... A>(Lista<A...>) mutable {
    return [h = std::move(h)](Aplicativo* app, AppState* estado, const Comando& c,
                              const Chamada& ch) -> Resultado {
      (void)app;
      (void)estado;
      (void)c;
      (void)ch;
      return [&]<std::size_t... I>(std::index_sequence<I...>) -> Resultado {
        std::tuple<std::optional<std::remove_cvref_t<A>>...> lidos;
        std::string erro;
        const bool ok = ([&] {
          auto r = ler_parametro<std::remove_cvref_t<A>>(c, c.parametros[I], ch);
          if (!r) {
            erro = std::move(r.error());
            return false;
          }
          std::get<I>(lidos).emplace(std::move(*r));
          return true;
        }() && ...);
        if (!ok) return std::unexpected(std::move(erro));
        (void)lidos;
        const auto chamar = [&](auto&&... prefixo) {
          using R = decltype(h(prefixo..., std::move(*std::get<I>(lidos))...));
          if constexpr (std::is_void_v<R>) {
            h(prefixo..., std::move(*std::get<I>(lidos))...);
            return Resultado(base::json::Valor());
          } else {
            return codificar(h(prefixo..., std::move(*std::get<I>(lidos))...));
          }
        };
        if constexpr (Sig::app && Sig::estado)
          return chamar(*app, *estado);
        else if constexpr (Sig::app)
          return chamar(*app);
        else if constexpr (Sig::estado)
          return chamar(*estado);
        else
          return chamar();
      }(std::index_sequence_for<A...>{});
    };
  }(typename Sig::Carga{});
  const auto tipos = []<class... A>(Lista<A...>) {
    return std::array<TipoDeParametro, sizeof...(A)>{tipo_de<std::remove_cvref_t<A>>()...};
  }(typename Sig::Carga{});
  const auto opcionais = []<class... A>(Lista<A...>) {
    return std::array<bool, sizeof...(A)>{e_opcional<std::remove_cvref_t<A>>::value...};
  }(typename Sig::Carga{});
  instalar(nome, std::move(m), tipos, opcionais);
}

}  // namespace vozelo::lib
