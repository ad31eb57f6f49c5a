#include "ditado/colagem.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/unicode.hpp"
#include "hotkey/combinacao.hpp"
#include "lib/diario.hpp"

namespace vozelo::ditado {
namespace {

using plataforma::EntregaDoDitado;

EntregaDoDitado entrega(const plataforma::AreaDeTransferencia* a, plataforma::SelecaoDeColar selecao,
                        plataforma::IdDeJanela alvo) {
  if (!a) return EntregaDoDitado::entregue;
  return selecao == plataforma::SelecaoDeColar::primaria ? a->entrega_do_ditado_na_primaria(alvo)
                                                          : a->entrega_do_ditado(alvo);
}

// The pending restore, done now: the user's content (and PRIMARY text) written back unless another program
// has taken the selection meanwhile. With the paste lock held.
void devolver(ServicosDoDitado& s, plataforma::Chamador chamador) {
  auto& c = s.colagem;
  c.restauro_pendente = false;
  const plataforma::AreaDeTransferencia* area = s.area_de_transferencia.get();
  const auto na_area = entrega(area, plataforma::SelecaoDeColar::area, c.alvo);
  if (na_area == EntregaDoDitado::substituido) {
    lib::escrever_no_diario("[colagem] outro programa tomou a área de transferência; ela fica como ele deixou");
  } else if (c.do_usuario && area) {
    if (auto escrito = s.area_de_transferencia->escrever_conteudo(*c.do_usuario, chamador); !escrito)
      lib::escrever_no_diario(fmt::format(
          "[colagem] não consegui devolver o que estava na área de transferência ({}); ela fica com o ditado",
          escrito.error()));
  }
  c.do_usuario.reset();
  if (c.primaria_do_usuario && area) {
    if (entrega(area, plataforma::SelecaoDeColar::primaria, c.alvo) == EntregaDoDitado::substituido)
      lib::escrever_no_diario("[colagem] outro programa tomou a seleção primária; ela fica como ele deixou");
    else
      (void)s.area_de_transferencia->escrever_primaria(*c.primaria_do_usuario, chamador);
  }
  c.primaria_do_usuario.reset();
}

// The user's content comes back once the target itself has been handed the dictated text from the
// selection its keystroke pastes, checked first after `kEsperaDoRestauro` and then every `kPassoDoRestauro`;
// a target that never asks gets it back after `kLimiteDoRestauro`. A slow target (or a slow loop of ours)
// may ask well after the keystroke, and a clipboard manager reads every new content at once: a restore on
// the clock alone, or on anybody's read, would hand the target the user's old content. When another program
// has taken a selection meanwhile (the user copied or selected something new), that is what stays there.
void agendar_restauro(ServicosDoDitado& servicos, base::Agendador& agendador, std::uint64_t geracao,
                      std::chrono::milliseconds atraso, std::chrono::milliseconds ja_esperado) {
  agendador.depois(atraso, [vivo = servicos.shared_from_this(), &agendador, geracao, esperado = ja_esperado + atraso] {
    ServicosDoDitado& s = *vivo;
    std::lock_guard t(s.colagem.trava);
    auto& c = s.colagem;
    if (c.geracao != geracao || !c.restauro_pendente) return;  // a later paste scheduled its own
    const plataforma::AreaDeTransferencia* area = s.area_de_transferencia.get();
    const auto colada = entrega(area, c.selecao_colada, c.alvo);
    if (colada == EntregaDoDitado::esperando && esperado < kLimiteDoRestauro) {
      agendar_restauro(s, agendador, geracao, kPassoDoRestauro, esperado);
      return;
    }
    if (colada == EntregaDoDitado::esperando)
      lib::escrever_no_diario("[colagem] o programa em foco não pediu o texto a tempo; devolvi a área de transferência");
    devolver(s, plataforma::Chamador::outra_linha);
  });
}

// What the user had on the clipboard, to give back after the paste. A copy that is there but cannot be had
// (or only in part) is said in the log; the paste goes on all the same.
std::optional<plataforma::ConteudoDaArea> ler_o_do_usuario(plataforma::AreaDeTransferencia& area,
                                                           plataforma::Chamador chamador) {
  auto lido = area.ler_conteudo(chamador);
  if (!lido) {
    if (lido.error() != plataforma::AreaDeTransferencia::kAreaVazia)
      lib::escrever_no_diario(fmt::format(
          "[colagem] não consegui guardar o que estava na área de transferência ({}); a cópia do usuário se perde "
          "com esta colagem",
          lido.error()));
    return std::nullopt;
  }
  if (lido->so_texto)
    lib::escrever_no_diario(fmt::format(
        "[colagem] o que estava na área de transferência passa de {} MiB; só o texto volta depois da colagem",
        plataforma::kLimiteDoConteudo >> 20));
  if (lido->formas.empty()) return std::nullopt;
  return std::move(*lido);
}

std::string texto_da_falha(const plataforma::FalhaDeTecla& f) {
  return f.ao_preparar ? fmt::format("nao consegui simular teclado: {}", f.texto) : f.texto;
}

// Until no modifier of the hotkeys is down (see the header); with the paste lock held.
std::expected<void, std::string> esperar_o_atalho_soltar(ServicosDoDitado& s, base::Relogio& relogio,
                                                         plataforma::Chamador chamador,
                                                         plataforma::AtalhoDeColar colagem) {
  const auto limite = relogio.monotono() + kLimiteDaSoltura;
  std::vector<std::uint32_t> seguradas;
  for (bool esperou = false;; esperou = true) {
    TeclasDoAtalho atalho = s.teclas_do_atalho ? s.teclas_do_atalho() : TeclasDoAtalho{};
    for (const std::uint32_t m : modificadores_alheios(colagem))
      if (std::ranges::find(atalho.modificadores, m) == atalho.modificadores.end()) atalho.modificadores.push_back(m);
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

std::vector<std::uint32_t> modificadores_alheios(plataforma::AtalhoDeColar atalho) {
  using plataforma::AtalhoDeColar;
  using namespace hotkey;
  const bool ctrl = atalho != AtalhoDeColar::shift_insert;
  const bool shift = atalho != AtalhoDeColar::ctrl_v;
  std::vector<std::uint32_t> r;
  if (!shift) r.insert(r.end(), {kShiftEsquerdo, kShiftDireito});
  if (!ctrl) r.insert(r.end(), {kCtrlEsquerdo, kCtrlDireito});
  r.insert(r.end(), {kAltEsquerdo, kAltDireito, kWinEsquerdo, kWinDireito});
  return r;
}

bool pode_receber(ServicosDoDitado& s, plataforma::IdDeJanela alvo, plataforma::Chamador chamador) {
  if (!s.foco) return true;  // nothing to ask: the keystroke goes out as it always did
  // The bare desktop (a file manager's, or the root) holds the focus after a click on it: nothing there
  // takes text, and its key bindings would take the keystroke.
  if (alvo == 0 || !s.foco->existe(alvo) || s.foco->e_area_de_trabalho(alvo)) return false;
  // The main thread cannot wait for its own pages' answer; its callers paste into their own window.
  if (chamador == plataforma::Chamador::linha_principal || !s.campo_nosso_em_foco) return true;
  return !s.foco->e_nossa(alvo) || s.campo_nosso_em_foco();
}

std::expected<Colagem, std::string> colar_texto(ServicosDoDitado& s, base::Agendador& agendador,
                                                base::Relogio& relogio, std::string_view texto,
                                                plataforma::Chamador chamador) {
  if (base::aparar(texto).empty()) return Colagem::colada;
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
  } else {
    salvo = ler_o_do_usuario(*s.area_de_transferencia, chamador);
  }

  if (auto escrito = s.area_de_transferencia->escrever_ditado(texto, chamador); !escrito)
    return std::unexpected(fmt::format("nao consegui escrever no clipboard: {}", escrito.error()));
  relogio.esperar(kEsperaAntesDeColar);

  if (!s.injetor) return std::unexpected("nao consegui simular teclado: sem teclado simulado");
  const auto forma_de = [&](plataforma::IdDeJanela janela) {
    const auto classe = s.foco && janela != 0 ? s.foco->classe(janela) : std::nullopt;
    return plataforma::forma_de_colar(classe.value_or(""));
  };
  const plataforma::IdDeJanela antes = s.foco ? s.foco->ativa() : 0;
  if (auto livre = esperar_o_atalho_soltar(s, relogio, chamador, forma_de(antes).atalho); !livre)
    return std::unexpected(livre.error());
  const plataforma::IdDeJanela alvo = s.foco ? s.foco->ativa() : 0;
  const auto agendar = [&](plataforma::SelecaoDeColar selecao, std::optional<std::string> primaria) {
    if (!salvo && !primaria) return;
    c.do_usuario = std::move(salvo);
    if (primaria) c.primaria_do_usuario = std::move(primaria);
    c.selecao_colada = selecao;
    c.alvo = alvo;
    c.restauro_pendente = true;
    agendar_restauro(s, agendador, ++c.geracao, kEsperaDoRestauro, {});
  };
  if (!pode_receber(s, alvo, chamador)) {
    // No keystroke where nothing could take it: the text stays on the clipboard for the user's own paste,
    // and the user's content comes back as after any paste.
    const bool desktop = alvo != 0 && s.foco && s.foco->e_area_de_trabalho(alvo);
    lib::escrever_no_diario(fmt::format("[colagem] nada em foco pode receber o texto ({})",
                                        alvo == 0 ? "nenhuma janela" : desktop ? "área de trabalho" : "janela sem campo"));
    agendar(plataforma::SelecaoDeColar::area, std::nullopt);
    return Colagem::sem_destino;
  }
  const plataforma::FormaDeColar forma = forma_de(alvo);
  std::optional<std::string> primaria_salva;
  if (forma.selecao == plataforma::SelecaoDeColar::primaria) {
    if (c.restauro_pendente)
      primaria_salva = c.primaria_do_usuario;
    else if (auto lida = s.area_de_transferencia->ler_primaria(chamador))
      primaria_salva = std::move(*lida);
    if (auto escrito = s.area_de_transferencia->escrever_ditado_na_primaria(texto, chamador); !escrito)
      return std::unexpected(fmt::format("nao consegui escrever na seleção primária: {}", escrito.error()));
  }
  if (auto colado = s.injetor->colar(forma.atalho); !colado) return std::unexpected(texto_da_falha(colado.error()));
  ++c.colagens;
  c.alvo_da_colagem = alvo;
  c.selecao_da_colagem = forma.selecao;
  agendar(forma.selecao, std::move(primaria_salva));
  return Colagem::colada;
}

bool alvo_pediu_o_texto(ServicosDoDitado& s, base::Relogio& relogio) {
  auto& c = s.colagem;
  std::uint64_t colagem = 0;
  plataforma::IdDeJanela alvo = 0;
  plataforma::SelecaoDeColar selecao = plataforma::SelecaoDeColar::area;
  {
    std::lock_guard t(c.trava);
    colagem = c.colagens;
    alvo = c.alvo_da_colagem;
    selecao = c.selecao_da_colagem;
  }
  // A page of ours reads our own clipboard inside the process, with no request to count: it took what it
  // was given.
  if (alvo != 0 && s.foco && s.foco->e_nossa(alvo)) return true;
  const auto limite = relogio.monotono() + kLimiteDoRestauro;
  for (;;) {
    const EntregaDoDitado agora = entrega(s.area_de_transferencia.get(), selecao, alvo);
    // Another program took the selection: whether the target had it first cannot be told, and nothing says
    // it did not.
    if (agora != EntregaDoDitado::esperando) return true;
    {
      std::lock_guard t(c.trava);
      if (c.colagens != colagem) return true;  // a later paste took the selection over: nothing to tell
      if (c.saindo) return false;
    }
    if (relogio.monotono() >= limite) return false;
    relogio.esperar(kPassoDoRestauro);
  }
}

void devolver_na_saida(ServicosDoDitado& s) {
  std::unique_lock t(s.colagem.trava, std::try_to_lock);
  // A paste under way holds the lock while it waits for this very loop: it cannot finish now, and what it
  // put on the clipboard is what is left.
  if (!t.owns_lock()) {
    lib::escrever_no_diario("[colagem] saindo no meio de uma colagem; a área de transferência fica com o ditado");
    return;
  }
  s.colagem.saindo = true;
  if (!s.colagem.restauro_pendente) return;
  devolver(s, plataforma::Chamador::linha_principal);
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
