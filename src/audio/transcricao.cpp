#include "audio/transcricao.hpp"

#include "nuvem/pedido.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace vozelo::audio {
namespace {

namespace e = erro_de_transcricao;

struct RespostaErro {
  std::string erro;
  std::optional<nuvem::Cota> cota;
};

}  // namespace
}  // namespace vozelo::audio

template <>
struct vozelo::base::json::Descricao<vozelo::audio::RespostaErro> {
  using R = vozelo::audio::RespostaErro;
  static constexpr auto campos = std::tuple{campo("erro", &R::erro), campo("cota", &R::cota)};
};

namespace vozelo::audio {

using namespace nuvem;

namespace {

constexpr std::size_t kMiB = 1'048'576;

// A body that is not such an object counts as no `erro` and no quota.
RespostaErro ler_recusa(const std::string& corpo) {
  auto r = base::json::ler_de_texto<RespostaErro>(corpo);
  return r ? std::move(*r) : RespostaErro{};
}

// A size as a user reads it: "menos de 1" below a megabyte, otherwise megabytes to one decimal with a comma
// ("3,3"), a whole number without it ("5").
std::string megabytes_para_ler(std::size_t bytes) {
  if (bytes < kMiB) return "menos de 1";
  // Tenths, rounded half up, computed so that no size overflows.
  const std::size_t decimos = bytes / kMiB * 10 + ((bytes % kMiB) * 10 + kMiB / 2) / kMiB;
  if (decimos % 10 == 0) return fmt::format("{}", decimos / 10);
  return fmt::format("{},{}", decimos / 10, decimos % 10);
}

// A reply that holds more text than any dictation could: taken as a failure, so the recording is kept, and
// never stored, counted or pasted.
bool grande_demais(const Resultado& r) {
  return r.texto.size() > kMaiorTranscricao || r.cru.size() > kMaiorTranscricao;
}

}  // namespace

DestinoDaTranscricao destino_da_construcao() { return {endereco_base_da_construcao(), VOZELO_CHAVE_PUBLICA}; }

std::string texto_do_erro(const ErroDeTranscricao& erro, std::int64_t agora_ms) {
  struct {
    std::int64_t agora_ms;
    std::string operator()(const e::Mensagem& m) const { return m.texto; }
    std::string operator()(const e::SessaoExpirada&) const { return "sua sessão expirou, entre de novo"; }
    std::string operator()(const e::CotaEstourada& c) const {
      return mensagem_de_cota_estourada(c.cota.value_or(Cota{}), agora_ms);
    }
    std::string operator()(const e::MuitosSeguidos&) const { return "muitos ditados seguidos, respira um segundo"; }
  } visitante{agora_ms};
  return std::visit(visitante, erro);
}

std::chrono::seconds limite_da_transcricao(std::size_t bytes) {
  const std::size_t mib = bytes / kMiB;
  // Past 5 MiB the cap holds; comparing first keeps huge sizes from overflowing.
  return std::chrono::seconds(mib >= 5 ? 150 : std::min<std::size_t>(150, 45 + 25 * mib));
}

std::string texto_da_meta(const MetaDaTranscricao& m) {
  base::json::Valor o{base::json::Objeto{}};
  o.por("instrucao", m.instrucao);
  o.por("limpar", m.limpar);
  o.por("modelo_limpeza", m.modelo_limpeza);
  o.por("modelo_stt", m.modelo_stt);
  o.por("segundos", static_cast<double>(m.segundos));
  o.por("teste", m.teste);
  o.por("vocabulario", m.vocabulario);
  return base::json::compacto(o);
}

plataforma::PedidoHttp pedido_de_transcricao(const DestinoDaTranscricao& destino, std::string_view token,
                                             PedidoDeTranscricao pedido) {
  plataforma::PedidoHttp p;
  p.metodo = "POST";
  p.url = destino.endereco_base + "/functions/v1/transcrever";
  p.limite = limite_da_transcricao(pedido.audio.bytes.size());
  p.cabecalhos = {{"apikey", destino.chave_publica},
                  {"Authorization", fmt::format("Bearer {}", token)},
                  {"x-idem", std::move(pedido.chave_idem)}};
  if (pedido.repeticao) p.cabecalhos.emplace_back("x-retry", "1");
  p.partes.push_back({"audio", std::move(pedido.audio.nome), std::move(pedido.audio.mime),
                      std::move(pedido.audio.bytes)});
  p.partes.push_back({"meta", std::nullopt, std::nullopt, texto_da_meta(pedido.meta)});
  return p;
}

std::expected<Resultado, ErroDeTranscricao> transcrever_audio(plataforma::ClienteHttp& cliente,
                                                              const DestinoDaTranscricao& destino,
                                                              std::string_view token, PedidoDeTranscricao pedido) {
  const std::size_t n = pedido.audio.bytes.size();
  const auto limite = limite_da_transcricao(n);
  const auto ao_partir = std::move(pedido.ao_partir);
  const auto http = pedido_de_transcricao(destino, token, std::move(pedido));
  if (ao_partir) ao_partir();
  auto resposta = cliente.enviar(http);
  if (!resposta) {
    if (resposta.error().tempo_esgotado)
      return std::unexpected(
          e::Mensagem{fmt::format("sem conexão: o servidor não respondeu em {}s", limite.count())});
    return std::unexpected(e::Mensagem{fmt::format("sem conexão ({})", resposta.error().texto)});
  }
  const int status = resposta->status;
  if (status == 200) {
    // Both texts at their bound, every byte escaped, and the rest of the record fit within this; a longer
    // body is not read at all.
    if (resposta->corpo.size() > 16 * kMaiorTranscricao)
      return std::unexpected(e::Mensagem{std::string(kTranscricaoGrandeDemais)});
    auto r = base::json::ler_de_texto<Resultado>(resposta->corpo);
    if (!r) return std::unexpected(e::Mensagem{fmt::format("resposta que não entendi ({})", r.error())});
    if (grande_demais(*r)) return std::unexpected(e::Mensagem{std::string(kTranscricaoGrandeDemais)});
    return std::move(*r);
  }
  if (status == 502 || status == 503)
    return std::unexpected(e::Mensagem{"a transcrição falhou do lado do servidor, tenta de novo"});
  if (status == 401) return std::unexpected(e::SessaoExpirada{});
  if (status == 413)
    return std::unexpected(e::Mensagem{fmt::format(
        "esse ditado ficou longo demais ({} MB). Fala em blocos menores que uns 6 minutos.", megabytes_para_ler(n))});
  auto recusa = ler_recusa(resposta->corpo);
  if (status == 429) {
    if (recusa.erro == "cota_estourada") return std::unexpected(e::CotaEstourada{std::move(recusa.cota)});
    return std::unexpected(e::MuitosSeguidos{});
  }
  if (!recusa.erro.empty()) return std::unexpected(e::Mensagem{std::move(recusa.erro)});
  return std::unexpected(e::Mensagem{fmt::format("o servidor recusou ({})", status)});
}

}  // namespace vozelo::audio
