/*
 * Holds the built-in writing styles and the rules for loading, merging, restoring and saving the
 * list. A loaded list passes through the merge, which adds missing built-ins and moves untouched
 * old instructions to the current text, while an instruction the user edited stays. Restoring is
 * stronger: it resets the built-ins present in the list but keeps their learned rules. Styles are
 * found by id, so new ids are generated to be free in the given list.
 */
#include "estilos/estilo.hpp"

#include <algorithm>
#include <array>

#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "lib/marcas.hpp"

namespace vozelo::estilos {
namespace {

namespace json = base::json;
constexpr std::string_view kArquivo = "estilos.json";

// For one built-in style, the instruction in force and the earlier texts it replaces when found in
// a stored list.
struct Aposentados {
  std::string_view id;
  std::string_view atual;
  std::array<std::string_view, 2> textos;
};

// Whoever changes one of these four instructions must also add the replaced wording to `textos`
// below. Otherwise a stored list holding that wording no longer matches a known text, is taken for
// a user's edit and never receives the new one.
constexpr std::string_view kInstrucao_prompt =
    "Contexto: o texto e um prompt pra uma IA de programacao. Mantenha nome de arquivo, comando, flag, caminho e termo tecnico exatamente como falados. Va direto ao ponto, sem formato de carta. Corte a marca de fala: 'ta?', 'sabe?', 'entendeu?', 'ne?', e o 'cara' ou 'entao' de abertura. Se eu ditar varios pedidos, separe um por linha. Se eu descrever um erro, deixe claro o que acontece e o que eu esperava.";
constexpr std::string_view kInstrucao_whatsapp =
    "Contexto: mensagem de WhatsApp. Tom falado e curto, sem saudacao formal e sem assinatura. Pode manter giria e abreviacao. Mantenha a marca de fala do FIM da frase ('ta?', 'sabe?', 'ne?'): aqui ela e a minha voz, nao sujeira. Isso nao vale pra hesitacao: 'deixa eu ver', 'tipo' e 'e...' continuam saindo fora. Nao formalize o vocabulario: 'ta' fica 'ta', 'pra' fica 'pra'. Se eu ditar varias coisas, quebre em linhas curtas. Pergunta termina com ponto de interrogacao, nunca vira afirmacao.";
constexpr std::string_view kInstrucao_email =
    "Contexto: e-mail de trabalho. Paragrafo curto, tom profissional sem enrolacao corporativa. Corte a marca de fala e a muleta oral: 'ta?', 'sabe?', 'entendeu?', 'ne?', 'tipo', 'deixa eu ver', e o 'cara' ou 'entao' de abertura. 'ta' vira 'esta' e 'pra' vira 'para'. Se eu ditar itens ou passos, vire lista com marcadores. Se eu comecar falando o nome de alguem, vira saudacao simples (Oi, Nome). Nao invente saudacao nem despedida que eu nao falei.";
constexpr std::string_view kInstrucao_legenda =
    "Contexto: legenda de post pra rede social. Frase curta, quebra de linha a cada ideia, tom direto e falado. A primeira linha e a mais forte: corte a abertura arrastada ('entao', 'cara', 'deixa eu ver', 'tipo') e comece na ideia. No fim da frase, mantenha a marca de fala ('sabe?', 'ne?'): e ela que faz a legenda soar como gente falando. Se eu ditar uma lista, cada item vira uma linha. Se houver pergunta pro publico, ela fecha a legenda. Hashtag so se eu falar a palavra hashtag, e vai pro final.";
// Matching is on the exact text, so these strings must stay as they were saved, character for
// character. The style "cru" has no entry, and the merge therefore never touches its instruction.
constexpr Aposentados kAposentados[] = {
    {"prompt", kInstrucao_prompt,
     {"Contexto: o texto e um prompt pra uma IA de programacao. Mantenha nome de arquivo, comando e termo tecnico exatamente como falados. Nao formate como carta, va direto ao ponto.",
      "Contexto: o texto e um prompt pra uma IA de programacao. Mantenha nome de arquivo, comando, flag, caminho e termo tecnico exatamente como falados. Va direto ao ponto, sem formato de carta. Se eu ditar varios pedidos, separe um por linha. Se eu descrever um erro, deixe claro o que acontece e o que eu esperava."}},
    {"whatsapp", kInstrucao_whatsapp,
     {"Contexto: mensagem de WhatsApp. Tom falado e curto. Sem saudacao formal, sem assinatura. Pode manter giria.",
      "Contexto: mensagem de WhatsApp. Tom falado e curto, sem saudacao formal e sem assinatura. Pode manter giria e abreviacao. Se eu ditar varias coisas, quebre em linhas curtas. Pergunta termina com ponto de interrogacao, nunca vira afirmacao."}},
    {"email", kInstrucao_email,
     {"Contexto: e-mail. Organize em paragrafo curto e deixe o tom profissional, mas sem enrolacao corporativa.",
      "Contexto: e-mail de trabalho. Paragrafo curto, tom profissional sem enrolacao corporativa. Se eu ditar itens ou passos, vire lista com marcadores. Se eu comecar falando o nome de alguem, vira saudacao simples (Oi, Nome). Nao invente saudacao nem despedida que eu nao falei."}},
    {"legenda", kInstrucao_legenda,
     {"Contexto: legenda de post pra rede social. Frase curta, quebra de linha a cada ideia, tom direto e falado.",
      "Contexto: legenda de post pra rede social. Frase curta, quebra de linha a cada ideia, tom direto e falado. Se eu ditar uma lista, cada item vira uma linha. Se houver pergunta pro publico, ela fecha a legenda. Hashtag so se eu falar a palavra hashtag, e vai pro final."}},
};

// U+00E0 to U+00FC folded to ASCII; 0 where the code point is not folded (å æ ð ñ ÷ ø).
constexpr char kDobra[] = "aaaaa\0\0ceeeeiiii\0\0ooooo\0\0uuuu";
// The range has 29 code points, and the literal's closing zero is not counted. A table of another
// length would shift the letters or let an index run past them.
static_assert(sizeof(kDobra) - 1 == 0xFC - 0xE0 + 1);

bool ha_id(const ListaDeEstilos& lista, std::string_view id) { return estilo_por_id(lista, id) != nullptr; }

}  // namespace

// The ids must match those in `kAposentados`, and the order here is the order in which missing
// styles are appended.
ListaDeEstilos estilos_padrao() {
  return {
      {"prompt", "Prompt de IA", std::string(kInstrucao_prompt), true, "Claude Code, Cursor, ChatGPT", {}},
      {"whatsapp", "WhatsApp", std::string(kInstrucao_whatsapp), true, "Conversa do dia a dia", {}},
      {"email", "E-mail", std::string(kInstrucao_email), true, "Cliente, parceiro, proposta", {}},
      {"legenda", "Legenda de post", std::string(kInstrucao_legenda), true, "Instagram, TikTok, YouTube", {}},
      {"cru", "Sem limpeza", "", true, "Mais rapido, texto do jeito que saiu", {}},
  };
}

// The pointer refers into `lista` and is invalid once the list is destroyed or its elements move.
// With a duplicate id the first style is returned.
const Estilo* estilo_por_id(const ListaDeEstilos& lista, std::string_view id) {
  const auto achado = std::ranges::find(lista, id, &Estilo::id);
  return achado == lista.end() ? nullptr : &*achado;
}

// Presence is judged by id alone: a user's own style with the id "email" keeps the built-in one
// from being added. Missing styles go to the end, so the user's order is preserved, and an empty
// list becomes the five defaults.
ListaDeEstilos mesclar_estilos_padrao(ListaDeEstilos lista) {
  for (Estilo& padrao : estilos_padrao())
    if (!ha_id(lista, padrao.id)) lista.push_back(std::move(padrao));
  for (Estilo& e : lista) {
    // A user's own style is left alone even if its text equals a retired one.
    if (!e.embutido) continue;
    for (const Aposentados& a : kAposentados)
      if (e.id == a.id && std::ranges::find(a.textos, std::string_view(e.instrucao)) != a.textos.end())
        e.instrucao = std::string(a.atual);
  }
  return lista;
}

std::optional<ListaDeEstilos> ler_arquivo_de_estilos(const std::filesystem::path& pasta_de_dados) {
  const auto texto = lib::ler_arquivo_de_dados(pasta_de_dados, kArquivo);
  if (!texto) return std::nullopt;
  auto lida = json::ler_de_texto<ListaDeEstilos>(*texto);
  if (!lida) return std::nullopt;
  return std::move(*lida);
}

// An absent or unreadable file starts from an empty list, which the merge fills with the defaults.
ListaDeEstilos carregar_estilos(const std::filesystem::path& pasta_de_dados) {
  return mesclar_estilos_padrao(ler_arquivo_de_estilos(pasta_de_dados).value_or(ListaDeEstilos{}));
}

std::expected<void, std::string> gravar_estilos(const std::filesystem::path& pasta_de_dados,
                                                const ListaDeEstilos& lista, std::uint64_t agora) {
  // A failed write returns before the mark, so the styles are not recorded as changed when the
  // file was not saved.
  if (auto gravado = lib::gravar_arquivo_de_dados(pasta_de_dados, kArquivo, json::texto_bonito(lista));
      !gravado)
    return gravado;
  lib::marcar_mudanca(pasta_de_dados, "estilos", agora);
  return {};
}

// Works style by style and keeps the order. A built-in the user removed is not added back here,
// and a style flagged as built-in whose id is not among the defaults is copied as it is.
ListaDeEstilos repor_estilos_embutidos(const ListaDeEstilos& lista) {
  const ListaDeEstilos padrao = estilos_padrao();
  ListaDeEstilos saida;
  saida.reserve(lista.size());
  for (const Estilo& e : lista) {
    const Estilo* embutido = e.embutido ? estilo_por_id(padrao, e.id) : nullptr;
    if (!embutido) {
      saida.push_back(e);
      continue;
    }
    Estilo reposto = *embutido;
    // Learned rules come from use, not from the defaults, so they outlive the reset of name and
    // instruction.
    reposto.aprendidos = e.aprendidos;
    saida.push_back(std::move(reposto));
  }
  return saida;
}

// Turns a name into a lowercase ASCII key with single dashes. "Reunião 2024" becomes
// "reuniao-2024": ã is U+00E3, entry 3 of the fold table, an "a", and the space becomes a dash. A
// letter outside a-z that the table does not fold also becomes a dash.
std::string gerar_id_de_estilo(std::string_view nome, const ListaDeEstilos& lista) {
  const std::string minusculo = base::minusculas(base::aparar(nome));
  std::string mapeado;
  std::size_t pos = 0;
  while (auto ponto = base::proximo_ponto(minusculo, pos)) {
    const char32_t p = *ponto;
    if ((p >= U'a' && p <= U'z') || (p >= U'0' && p <= U'9'))
      mapeado.push_back(static_cast<char>(p));
    else if (p >= 0xE0 && p <= 0xFC && kDobra[p - 0xE0] != '\0')
      mapeado.push_back(kDobra[p - 0xE0]);
    else
      mapeado.push_back('-');
  }
  // Rejoins the non-empty pieces between dashes, so runs collapse and none remain at the ends:
  // "-a--b-" gives "a-b".
  std::string chave;
  std::size_t inicio = 0;
  while (inicio <= mapeado.size()) {
    // After the last dash `find` returns npos, and the minimum turns that into the end of the
    // string, which makes the last piece come out and the loop stop.
    const std::size_t fim = std::min(mapeado.find('-', inicio), mapeado.size());
    if (fim > inicio) {
      if (!chave.empty()) chave.push_back('-');
      chave.append(mapeado, inicio, fim - inicio);
    }
    inicio = fim + 1;
  }
  // The key is pure ASCII here, so cutting at a byte never splits a character. The cut can land
  // just after a dash, hence the trimming.
  if (chave.size() > kMaiorIdDeEstilo) {
    chave.resize(kMaiorIdDeEstilo);
    while (chave.ends_with('-')) chave.pop_back();
  }
  // Reached when the name is blank or holds nothing but symbols.
  if (chave.empty()) chave = "estilo";
  if (!ha_id(lista, chave)) return chave;
  // Numbering starts at 2 because the bare key counts as the first: with "ata" and "ata-2" taken,
  // the result is "ata-3". It ends because the list is finite.
  for (std::uint64_t n = 2;; ++n) {
    std::string candidata = chave + "-" + std::to_string(n);
    if (!ha_id(lista, candidata)) return candidata;
  }
}

// Ties the file to the reader that judges it and to the sync name "estilos", the same name used
// when marking a change.
lib::DeclaracaoDeLoja declaracao_dos_estilos(std::optional<ListaDeEstilos>* lido) {
  return {.nome_do_arquivo = kArquivo,
          .julgar = lib::julgar_com(&ler_arquivo_de_estilos, lido),
          .sincronia = lib::SincroniaDaLoja{"estilos", &lib::conferir_como<ListaDeEstilos>}};
}

}  // namespace vozelo::estilos
