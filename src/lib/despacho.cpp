// The dispatcher's routing, argument texts and answering (see lib/despacho.hpp).
#include "lib/despacho.hpp"

#include <exception>

#include "base/utf8.hpp"
#include "lib/diario.hpp"

namespace vozelo::lib {

std::string texto_comando_nao_encontrado(std::string_view nome) {
  return fmt::format("Command {} not found", base::eco(nome));
}

std::string texto_argumento_invalido(std::string_view chave, std::string_view comando, std::string_view interno) {
  return fmt::format("invalid args `{}` for command `{}`: {}", chave, comando, interno);
}

std::string texto_chave_ausente(std::string_view comando, std::string_view chave) {
  return fmt::format("command {} missing required key {}", comando, chave);
}

std::string texto_carga_em_bytes(std::string_view comando, std::string_view chave) {
  return fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", comando,
                     chave);
}

std::string texto_estado_ausente(std::string_view campo, std::string_view comando) {
  return fmt::format(
      "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command",
      campo, comando);
}

Despachante::Despachante(base::Agendador& tarefas) : tarefas_(tarefas) {}

// A bad registration is a wiring mistake in the program, so it ends the process instead of
// surfacing later as a failed call.
void Despachante::recusar_registro(std::string_view nome, std::string_view motivo) {
  escrever_no_erro(fmt::format("[despacho] registro de {} recusado: {}", nome, motivo));
  std::abort();
}

// Types are identified by the address of their key, so the comparison is on pointers, not on
// names.
const Despachante::Provedor* Despachante::provedor(const void* chave) const {
  for (const Provedor& p : provedores_)
    if (p.chave == chave) return &p;
  return nullptr;
}

Despachante::Suprido Despachante::suprir(const void* chave, std::string_view comando) const {
  // Registration made sure every supplied type has its provider.
  return provedor(chave)->dar(comando);
}

// Compares what the handler reads with what the command table declares, and stores the handler
// only when all of it agrees. Providers must be registered before the handlers that ask for them,
// since the check looks them up right here.
void Despachante::instalar(std::string_view nome, Manipulador m, std::span<const TipoDeParametro> tipos,
                           std::span<const bool> opcionais, std::span<const void* const> supridos) {
  const auto recusar = [&](std::string_view motivo) { recusar_registro(nome, motivo); };
  const auto i = indice_do_comando(nome);
  if (!i) return recusar("o nome não está na tabela");
  const Comando& c = tabela_de_comandos()[*i];
  if (manipuladores_[*i].invocar) return recusar("o comando já tem quem o atenda");
  // Also guards the loop below, which indexes the declared parameters by the handler's count: with
  // 2 declared and 3 read it would run past the end.
  if (tipos.size() != c.parametros.size())
    return recusar(fmt::format("o comando declara {} argumento(s), o manipulador lê {}", c.parametros.size(),
                               tipos.size()));
  for (std::size_t k = 0; k < tipos.size(); ++k)
    if (tipos[k] != c.parametros[k].tipo || opcionais[k] != c.parametros[k].opcional)
      return recusar(fmt::format("o argumento `{}` não tem o tipo declarado", c.parametros[k].chave));
  // `Pedido` is the one supplied type accepted without a provider.
  for (const void* chave : supridos)
    if (chave != detalhe_despacho::chave_de<Pedido>() && !provedor(chave)) return recusar("o manipulador pede um valor que ninguém fornece");
  manipuladores_[*i] = std::move(m);
}

bool Despachante::registrado(std::string_view nome) const {
  const auto i = indice_do_comando(nome);
  return i && manipuladores_[*i].invocar;
}

// An error returned by the handler passes through unchanged, while an exception becomes an
// internal error naming the command. Serialising the result sits inside the `try`, so a throw
// there is answered too.
Resposta Despachante::executar(std::size_t indice, Chamada& chamada) const {
  const Comando& c = tabela_de_comandos()[indice];
  const Manipulador& m = manipuladores_[indice];
  try {
    auto resultado = m.invocar(*this, c, chamada);
    if (!resultado) return std::unexpected(std::move(resultado.error()));
    return base::json::compacto(*resultado);
  } catch (const std::exception& e) {
    return std::unexpected(fmt::format("erro interno no comando {}: {}", c.nome, e.what()));
  } catch (...) {
    return std::unexpected(fmt::format("erro interno no comando {}", c.nome));
  }
}

// The result tells whether a handler took the call, not whether it succeeded: a command that fails
// still gives true, and its error goes to `responder`.
bool Despachante::despachar(Chamada chamada) {
  const auto i = indice_do_comando(chamada.nome);
  if (!i || !manipuladores_[*i].invocar) {
    if (chamada.responder) chamada.responder(std::unexpected(texto_comando_nao_encontrado(chamada.nome)));
    return false;
  }
  if (tabela_de_comandos()[*i].execucao == Execucao::sincrono) {
    // Handler and reply both run on the caller's thread before this returns, so a slow synchronous
    // command holds that thread up.
    auto resposta = executar(*i, chamada);
    if (chamada.responder) chamada.responder(std::move(resposta));
    return true;
  }
  // The call is moved into the task because the caller's frame is gone by the time it runs. The
  // task keeps a bare `this`, so the dispatcher must outlive every task it launches.
  tarefas_.lancar([this, indice = *i, chamada = std::move(chamada)]() mutable {
    auto resposta = executar(indice, chamada);
    try {
      if (chamada.responder) chamada.responder(std::move(resposta));
    } catch (...) {
      // The bridge's reply path must not throw; if it did, the call is lost rather than the task runtime.
    }
  });
  return true;
}

}  // namespace vozelo::lib
