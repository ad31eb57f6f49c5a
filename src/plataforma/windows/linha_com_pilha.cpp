// A joined thread with its own stack size and name on Win32 (see plataforma/linha_com_pilha.hpp).
#include "plataforma/linha_com_pilha.hpp"

#include <process.h>
#include <windows.h>

#include <string>

namespace vozelo::plataforma {
namespace {

struct Pedido {
  const char* nome;
  const std::function<void()>* trabalho;
};

unsigned __stdcall comecar(void* dados) {
  auto* p = static_cast<Pedido*>(dados);
  (*p->trabalho)();
  return 0;
}

}  // namespace

std::expected<void, std::string> rodar_em_linha_propria(const char* nome, std::size_t pilha,
                                                         const std::function<void()>& trabalho) {
  Pedido pedido{nome, &trabalho};
  // STACK_SIZE_PARAM_IS_A_RESERVATION: the size is the stack's reservation, not only its first commit.
  const auto alca = _beginthreadex(nullptr, static_cast<unsigned>(pilha), comecar, &pedido,
                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (alca == 0) return std::unexpected(std::string("não consegui criar a linha ") + nome);
  auto* h = reinterpret_cast<HANDLE>(alca);
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
  return {};
}

}  // namespace vozelo::plataforma
