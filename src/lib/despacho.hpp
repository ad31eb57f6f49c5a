// The command dispatcher: the one entry through which a page calls the native side by name with a JSON object
// of named arguments. It holds the fixed table of the commands (name, synchronous or task, parameters in
// declared order with their kinds; the shell's own facilities among them, under names beginning "plugin:"), decodes the arguments with the webview shell's own English texts, runs
// the handler and answers the call exactly once.
//
// Handlers are registered by name, each area from its own file, while the application is being built:
//
//   despachante.registrar_comando("tocar_som", [](const std::string& nome) { ... });
//   despachante.registrar_comando("conta_sair", [](conta::Conta& conta) { ... });
//
// The handler's leading non-const lvalue-reference parameters are supplied: for each such type the
// composition root registers once, before the handlers that take it, a provider that gives a pointer to the
// value or null (`fornecer<conta::Conta>("conta", ...)`); a provider may itself take one supplied value. A
// provider that gives null rejects the call with "state not managed" naming the provider's field, before any
// argument is read. A `Pedido&` is the call itself, supplied by the dispatcher: the calling window, and the
// answer for a handler that gives it later. Then come one parameter per payload argument of the table entry, in the entry's order,
// whose C++ type gives the reader (see `TipoDeParametro`). It returns `void`, a value,
// `std::expected<void, std::string>` or `std::expected<T, std::string>`; values are written with
// base/registro.hpp's `Conversor<T>`, a failure text rejects the call unchanged. A registration whose handler
// does not fit its entry, whose name is not in the table, or that takes a value nobody provides stops the
// program at start (a programming error, never a run-time condition). An entry without a handler answers
// exactly as a name that is not in the table. The dispatcher knows nothing of the values it supplies.
//
// Threads: `registrar_comando` before the first call, on one thread. `despachar` on the main thread (the
// bridge's thread): a synchronous command is decoded, run and answered before it returns; a task command is
// moved whole into a task on the runtime and answered from that task's thread, so the bridge's `Responder`
// must be callable from any thread (it posts the reply to the main thread itself). No exception leaves
// `despachar` or a task: one escaping a handler rejects the call. Handlers are called as const objects and
// may be called from several task threads at once; so may providers. Stop the task runtime before destroying
// the dispatcher.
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
#include <vector>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "base/registro.hpp"
#include "base/tarefas.hpp"

namespace vozelo::lib {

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

inline constexpr std::size_t kTotalDeComandos = 96;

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
  std::string janela = {};  // the label of the window whose page called
};

// What a handler may learn of its own call, taken as a leading `Pedido&`. A handler that answers later (from
// the main loop or a callback) takes the answer with `adiar` and calls it exactly once, from any thread; what
// the handler returns is then not sent.
class Pedido {
 public:
  explicit Pedido(Chamada& chamada) : chamada_(chamada) {}
  const std::string& janela() const { return chamada_.janela; }
  Responder adiar() { return std::exchange(chamada_.responder, nullptr); }

 private:
  Chamada& chamada_;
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

// A parameter the dispatcher supplies: a non-const lvalue reference.
template <class A>
inline constexpr bool e_fornecido = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

// Splits the handler's parameters into the leading supplied ones and the payload ones.
template <class Fornecidos, class Resto, class = void>
struct Assinatura {
  using Supridos = Fornecidos;
  using Carga = Resto;
};
template <class... F, class A, class... R>
struct Assinatura<Lista<F...>, Lista<A, R...>, std::enable_if_t<e_fornecido<A>>>
    : Assinatura<Lista<F..., A>, Lista<R...>> {};

// One address per type, the key of its provider.
template <class T>
struct ChaveDeTipo {
  static constexpr char marca = 0;
};
template <class T>
constexpr const void* chave_de() {
  return &ChaveDeTipo<std::remove_cvref_t<T>>::marca;
}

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
  // `tarefas` runs the task commands.
  explicit Despachante(base::Agendador& tarefas);
  Despachante(const Despachante&) = delete;
  Despachante& operator=(const Despachante&) = delete;

  // Supplies `T&` to the handlers that take it: `dar` is `T*()` or `T*(D&)` for a supplied `D` (whose own
  // absence then answers first); null answers `texto_estado_ausente(campo, comando)`. One provider per type,
  // before the first handler that takes it.
  template <class T, class F>
  void fornecer(std::string_view campo, F dar);

  template <class F>
  void registrar_comando(std::string_view nome, F handler);

  bool registrado(std::string_view nome) const;

  // Routes one call and answers it (for a task command, later, from the task). False when the name matches
  // no entry or its entry has no handler yet: the call was then rejected with "Command {} not found".
  bool despachar(Chamada chamada);

 private:
  // A supplied value, or the rejection text.
  using Suprido = std::expected<void*, std::string>;
  struct Provedor {
    const void* chave;
    std::function<Suprido(std::string_view comando)> dar;
  };
  struct Manipulador {
    std::function<Resultado(const Despachante&, const Comando&, Chamada&)> invocar;
  };

  [[noreturn]] static void recusar_registro(std::string_view nome, std::string_view motivo);
  const Provedor* provedor(const void* chave) const;
  Suprido suprir(const void* chave, std::string_view comando) const;
  void instalar(std::string_view nome, Manipulador m, std::span<const TipoDeParametro> tipos,
                std::span<const bool> opcionais, std::span<const void* const> supridos);
  Resposta executar(std::size_t indice, Chamada& chamada) const;

  base::Agendador& tarefas_;
  std::vector<Provedor> provedores_;
  std::array<Manipulador, kTotalDeComandos> manipuladores_;
};

template <class T, class F>
void Despachante::fornecer(std::string_view campo, F dar) {
  using namespace detalhe_despacho;
  using Fn = decltype(std::function{dar});
  using Parametros = typename Funcao<Fn>::Parametros;
  if (provedor(chave_de<T>())) recusar_registro(campo, "o tipo já tem quem o forneça");
  Provedor p;
  p.chave = chave_de<T>();
  if constexpr (std::is_same_v<Parametros, Lista<>>) {
    p.dar = [campo = std::string(campo), f = std::move(dar)](std::string_view comando) -> Suprido {
      T* valor = f();
      if (!valor) return std::unexpected(texto_estado_ausente(campo, comando));
      return static_cast<void*>(valor);
    };
  } else {
    p.dar = [&]<class D>(Lista<D>) {
      static_assert(e_fornecido<D>, "a provider takes a supplied value (a non-const reference)");
      if (!provedor(chave_de<D>())) recusar_registro(campo, "o valor de que depende não tem quem o forneça");
      return [this, campo = std::string(campo), f = std::move(dar)](std::string_view comando) -> Suprido {
        auto base = suprir(chave_de<D>(), comando);
        if (!base) return std::unexpected(std::move(base.error()));
        T* valor = f(*static_cast<std::remove_reference_t<D>*>(*base));
        if (!valor) return std::unexpected(texto_estado_ausente(campo, comando));
        return static_cast<void*>(valor);
      };
    }(Parametros{});
  }
  provedores_.push_back(std::move(p));
}

template <class F>
void Despachante::registrar_comando(std::string_view nome, F handler) {
  using namespace detalhe_despacho;
  using Fn = decltype(std::function{handler});
  using Sig = Assinatura<Lista<>, typename Funcao<Fn>::Parametros>;
  Manipulador m;
  // The supplied values first (the first absent one answers), then the typed reading of the payload
  // arguments, one after the other, the first failure answering.
  m.invocar = [h = std::move(handler)]<class... S, class... A>(Lista<S...>, Lista<A...>) mutable {
    return [h = std::move(h)](const Despachante& d, const Comando& c, Chamada& ch) -> Resultado {
      (void)d;
      (void)c;
      (void)ch;
      std::tuple<std::remove_reference_t<S>*...> supridos{};
      Pedido pedido(ch);
      std::string erro;
      const bool todos = [&]<std::size_t... J>(std::index_sequence<J...>) {
        return ([&] {
          if constexpr (std::is_same_v<std::remove_cvref_t<S>, Pedido>) {
            std::get<J>(supridos) = &pedido;
            return true;
          } else {
            auto r = d.suprir(chave_de<S>(), c.nome);
            if (!r) {
              erro = std::move(r.error());
              return false;
            }
            std::get<J>(supridos) = static_cast<std::remove_reference_t<S>*>(*r);
            return true;
          }
        }() && ...);
      }(std::index_sequence_for<S...>{});
      if (!todos) return std::unexpected(std::move(erro));
      return [&]<std::size_t... I>(std::index_sequence<I...>) -> Resultado {
        std::tuple<std::optional<std::remove_cvref_t<A>>...> lidos;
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
        return std::apply(
            [&](auto*... valor) {
              using R = decltype(h(*valor..., std::move(*std::get<I>(lidos))...));
              if constexpr (std::is_void_v<R>) {
                h(*valor..., std::move(*std::get<I>(lidos))...);
                return Resultado(base::json::Valor());
              } else {
                return codificar(h(*valor..., std::move(*std::get<I>(lidos))...));
              }
            },
            supridos);
      }(std::index_sequence_for<A...>{});
    };
  }(typename Sig::Supridos{}, typename Sig::Carga{});
  const auto tipos = []<class... A>(Lista<A...>) {
    return std::array<TipoDeParametro, sizeof...(A)>{tipo_de<std::remove_cvref_t<A>>()...};
  }(typename Sig::Carga{});
  const auto opcionais = []<class... A>(Lista<A...>) {
    return std::array<bool, sizeof...(A)>{e_opcional<std::remove_cvref_t<A>>::value...};
  }(typename Sig::Carga{});
  const auto supridos = []<class... S>(Lista<S...>) {
    return std::array<const void*, sizeof...(S)>{chave_de<S>()...};
  }(typename Sig::Supridos{});
  instalar(nome, std::move(m), tipos, opcionais, supridos);
}

}  // namespace vozelo::lib
