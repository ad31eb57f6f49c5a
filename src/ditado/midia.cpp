#include "ditado/midia.hpp"

#include <fmt/format.h>

#include "lib/diario.hpp"

namespace vozelo::ditado {

bool pausar_midia(plataforma::SessoesDeMidia& midia) {
  auto r = midia.pausar();
  if (!r) {
    lib::escrever_no_erro(fmt::format("[midia] nao consegui pausar: {}", r.error()));
    return false;
  }
  return *r;
}

void retomar_midia(plataforma::SessoesDeMidia& midia) {
  if (auto r = midia.retomar(); !r)
    lib::escrever_no_erro(fmt::format("[midia] nao consegui retomar: {}", r.error()));
}

void tarefa_pausar_midia(ServicosDoDitado& s, std::atomic<bool>& musica_pausada, const std::atomic<bool>& em_ditado,
                         std::uint64_t numero) {
  if (!s.midia || !pausar_midia(*s.midia)) return;
  musica_pausada.store(true);
  // The release clears `em_ditado` before it takes the flag: when it is clear now (or another dictation has
  // begun), that release may have missed this pause. Whoever takes the flag resumes.
  const bool solto = !em_ditado.load() || s.numero_do_ditado.load() != numero;
  if (solto && musica_pausada.exchange(false)) retomar_midia(*s.midia);
}

}  // namespace vozelo::ditado
