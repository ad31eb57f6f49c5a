#include "ditado/colagem.hpp"

#include <fmt/format.h>

#include "base/unicode.hpp"
#include "lib/diario.hpp"

namespace vozelo::ditado {
namespace {

// The user's content comes back once the target itself has been handed the dictated text, checked first
// after `kEsperaDoRestauro` and then every `kPassoDoRestauro`; a target that never asks gets it back after
// `kLimiteDoRestauro`. A slow target (or a slow loop of ours) may ask well after the keystroke, and a
// clipboard manager reads every new content at once: a restore on the clock alone, or on anybody's read,
// would hand the target the user's old content. When another program has taken the clipboard meanwhile (the
// user copied something new), that is what stays.
void agendar_restauro(ServicosDoDitado& servicos, base::Agendador& agendador, std::uint64_t geracao,
                      std::chrono::milliseconds atraso, std::chrono::milliseconds ja_esperado) {
  agendador.depois(atraso, [vivo = servicos.shared_from_this(), &agendador, geracao, esperado = ja_esperado + atraso] {
    ServicosDoDitado& s = *vivo;
    std::lock_guard t(s.colagem.trava);
    auto& c = s.colagem;
    if (c.geracao != geracao || !c.restauro_pendente) return;  // a later paste scheduled its own
    const auto entrega = s.area_de_transferencia ? s.area_de_transferencia->entrega_do_ditado(c.alvo)
                                                 : plataforma::EntregaDoDitado::entregue;
    if (entrega == plataforma::EntregaDoDitado::esperando && esperado < kLimiteDoRestauro) {
      agendar_restauro(s, agendador, geracao, kPassoDoRestauro, esperado);
      return;
    }
    c.restauro_pendente = false;
    if (entrega == plataforma::EntregaDoDitado::substituido)
      lib::escrever_no_diario("[colagem] outro programa tomou a área de transferência; ela fica como ele deixou");
    else if (entrega == plataforma::EntregaDoDitado::esperando)
      lib::escrever_no_diario("[colagem] o programa em foco não pediu o texto a tempo; devolvi a área de transferência");
    if (c.do_usuario && s.area_de_transferencia && entrega != plataforma::EntregaDoDitado::substituido)
      (void)s.area_de_transferencia->escrever_conteudo(*c.do_usuario, plataforma::Chamador::outra_linha);
    c.do_usuario.reset();
  });
}

std::string texto_da_falha(const plataforma::FalhaDeTecla& f) {
  return f.ao_preparar ? fmt::format("nao consegui simular teclado: {}", f.texto) : f.texto;
}

// Until no modifier of the hotkeys is down (see the header); with the paste lock held.
std::expected<void, std::string> esperar_o_atalho_soltar(ServicosDoDitado& s, base::Relogio& relogio,
                                                         plataforma::Chamador chamador) {
  if (!s.teclas_do_atalho) return {};
  const auto limite = relogio.monotono() + kLimiteDaSoltura;
  std::vector<std::uint32_t> seguradas;
  for (bool esperou = false;; esperou = true) {
    const TeclasDoAtalho atalho = s.teclas_do_atalho();
    if (atalho.modificadores.empty()) return {};
    auto lidas = s.injetor->seguradas(atalho.modificadores);
    if (!lidas) return std::unexpected(texto_da_falha(lidas.error()));
    seguradas = std::move(*lidas);
    if (seguradas.empty()) {
      // The release that ended the combination sends the hotkey's Ctrl tap: let it through first, or its
      // Ctrl release could land between our Ctrl and V.
      if (esperou) relogio.esperar(kAssentarDaSoltura);
      return {};
    }
    const bool esperar =
        chamador == plataforma::Chamador::outra_linha && (atalho.segurado || relogio.monotono() < limite);
    if (!esperar) break;
    relogio.esperar(kPassoDaSoltura);
  }
  if (auto solto = s.injetor->soltar(seguradas); !solto) return std::unexpected(texto_da_falha(solto.error()));
  auto depois = s.injetor->seguradas(seguradas);
  if (!depois) return std::unexpected(texto_da_falha(depois.error()));
  if (!depois->empty()) return std::unexpected(std::string(kAtalhoAindaApertado));
  lib::escrever_no_diario(
      fmt::format("[colagem] soltei {} tecla(s) do atalho que seguiam apertadas", seguradas.size()));
  return {};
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

  std::optional<plataforma::ConteudoDaArea> salvo;
  if (c.restauro_pendente) {
    salvo = c.do_usuario;  // the clipboard holds the earlier dictated text now
  } else if (auto lido = s.area_de_transferencia->ler_conteudo(chamador)) {
    if (lido->so_texto)
      lib::escrever_no_diario(fmt::format(
          "[colagem] o que estava na área de transferência passa de {} MiB; só o texto volta depois da colagem",
          plataforma::kLimiteDoConteudo >> 20));
    if (!lido->formas.empty()) salvo = std::move(*lido);
  }

  if (auto escrito = s.area_de_transferencia->escrever_ditado(texto, chamador); !escrito)
    return std::unexpected(fmt::format("nao consegui escrever no clipboard: {}", escrito.error()));
  relogio.esperar(kEsperaAntesDeColar);

  if (!s.injetor) return std::unexpected("nao consegui simular teclado: sem teclado simulado");
  if (auto livre = esperar_o_atalho_soltar(s, relogio, chamador); !livre) return livre;
  const plataforma::IdDeJanela alvo = s.foco ? s.foco->ativa() : 0;
  if (auto colado = s.injetor->colar(alvo); !colado) return std::unexpected(texto_da_falha(colado.error()));
  if (salvo) {
    c.do_usuario = std::move(salvo);
    c.alvo = alvo;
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
