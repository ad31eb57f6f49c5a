#include "ditado/colagem.hpp"

#include <fmt/format.h>

#include "base/unicode.hpp"

namespace vozelo::ditado {
namespace {

// The user's text comes back once the target has been handed the dictated text, checked first after
// `kEsperaDoRestauro` and then every `kPassoDoRestauro`; a target that never asks gets it back after
// `kLimiteDoRestauro`. A slow target (or a slow loop of ours) may ask well after the keystroke: a restore on
// the clock alone would hand it the user's old text.
void agendar_restauro(ServicosDoDitado& servicos, base::Agendador& agendador, std::uint64_t geracao,
                      std::chrono::milliseconds atraso, std::chrono::milliseconds ja_esperado) {
  agendador.depois(atraso, [vivo = servicos.shared_from_this(), &agendador, geracao, esperado = ja_esperado + atraso] {
    ServicosDoDitado& s = *vivo;
    std::lock_guard t(s.colagem.trava);
    auto& c = s.colagem;
    if (c.geracao != geracao || !c.restauro_pendente) return;  // a later paste scheduled its own
    if (s.area_de_transferencia && !s.area_de_transferencia->texto_ja_servido() && esperado < kLimiteDoRestauro) {
      agendar_restauro(s, agendador, geracao, kPassoDoRestauro, esperado);
      return;
    }
    c.restauro_pendente = false;
    if (c.do_usuario && s.area_de_transferencia)
      (void)s.area_de_transferencia->escrever_texto(*c.do_usuario, plataforma::Chamador::outra_linha);
    c.do_usuario.reset();
  });
}

}  // namespace

std::expected<void, std::string> colar_texto(ServicosDoDitado& s, base::Agendador& agendador, base::Relogio& relogio,
                                             std::string_view texto, plataforma::Chamador chamador) {
  if (base::aparar(texto).empty()) return {};
  std::unique_lock trava(s.colagem.trava, std::defer_lock);
  if (chamador == plataforma::Chamador::linha_principal) {
    // The holder of the lock may be waiting for the main loop (the clipboard lives there).
    if (!trava.try_lock()) return std::unexpected(std::string(kColagemOcupada));
  } else {
    trava.lock();
  }
  auto& c = s.colagem;
  if (!s.area_de_transferencia) return std::unexpected("nao consegui escrever no clipboard: sem área de transferência");

  std::optional<std::string> salvo;
  if (c.restauro_pendente)
    salvo = c.do_usuario;  // the clipboard holds the earlier dictated text now
  else if (auto lido = s.area_de_transferencia->ler_texto(chamador))
    salvo = std::move(*lido);

  if (auto escrito = s.area_de_transferencia->escrever_texto(texto, chamador); !escrito)
    return std::unexpected(fmt::format("nao consegui escrever no clipboard: {}", escrito.error()));
  relogio.esperar(kEsperaAntesDeColar);

  if (!s.injetor) return std::unexpected("nao consegui simular teclado: sem teclado simulado");
  const plataforma::IdDeJanela alvo = s.foco ? s.foco->ativa() : 0;
  if (auto colado = s.injetor->colar(alvo); !colado) {
    const auto& f = colado.error();
    if (f.ao_preparar) return std::unexpected(fmt::format("nao consegui simular teclado: {}", f.texto));
    return std::unexpected(f.texto);
  }
  if (salvo) {
    c.do_usuario = std::move(salvo);
    c.restauro_pendente = true;
    agendar_restauro(s, agendador, ++c.geracao, kEsperaDoRestauro, {});
  }
  return {};
}

std::expected<void, std::string> tocar_esc(ServicosDoDitado& s) {
  if (!s.injetor) return std::unexpected("teclado: sem teclado simulado");
  if (auto r = s.injetor->esc(); !r) {
    const auto& f = r.error();
    return std::unexpected(fmt::format("{}: {}", f.ao_preparar ? "teclado" : "esc", f.texto));
  }
  return {};
}

}  // namespace vozelo::ditado
