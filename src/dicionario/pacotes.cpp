/*
 * Keeps the built-in packs of terms and corrections as constant tables and merges them with the
 * user's dictionary. The choice of active packs is settled in one function and feeds two results:
 * a vocabulary text limited in bytes and in terms, and a correction set ready to run over a text.
 * In both, the user's own entries come before or override those of the packs. The tables last for
 * the whole run, so pointers and views into them stay valid.
 */
#include "dicionario/pacotes.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/unicode.hpp"
#include "texto/substituir_palavra.hpp"

namespace vozelo::dicionario {
namespace {

namespace json = base::json;

// Order matters in the term tables: terms are offered to the vocabulary from first to last, so the
// later ones are more likely to be left out when a limit is near.
constexpr std::string_view kTermos_tecnologia[] = {
    "Claude Code", "ChatGPT", "OpenAI", "Anthropic", "Gemini", "Copilot", "Cursor", "VS Code", "GitHub",
    "Stack Overflow", "Supabase", "Firebase", "Vercel", "Netlify", "Cloudflare", "Docker", "Kubernetes",
    "Node.js", "React", "Next.js", "Vite", "Tailwind", "TypeScript", "Python", "Rust", "PostgreSQL",
    "MongoDB", "Redis", "GraphQL", "JSON", "endpoint", "webhook", "deploy", "commit", "pull request",
    "front-end", "back-end", "open source", "localhost", "API",
};
// The left sides must stay in lower case, because `preparar_correcoes` compares them byte for byte
// with the user's lowered ones. Pairs such as "github" to "GitHub" change capitals only.
constexpr Par kCorrecoes_tecnologia[] = {
    {"cloud code", "Claude Code"},
    {"clode code", "Claude Code"},
    {"chat gpt", "ChatGPT"},
    {"chatgpt", "ChatGPT"},
    {"vs code", "VS Code"},
    {"git hub", "GitHub"},
    {"github", "GitHub"},
    {"stack over flow", "Stack Overflow"},
    {"java script", "JavaScript"},
    {"type script", "TypeScript"},
    {"node js", "Node.js"},
    {"next js", "Next.js"},
    {"super base", "Supabase"},
    {"open ai", "OpenAI"},
};
constexpr std::string_view kTermos_ingles_do_dia[] = {
    "feedback", "briefing", "deadline", "call", "insight", "mindset", "budget", "benchmark", "brainstorm",
    "setup", "backup", "networking", "home office", "freelancer", "know-how", "case", "review", "workshop",
    "no-show", "job",
};
constexpr Par kCorrecoes_ingles_do_dia[] = {
    {"dead line", "deadline"},
    {"mind set", "mindset"},
    {"back up", "backup"},
    {"no show", "no-show"},
};
constexpr std::string_view kTermos_marketing[] = {
    "funil", "lead", "ROAS", "CPA", "CPM", "CTR", "LTV", "CAC", "upsell", "downsell", "order bump",
    "checkout", "copywriting", "headline", "landing page", "remarketing", "retargeting", "lookalike", "pixel",
    "ticket medio", "trafego pago", "Meta Ads", "Google Ads", "Business Manager", "criativo", "objecao",
    "follow-up", "pipeline", "CRM", "conversao",
};
constexpr Par kCorrecoes_marketing[] = {
    {"meta ads", "Meta Ads"},
    {"google ads", "Google Ads"},
    {"copy writing", "copywriting"},
    {"land page", "landing page"},
    {"follow up", "follow-up"},
    {"up sell", "upsell"},
};
constexpr std::string_view kTermos_redes[] = {
    "Reels", "Stories", "TikTok", "Instagram", "YouTube", "Shorts", "LinkedIn", "Kwai", "Pinterest", "Twitch",
    "thumbnail", "carrossel", "engajamento", "alcance", "impressoes", "algoritmo", "colab", "close friends",
    "direct", "feed", "hashtag", "nicho", "retencao", "watch time", "gancho", "CTA", "storytelling",
    "clipador",
};
constexpr Par kCorrecoes_redes[] = {
    {"tik tok", "TikTok"},
    {"tiktok", "TikTok"},
    {"you tube", "YouTube"},
    {"youtube", "YouTube"},
    {"insta gram", "Instagram"},
    {"linked in", "LinkedIn"},
    {"thumb nail", "thumbnail"},
    {"hash tag", "hashtag"},
    {"reels", "Reels"},
    {"stories", "Stories"},
};
// The first text of each row is the key that a saved dictionary refers to; changing it would
// silently drop the pack from every dictionary that had chosen it. Row order is also the order of
// the listing and of the chosen packs.
constexpr Pacote kEmbutidos[] = {
    {"tecnologia", "Tecnologia e IA",
     "Pra quem vive em editor de codigo e conversando com IA", kTermos_tecnologia, kCorrecoes_tecnologia},
    {"ingles-do-dia", "Ingles do dia a dia",
     "As palavras em ingles que todo mundo fala em portugues no trabalho", kTermos_ingles_do_dia, kCorrecoes_ingles_do_dia},
    {"marketing", "Marketing e vendas",
     "Pra quem toca trafego, funil e time comercial", kTermos_marketing, kCorrecoes_marketing},
    {"redes", "Redes e conteudo",
     "Pra quem grava, edita e publica todo dia", kTermos_redes, kCorrecoes_redes},
};

static_assert(std::size(kEmbutidos) == 4);

}  // namespace

std::span<const Pacote> pacotes_embutidos() { return kEmbutidos; }

const Pacote* pacote_por_chave(std::string_view chave) {
  for (const Pacote& p : kEmbutidos)
    if (p.chave == chave) return &p;
  return nullptr;
}

// No recorded choice gives the default packs, while an empty list is a choice in itself and gives
// none.
std::vector<const Pacote*> pacotes_ativos(const Dicionario& d) {
  std::vector<const Pacote*> ativos;
  if (!d.pacotes) {
    // Each default key must exist in the table: an unknown one would put a null pointer in the
    // list, and the users of this list follow its pointers without checking.
    for (std::string_view chave : pacotes_padrao) ativos.push_back(pacote_por_chave(chave));
    return ativos;
  }
  // Walking the table instead of the user's list ignores unknown keys, yields a repeated key once
  // and keeps the order fixed.
  for (const Pacote& p : kEmbutidos)
    if (std::ranges::find(*d.pacotes, p.chave) != d.pacotes->end()) ativos.push_back(&p);
  return ativos;
}

json::Valor listar_pacotes(const std::vector<std::string_view>& chaves_ativas) {
  std::vector<PacoteListado> lista;
  // Inactive packs are listed too, told apart by the last field; corrections go out as a count
  // only.
  for (const Pacote& p : kEmbutidos)
    lista.push_back({std::string(p.chave), std::string(p.nome), std::string(p.descricao),
                     std::vector<std::string>(p.termos.begin(), p.termos.end()), p.correcoes.size(),
                     std::ranges::find(chaves_ativas, p.chave) != chaves_ativas.end()});
  return json::Conversor<std::vector<PacoteListado>>::escrever(lista);
}

std::string montar_vocabulario(const Dicionario& d) {
  std::vector<std::string> termos;
  std::unordered_set<std::string> vistos;
  std::size_t bytes = 0;
  // Adds a term unless it is a repeat or does not fit. Repeats are found without regard to case
  // and the first spelling wins, so a user's "github" keeps the pack's "GitHub" out.
  const auto tentar = [&](std::string_view termo) {
    std::string chave = base::minusculas(termo);
    if (vistos.contains(chave)) return;
    // The 2 bytes are the ", " before every term but the first: "API" costs 3 and then "JSON"
    // costs 6, which makes the 9 bytes of "API, JSON".
    const std::size_t custo = termo.size() + (termos.empty() ? 0 : 2);
    // A term that does not fit is skipped without ending the search, so a shorter one further on
    // may still get in.
    if (bytes + custo > kLimiteDoVocabulario) return;
    vistos.insert(std::move(chave));
    termos.emplace_back(termo);
    bytes += custo;
  };
  // The user's terms go first, so that the limits cut into the packs before them.
  for (const std::string& bruto : d.termos) {
    if (termos.size() >= kMaximoDeTermos) break;
    const std::string_view termo = base::aparar(bruto);
    if (!termo.empty()) tentar(termo);
  }
  for (const Pacote* p : pacotes_ativos(d))
    for (std::string_view termo : p->termos) {
      // This leaves the inner loop only; any further pack stops here at its first term.
      if (termos.size() >= kMaximoDeTermos) break;
      tentar(termo);
    }
  std::string saida;
  // `bytes` already counts the separators, so it is the exact length of the result.
  saida.reserve(bytes);
  for (const std::string& t : termos) {
    if (!saida.empty()) saida.append(", ");
    saida.append(t);
  }
  return saida;
}

texto::Substituicoes preparar_correcoes(const Dicionario& d) {
  std::unordered_set<std::string> redefinidos;
  // Trimmed and lowered to match the pack tables: a user's "Chat GPT " becomes "chat gpt" and
  // removes the pack's pair for it, leaving the user's as the one that applies.
  for (const Correcao& c : d.correcoes) redefinidos.insert(base::minusculas(base::aparar(c.de)));
  std::vector<texto::Par> pares;
  for (const Pacote* p : pacotes_ativos(d))
    for (const Par& par : p->correcoes)
      if (!redefinidos.contains(std::string(par.de))) pares.push_back({std::string(par.de), std::string(par.para)});
  // Blank left sides are dropped, since they name nothing to replace. Trimming serves only this
  // test; the pair itself goes on as typed.
  for (const Correcao& c : d.correcoes)
    if (!base::aparar(c.de).empty()) pares.push_back({c.de, c.para});
  return texto::Substituicoes(std::move(pares));
}

std::string aplicar_correcoes(const texto::Substituicoes& correcoes, std::string_view texto) {
  // A correction can be longer than what it replaces, so the call carries a size limit.
  return correcoes.aplicar(texto, kLimiteDoTextoCorrigido);
}

// Builds the whole set for a single text; for repeated texts, the overload that takes a prepared
// set spares that work.
std::string aplicar_correcoes(const Dicionario& d, std::string_view texto) {
  return aplicar_correcoes(preparar_correcoes(d), texto);
}

std::shared_ptr<const texto::Substituicoes> correcoes_de(const base::Protegido<Dicionario>& dicionario,
                                                         CorrecoesProntas& prontas) {
  // Passing `preparar_correcoes` as the builder gives the shared set the same precedence as one
  // built on the spot.
  return prontas.de(dicionario, preparar_correcoes);
}

}  // namespace vozelo::dicionario
