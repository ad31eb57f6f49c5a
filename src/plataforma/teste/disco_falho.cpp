// The failing disk's port: the reads and the settings aside, answered by the `DiscoFalho` alive for the files it
// names and by the system's own calls for the rest (the port's other calls are plataforma/disco_direto.cpp's).
#include "plataforma/teste/disco_falho.hpp"

#include <atomic>
#include <cerrno>

#include "base/disco.hpp"
#include "plataforma/disco_do_sistema.hpp"

namespace vozelo::plataforma::teste {
namespace {

// Stands in for two disk calls, opening a file and renaming it without replacing. Each one loads
// this pointer, asks the live object whether the path has a scripted failure, and otherwise goes
// on to the system's call. The constructor publishes the object here and the destructor clears it,
// so the object must outlive any call still using it; its maps are guarded by its own mutex.
std::atomic<DiscoFalho*> disco_vivo{nullptr};

std::optional<std::error_code> achar(const std::map<std::filesystem::path, std::error_code>& falhas,
                                     const std::filesystem::path& caminho) {
  // Keys are normalized by text alone, on storing and on lookup: "a/./b" finds "a/b", but a
  // relative path does not find its absolute form.
  const auto achado = falhas.find(caminho.lexically_normal());
  if (achado == falhas.end()) return std::nullopt;
  return achado->second;
}

}  // namespace

DiscoFalho::DiscoFalho() { disco_vivo.store(this); }
DiscoFalho::~DiscoFalho() { disco_vivo.store(nullptr); }

void DiscoFalho::falhar_ao_ler(const std::filesystem::path& caminho, std::errc erro) {
  std::lock_guard t(trava_);
  leituras_[caminho.lexically_normal()] = std::make_error_code(erro);
}

void DiscoFalho::falhar_ao_renomear(const std::filesystem::path& caminho, std::errc erro) {
  std::lock_guard t(trava_);
  renomeacoes_[caminho.lexically_normal()] = std::make_error_code(erro);
}

std::optional<std::error_code> DiscoFalho::ao_ler(const std::filesystem::path& caminho) const {
  std::lock_guard t(trava_);
  return achar(leituras_, caminho);
}

std::optional<std::error_code> DiscoFalho::ao_renomear(const std::filesystem::path& caminho) const {
  std::lock_guard t(trava_);
  return achar(renomeacoes_, caminho);
}

void DiscoFalho::saiu_do_lugar(const std::filesystem::path& caminho) {
  std::lock_guard t(trava_);
  leituras_.erase(caminho.lexically_normal());
}

}  // namespace vozelo::plataforma::teste

namespace vozelo::base {

using plataforma::teste::disco_vivo;

std::FILE* abrir_arquivo(const std::filesystem::path& caminho, const char* modo) {
  // Only modes starting with 'r' can fail, "r+" included; "wb" goes straight to the system.
  if (const auto* disco = disco_vivo.load(); disco && modo[0] == 'r')
    if (const auto erro = disco->ao_ler(caminho)) {
      // Callers see a null pointer plus errno, as with fopen; a code made from std::errc carries
      // the errno number as its value.
      errno = erro->value();
      return nullptr;
    }
  return plataforma::sistema::abrir_arquivo(caminho, modo);
}

bool renomear_sem_substituir(const std::filesystem::path& origem, const std::filesystem::path& destino,
                             bool& ja_existe, std::error_code& erro) {
  auto* disco = disco_vivo.load();
  if (disco)
    if (const auto falha = disco->ao_renomear(origem)) {
      // Cleared so that the scripted error is not taken for a destination that already exists.
      ja_existe = false;
      erro = *falha;
      return false;
    }
  if (!plataforma::sistema::renomear_sem_substituir(origem, destino, ja_existe, erro)) return false;
  // Reached only after a successful rename, so a failed one leaves the read failure in place.
  if (disco) disco->saiu_do_lugar(origem);
  return true;
}

}  // namespace vozelo::base
