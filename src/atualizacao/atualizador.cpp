/*
 * Finds, downloads and installs a newer signed version. `verificar` tries the addresses in turn
 * and keeps the accepted manifest as pending; `baixar` takes it, or checks again, and fetches a
 * package that must match it; `instalar` hands the bytes to the system. `baixar_e_instalar` chains
 * the last two and leaves the install to the idle gate. `trava_` guards the pending manifest and
 * the version installed in this run, and is not held during downloads or the install.
 */
#include "atualizacao/atualizador.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace vozelo::atualizacao {
namespace {

std::string minusculas(std::string s) {
  // The parameter is unsigned because `tolower` is undefined for negative values other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Outside text (a server's reply, a manifest's field) on one line and of bounded length before it is logged.
std::string de_fora(std::string_view s) {
  std::string r;
  for (unsigned char c : s.substr(0, 200)) r += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  return r;
}

}  // namespace

// `chave_` is read from the member `configuracao_`, not from the moved parameter, so that member
// must be declared before it. A key that `ler_hex` does not accept leaves it empty, and
// `verificar` then looks for nothing.
Atualizador::Atualizador(ConfiguracaoDoAtualizador configuracao, std::shared_ptr<plataforma::ClienteHttp> http,
                         std::shared_ptr<plataforma::SistemaDeAtualizacao> sistema,
                         std::shared_ptr<PortaoDeOcioso> portao, Diario diario)
    : configuracao_(std::move(configuracao)),
      http_(std::move(http)),
      sistema_(std::move(sistema)),
      portao_(std::move(portao)),
      diario_(std::move(diario)),
      chave_(ler_hex(configuracao_.chave_publica, 32)) {}

// Gives the newer of the configured version and the one installed in this run: running 1.2.0 after
// installing 1.3.0, it is 1.3.0, so the same update is not offered twice. Empty when neither is
// known, which the callers treat as a refusal. It takes `trava_`, so call it without holding the
// lock.
std::optional<Versao> Atualizador::versao_de_referencia() const {
  auto atual = ler_versao(configuracao_.versao_atual);
  std::lock_guard t(trava_);
  if (instalada_ && (!atual || *instalada_ > *atual)) return instalada_;
  return atual;
}

// Needs `chave_` to be set, since it is dereferenced below; `verificar` returns early without one.
std::expected<Manifesto, std::string> Atualizador::ler_de(const std::string& endereco) {
  plataforma::PedidoHttp pedido;
  pedido.url = endereco;
  pedido.limite = configuracao_.limite_do_manifesto;
  auto r = http_->baixar(pedido, configuracao_.maior_manifesto, {});
  if (!r) return std::unexpected(fmt::format("não consegui ler o manifesto em {}: {}", endereco, r.error().texto));
  if (r->status != 200) return std::unexpected(fmt::format("o manifesto em {} respondeu {}", endereco, r->status));
  if (r->corpo.size() > configuracao_.maior_manifesto)
    return std::unexpected(fmt::format("o manifesto em {} é grande demais", endereco));
  auto assinado = ler_manifesto_assinado(r->corpo);
  if (!assinado) return std::unexpected(fmt::format("manifesto ilegível em {}: {}", endereco, assinado.error()));
  // The signature is checked over the manifest's text before its fields are parsed, so no field of
  // an unverified manifest is acted on. An unreadable signature and a wrong one give the same
  // error.
  auto assinatura = ler_hex(assinado->assinatura, 64);
  if (!assinatura || !sistema_->assinatura_confere(assinado->manifesto, *assinatura, *chave_))
    return std::unexpected(
        fmt::format("a assinatura do manifesto em {} não confere com a chave da versão; recusado", endereco));
  auto m = ler_manifesto(assinado->manifesto);
  if (!m) return std::unexpected(fmt::format("manifesto assinado ilegível em {}: {}", endereco, m.error()));
  return m;
}

std::expected<std::optional<Atualizacao>, std::string> Atualizador::verificar() {
  if (!chave_) {
    // `exchange` lets the note be logged once per object, however often the check runs. A missing
    // key means no update, not an error.
    if (!avisou_sem_chave_.exchange(true))
      diario_("[atualizador] esta build não tem chave de assinatura; não procuro atualizações");
    return std::nullopt;
  }
  // Returned if no address yields a manifest: this text when each address is empty, otherwise the
  // last failure.
  std::string ultimo = "nenhum endereço de atualização nesta build";
  for (const std::string& endereco : configuracao_.enderecos) {
    if (endereco.empty()) continue;
    auto m = ler_de(endereco);
    if (!m) {
      ultimo = std::move(m.error());
      diario_("[atualizador] " + ultimo);
      continue;
    }
    // The first address with a valid manifest decides, even when it offers nothing newer; later
    // addresses are fallbacks for failures, not further candidates.
    const Versao oferecida = *ler_versao(m->versao);
    const auto referencia = versao_de_referencia();
    if (!referencia || oferecida <= *referencia) {
      if (referencia && oferecida < *referencia)
        diario_(fmt::format("[atualizador] recusei a versão {}: é mais velha que a {}", m->versao,
                            escrever_versao(*referencia)));
      std::lock_guard t(trava_);
      // Drops what an earlier check left, so `baixar` cannot take it without checking again.
      pendente_.reset();
      return std::nullopt;
    }
    Atualizacao a{m->versao, m->notas, false};
    auto instalacao = sistema_->instalacao();
    // An unknown folder counts as updated by the system too. The version is still reported, but
    // `baixar` refuses to fetch it.
    a.pelo_sistema = !instalacao || !instalacao->do_pacote || !instalacao->gravavel;
    {
      std::lock_guard t(trava_);
      // Compared before `pendente_` is overwritten, so repeated checks that find the same version
      // log the note below once.
      const bool nova = !pendente_ || pendente_->versao != m->versao;
      pendente_ = std::move(*m);
      if (a.pelo_sistema && nova)
        diario_(fmt::format("[atualizador] a versão {} existe, mas esta instalação ({}) é atualizada pelo sistema",
                            a.versao, instalacao ? instalacao->pasta.string() : instalacao.error()));
    }
    return a;
  }
  return std::unexpected(std::move(ultimo));
}

std::expected<Atualizador::Pacote, std::string> Atualizador::baixar(std::string_view versao,
                                                                    const Progresso& progresso) {
  // A copy, so the download runs without the lock while another check may replace `pendente_`.
  std::optional<Manifesto> m;
  {
    std::lock_guard t(trava_);
    if (pendente_ && pendente_->versao == versao) m = pendente_;
  }
  if (!m) {
    // Nothing is pending for this version, so one check is made now. What it finds must still be
    // the version asked for: a request for 1.4.0 while 1.5.0 is offered fails and does not install
    // the other. The lock is taken after this call because `verificar` locks it itself.
    auto v = verificar();
    if (!v) return std::unexpected(std::move(v.error()));
    std::lock_guard t(trava_);
    if (!*v || !pendente_ || pendente_->versao != versao)
      return std::unexpected(fmt::format("não há atualização para a versão {}", de_fora(versao)));
    m = pendente_;
  }
  // Checked again here: an install was made in this run, or the pending one was taken before that.
  if (const auto referencia = versao_de_referencia(); !referencia || *ler_versao(m->versao) <= *referencia)
    return std::unexpected(fmt::format("a versão {} não é mais nova que a instalada", m->versao));

  auto destino = sistema_->instalacao();
  if (!destino) return std::unexpected(fmt::format("não achei a pasta do programa: {}", destino.error()));
  // Tested before the download, so an installation the system updates costs no transfer.
  if (!destino->do_pacote || !destino->gravavel) {
    diario_(fmt::format("[atualizador] não instalo a versão {}: esta instalação ({}) é atualizada pelo sistema",
                        m->versao, destino->pasta.string()));
    return std::unexpected(std::string(kTextoPeloSistema));
  }
  // The announced size becomes the download's limit below, so it must first fit the configured
  // one.
  if (m->tamanho > configuracao_.maior_pacote) {
    diario_(fmt::format("[atualizador] o pacote da versão {} anuncia {} bytes, acima do limite de {}; recusado",
                        m->versao, m->tamanho, configuracao_.maior_pacote));
    return std::unexpected(std::string("o pacote anunciado é grande demais"));
  }

  plataforma::PedidoHttp pedido;
  pedido.url = m->url;
  pedido.limite = configuracao_.limite_do_pacote;
  auto r = http_->baixar(pedido, m->tamanho, progresso ? progresso : plataforma::ClienteHttp::Progresso());
  auto recusar = [&](std::string texto) -> std::unexpected<std::string> {
    diario_(fmt::format("[atualizador] o pacote da versão {} foi recusado: {}", m->versao, texto));
    return std::unexpected(std::move(texto));
  };
  if (!r) return recusar(fmt::format("o download falhou: {}", r.error().texto));
  if (r->status != 200) return recusar(fmt::format("o servidor do pacote respondeu {}", r->status));
  // The client bounds the body too; a body of another size than the signed one is never looked at further.
  if (r->corpo.size() > m->tamanho) return recusar("o pacote passou do tamanho anunciado");
  if (r->corpo.size() < m->tamanho)
    return recusar(fmt::format("o pacote veio incompleto ({} de {} bytes)", r->corpo.size(), m->tamanho));
  const auto resumo = sistema_->sha256(r->corpo);
  // The expected digest comes from the signed manifest, so a match ties these bytes to the
  // verified signature. It is lowered first so that hex in capitals matches too.
  if (escrever_hex(resumo) != minusculas(m->sha256))
    return recusar("o resumo SHA-256 do pacote não confere com o manifesto");
  return Pacote{std::move(*m), std::move(*destino), std::move(r->corpo)};
}

std::expected<void, std::string> Atualizador::instalar(const Pacote& pacote) {
  // Tested again because time passes between the download and this call, and `instalada_` may have
  // changed meanwhile.
  if (const auto referencia = versao_de_referencia();
      !referencia || *ler_versao(pacote.manifesto.versao) <= *referencia)
    return std::unexpected(fmt::format("a versão {} não é mais nova que a instalada", pacote.manifesto.versao));
  if (auto ok = sistema_->instalar(pacote.bytes, pacote.destino); !ok) {
    diario_(fmt::format("[atualizador] a instalação da versão {} falhou: {}; a versão atual continua instalada",
                        pacote.manifesto.versao, ok.error()));
    return ok;
  }
  {
    std::lock_guard t(trava_);
    // Set after the system reported success. The running program is still the old one, so this is
    // what makes later version checks compare with the new one.
    instalada_ = ler_versao(pacote.manifesto.versao);
    pendente_.reset();
  }
  diario_(
      fmt::format("[atualizador] versão {} instalada em {}", pacote.manifesto.versao, pacote.destino.pasta.string()));
  return {};
}

// Needs the object to be owned by a shared_ptr, for `shared_from_this`. It blocks during the
// download, and the outcome goes to `fim`, after the flag is cleared where this call had set it,
// so `fim` may start another update.
void Atualizador::baixar_e_instalar(std::string_view versao, Progresso progresso, Fim fim) {
  // Tests and claims in one step, so one of two concurrent calls goes on. The refused call leaves
  // the flag alone, as it belongs to the other.
  if (em_andamento_.exchange(true)) {
    fim(std::unexpected(std::string("uma atualização já está em andamento")));
    return;
  }
  auto pacote = baixar(versao, progresso);
  if (!pacote) {
    em_andamento_ = false;
    fim(std::unexpected(std::move(pacote.error())));
    return;
  }
  diario_(fmt::format("[atualizador] pacote da versão {} verificado; instalo quando nenhum ditado estiver em curso",
                      pacote->manifesto.versao));
  // Shared, so copies of the callback would not duplicate the package's bytes.
  auto guardado = std::make_shared<Pacote>(std::move(*pacote));
  // `eu` keeps the updater alive until the gate runs the callback. The flag stays set during the
  // wait, so a second call is refused meanwhile.
  portao_->quando_ocioso([eu = shared_from_this(), guardado, fim = std::move(fim)] {
    auto r = eu->instalar(*guardado);
    eu->em_andamento_ = false;
    fim(std::move(r));
  });
}

}  // namespace vozelo::atualizacao
