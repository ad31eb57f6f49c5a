// A joined thread with its own stack size and name on POSIX threads (see plataforma/linha_com_pilha.hpp).
#include "plataforma/linha_com_pilha.hpp"

#include <pthread.h>

#include <cstring>
#include <string>

#include "base/linha.hpp"

namespace vozelo::plataforma {
namespace {

// Borrowed pointers into the frame of rodar_em_linha_propria, which stays alive because that
// function joins the thread before it returns.
struct Pedido {
  const char* nome;
  const std::function<void()>* trabalho;
};

extern "C" void* comecar(void* dados) {
  auto* p = static_cast<Pedido*>(dados);
  base::nomear_esta_linha(p->nome);
  (*p->trabalho)();
  return nullptr;
}

// The pthread calls return their error code instead of setting errno, so the code is passed in.
std::string texto_do_erro(int erro) { return std::strerror(erro); }

}  // namespace

// Blocks until trabalho has finished. An error from any step before the join means trabalho never
// ran.
std::expected<void, std::string> rodar_em_linha_propria(const char* nome, std::size_t pilha,
                                                         const std::function<void()>& trabalho) {
  pthread_attr_t atributos;
  if (const int e = pthread_attr_init(&atributos); e != 0) return std::unexpected(texto_do_erro(e));
  // Declared only after the init succeeded, so every later return destroys initialised attributes
  // exactly once.
  struct Liberar {
    pthread_attr_t* a;
    ~Liberar() { pthread_attr_destroy(a); }
  } liberar{&atributos};
  if (const int e = pthread_attr_setstacksize(&atributos, pilha); e != 0) return std::unexpected(texto_do_erro(e));
  Pedido pedido{nome, &trabalho};
  pthread_t linha;
  if (const int e = pthread_create(&linha, &atributos, comecar, &pedido); e != 0)
    return std::unexpected(texto_do_erro(e));
  if (const int e = pthread_join(linha, nullptr); e != 0) return std::unexpected(texto_do_erro(e));
  return {};
}

}  // namespace vozelo::plataforma
