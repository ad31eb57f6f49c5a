// The merge of one text both pages changed: a table of the cases seen to lose, glue or cut words, and a
// seeded generator of nearby edits on both sides whose results must keep every word either side typed and
// every word neither side removed, hold no word nobody wrote, and keep the tags balanced.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "notas/juntar_textos.hpp"

namespace vozelo::notas {
namespace {

// Checks the three-way merge in juntar_textos, which takes the base, our text and theirs. Fixed
// cases pin exact results, then random ones are judged by rules, since their exact result is not
// known beforehand. For those, Gerador builds a Documento, two copies are edited near the same
// place, html() and titulo() turn the three into text, and defeito() looks for a broken rule in
// the merge. The random draws share one seeded engine, so adding or moving a draw changes the
// cases after it.
TEST(JuntarTextos, CasosQuePerdiamColavamOuCortavamPalavras) {
  // In "bom dia" against "boa noite" and "bom tarde", the first word changed on our side alone, so
  // "boa" wins. The second was replaced on both sides, so both stay, theirs first: "boa tarde
  // noite".
  const struct {
    const char* caso;
    std::string_view base, nosso, deles, esperado;
  } casos[] = {
      {"so nos mudamos", "<p>a</p>", "<p>ab</p>", "<p>a</p>", "<p>ab</p>"},
      {"so eles mudaram", "<p>a</p>", "<p>a</p>", "<p>ac</p>", "<p>ac</p>"},
      {"a mesma mudanca", "<p>a</p>", "<p>ab</p>", "<p>ab</p>", "<p>ab</p>"},
      {"o mesmo trecho: cada um no seu lugar", "<p>bom dia</p>", "<p>boa noite</p>", "<p>bom tarde</p>",
       "<p>boa tarde noite</p>"},
      {"um apaga, outro escreve longe", "<p>apagar</p><p>fica</p>", "<p>fica</p>", "<p>apagar</p><p>fica mais</p>",
       "<p>fica mais</p>"},
      {"um troca a primeira palavra, o outro a apaga", "<p>ver verde</p>", "<p>olhar verde</p>", "<p>verde</p>",
       "<p>olhar verde</p>"},
      {"o mesmo, ao contrario", "<p>ver verde</p>", "<p>verde</p>", "<p>olhar verde</p>", "<p>olhar verde</p>"},
      {"um estende a palavra, o outro a apaga", "<p>o carro hoje</p>", "<p>o carros hoje</p>", "<p>o hoje</p>",
       "<p>o carros hoje</p>"},
      {"prefixo contra a remocao", "<p>feliz hoje</p>", "<p>infeliz hoje</p>", "<p>hoje</p>", "<p>infeliz hoje</p>"},
      {"inicio e fim de um lado, meio do outro", "<p>um dois tres</p>", "<p>UM dois TRES</p>",
       "<p>um DOIS tres</p>", "<p>UM DOIS TRES</p>"},
      {"negrito de um lado, troca do outro", "<p>ver verde</p>", "<p>ver <strong>verde</strong></p>",
       "<p>ver azul</p>", "<p>ver azul <strong>verde</strong></p>"},
      {"negrito de um lado, remocao do outro", "<p>a b c</p>", "<p>a <strong>b</strong> c</p>", "<p>a c</p>",
       "<p>a <strong>b</strong> c</p>"},
      {"os dois escrevem no mesmo ponto", "<p>x</p>", "<p>x nosso</p>", "<p>x deles</p>", "<p>x deles nosso</p>"},
      {"a mesma palavra trocada dos dois lados", "<p>bom dia</p>", "<p>bom noite</p>", "<p>bom tarde</p>",
       "<p>bom tarde noite</p>"},
      {"lugares diferentes", "<p>um</p><p>dois</p>", "<p>um!</p><p>dois</p>", "<p>um</p><p>dois?</p>",
       "<p>um!</p><p>dois?</p>"},
      {"referencias inteiras", "<p>&lt;</p>", "<p>&gt;</p>", "<p>&amp;</p>", "<p>&amp; &gt;</p>"},
      {"caracteres inteiros", "<p>é</p>", "<p>è</p>", "<p>ê</p>", "<p>ê è</p>"},
      {"um paragrafo novo de cada lado", "<p>a</p>", "<p>a</p><p>nosso</p>", "<p>a</p><p>deles</p>",
       "<p>a</p><p>deles</p><p>nosso</p>"},
      {"marca de um lado, palavra do outro", "<p>x</p>", "<h2>x</h2>", "<p>xy</p>", "<p>xy</p><h2>x</h2>"},
  };
  for (const auto& c : casos) EXPECT_EQ(juntar_textos(c.base, c.nosso, c.deles), c.esperado) << c.caso;
  EXPECT_EQ(juntar_textos("ver verde", "olhar verde", "verde", TipoDeTexto::simples), "olhar verde");
  // In plain text "<b>" is an ordinary word and not a tag. They changed "a" and we changed "c", so
  // both changes land around it.
  EXPECT_EQ(juntar_textos("a <b> c", "a <b> d", "x <b> c", TipoDeTexto::simples), "x <b> d");
}

// A long note rewritten whole on one side while the other typed in it: matching the two would take
// minutes, so the stretch is kept in both versions, the stored one first.
TEST(JuntarTextos, UmaNotaLongaReescritaGuardaAsDuasVersoes) {
  std::string antigo, novo;
  for (int k = 0; k < 20'000; ++k) {
    // The p and r prefixes leave the two versions without a word in common.
    antigo += fmt::format("{}p{}", k ? " " : "", k);
    novo += fmt::format("{}r{}", k ? " " : "", k);
  }
  // Their version comes whole with its " mais", then a space, then ours, inside a single pair of
  // paragraph tags.
  EXPECT_EQ(juntar_textos("<p>" + antigo + "</p>", "<p>" + novo + "</p>", "<p>" + antigo + " mais</p>"),
            "<p>" + antigo + " mais " + novo + "</p>");
}

// A note as the generator builds it: paragraphs of words, each maybe in bold; and a title of words.
struct Palavra {
  std::string texto;
  bool negrito = false;
};
struct Documento {
  std::vector<std::vector<Palavra>> paragrafos;
  std::vector<std::string> titulo;
};

std::string html(const Documento& d) {
  std::string r;
  for (const auto& p : d.paragrafos) {
    // A paragraph without words is written with a line break inside, so the merge also meets tags
    // with no text between them.
    if (p.empty()) {
      r += "<p><br></p>";
      continue;
    }
    r += "<p>";
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (i > 0) r += ' ';
      // Bold is put around one word at a time, with the space outside; two bold neighbours give
      // two pairs of tags.
      r += p[i].negrito ? "<strong>" + p[i].texto + "</strong>" : p[i].texto;
    }
    r += "</p>";
  }
  return r;
}

std::string titulo(const Documento& d) {
  std::string r;
  for (const auto& w : d.titulo) r += (r.empty() ? "" : " ") + w;
  return r;
}

// Every word is new: a common stem (so near words share their beginnings) and a number of its own.
class Gerador {
 public:
  explicit Gerador(std::uint32_t semente) : sorte_(semente) {}

  std::string palavra() {
    static constexpr std::string_view kRaizes[] = {"ver", "verde", "carro", "feliz", "casa", "casaco", "dia", "mar"};
    // The counter makes the word unique, as in "ver1" and then "verde2". defeito() depends on this
    // to tell a repeated word from a new one.
    return fmt::format("{}{}", kRaizes[numero(std::size(kRaizes))], ++contador_);
  }
  // Draws from 0 to ate - 1. ate must be at least 1, because 0 - 1 wraps round to the largest
  // size_t.
  std::size_t numero(std::size_t ate) { return std::uniform_int_distribution<std::size_t>(0, ate - 1)(sorte_); }

  Documento base() {
    Documento d;
    // One to four paragraphs, never none, so a caller may draw a paragraph index from the size.
    const std::size_t n = 1 + numero(4);
    for (std::size_t i = 0; i < n; ++i) {
      auto& p = d.paragrafos.emplace_back();
      // Zero to five words, which is where empty paragraphs come from.
      const std::size_t m = numero(6);
      for (std::size_t j = 0; j < m; ++j) p.push_back({palavra(), numero(5) == 0});
    }
    for (std::size_t j = numero(4); j > 0; --j) d.titulo.push_back(palavra());
    return d;
  }

  // A few edits near (paragrafo, lugar), each a few words away at most.
  void mudar(Documento& d, std::size_t paragrafo, std::size_t lugar) {
    for (std::size_t n = 1 + numero(3); n > 0; --n) {
      if (d.paragrafos.empty()) d.paragrafos.emplace_back();
      // Limited again on each turn, as an earlier edit may have removed a paragraph.
      const std::size_t pi = std::min(paragrafo, d.paragrafos.size() - 1);
      // Taken anew on each turn, because inserting or erasing a paragraph makes the reference
      // invalid.
      auto& p = d.paragrafos[pi];
      // perto may equal the size, which is a valid place to insert; existente stops at the last
      // word. With two words and a draw of 3, perto is 2 and existente is 1.
      const std::size_t perto = std::min(lugar + numero(3), p.size());
      const std::size_t existente = p.empty() ? 0 : std::min(perto, p.size() - 1);
      switch (numero(9)) {
        case 0: p.insert(p.begin() + static_cast<std::ptrdiff_t>(perto), {palavra(), false}); break;
        case 1: if (!p.empty()) p.erase(p.begin() + static_cast<std::ptrdiff_t>(existente)); break;
        case 2: if (!p.empty()) p[existente].texto = palavra(); break;
        // A suffix here and a prefix in the next case make a new word that contains the old one,
        // as "ver12" gives "ver12s" or "inver12". Both sides can arrive at the same such word.
        case 3: if (!p.empty()) p[existente].texto += "s"; break;
        case 4: if (!p.empty()) p[existente].texto = "in" + p[existente].texto; break;
        case 5: if (!p.empty()) p[existente].negrito = !p[existente].negrito; break;
        case 6: {
          std::vector<Palavra> novo{{palavra(), false}};
          if (numero(2) == 0) novo.push_back({palavra(), true});
          // Adds 0 or 1 to the index, so the new paragraph falls before or after the current one.
          d.paragrafos.insert(d.paragrafos.begin() + static_cast<std::ptrdiff_t>(pi + numero(2)), std::move(novo));
          break;
        }
        // The last paragraph left is not removed, and otherwise the draw succeeds one time in
        // three.
        case 7: if (d.paragrafos.size() > 1 && numero(3) == 0) d.paragrafos.erase(d.paragrafos.begin() + static_cast<std::ptrdiff_t>(pi)); break;
        default: {
          auto& t = d.titulo;
          // An empty title has no index to draw, so k is 0 and the next line inserts. Otherwise
          // insert, erase and replace are equally likely: a third, then half of the remaining two
          // thirds each.
          const std::size_t k = t.empty() ? 0 : numero(t.size());
          if (t.empty() || numero(3) == 0) t.insert(t.begin() + static_cast<std::ptrdiff_t>(k), palavra());
          else if (numero(2) == 0) t.erase(t.begin() + static_cast<std::ptrdiff_t>(k));
          else t[k] = palavra();
        }
      }
    }
  }

 private:
  // The engine's numbers are fixed by the standard but the distribution's are not, so another
  // standard library may build other cases from the same seed.
  std::mt19937 sorte_;
  // Runs on across documents and both sides' edits, so a word made later never equals an earlier
  // one.
  std::size_t contador_ = 0;
};

// The words a reader sees: inline tags join, block tags and spaces part.
std::vector<std::string> palavras_vistas(std::string_view texto, TipoDeTexto tipo) {
  std::string plano;
  for (const std::string_view t : tokens(texto, tipo)) {
    if (tipo == TipoDeTexto::html && t.starts_with('<')) {
      // "a<strong>b</strong>" is read as the one word "ab", while "</p><p>" puts spaces between
      // its neighbours.
      const bool em_linha = t == "<strong>" || t == "</strong>";
      if (!em_linha) plano += ' ';
    } else {
      plano += t;
    }
  }
  std::vector<std::string> r;
  for (std::size_t i = 0; i < plano.size();) {
    // With no space left, find() gives npos and the minimum turns it into the end of the text. Two
    // spaces in a row give f equal to i, and no empty word is stored.
    const std::size_t f = std::min(plano.find(' ', i), plano.size());
    if (f > i) r.emplace_back(plano.substr(i, f - i));
    i = f + 1;
  }
  return r;
}

// The problem with a result, or nothing.
std::string defeito(std::string_view b, std::string_view n, std::string_view d, std::string_view r, TipoDeTexto tipo) {
  const auto conjunto = [tipo](std::string_view x) {
    const auto v = palavras_vistas(x, tipo);
    return std::set<std::string>(v.begin(), v.end());
  };
  const auto sb = conjunto(b), sn = conjunto(n), sd = conjunto(d);
  std::map<std::string, int> vezes;
  for (const auto& w : palavras_vistas(r, tipo)) ++vezes[w];
  for (const auto& [w, k] : vezes) {
    // Also catches a base word that both sides removed and the merge brought back.
    if (!sn.contains(w) && !sd.contains(w)) return fmt::format("\"{}\" ninguém escreveu", w);
    // A word both sides typed alike may come once from each version.
    const int limite = std::max(1, int(sn.contains(w) && !sb.contains(w)) + int(sd.contains(w) && !sb.contains(w)));
    // A base word may appear once. If both sides turned "ver1" into "ver1s", each adds one to the
    // limit and two copies are accepted.
    if (k > limite) return fmt::format("\"{}\" aparece {} vezes", w, k);
  }
  // A typed word must survive even if the other side removed the text around it.
  for (const auto* lado : {&sn, &sd})
    for (const auto& w : *lado)
      if (!sb.contains(w) && !vezes.contains(w)) return fmt::format("\"{}\", escrita, sumiu", w);
  // A base word removed by one side alone is not required here, as it may rightly be gone.
  for (const auto& w : sb)
    if (sn.contains(w) && sd.contains(w) && !vezes.contains(w)) return fmt::format("\"{}\", que ninguém apagou, sumiu", w);
  if (tipo == TipoDeTexto::html) {
    std::vector<std::string_view> abertas;
    for (const std::string_view t : tokens(r, tipo)) {
      if (!t.starts_with('<') || t == "<br>") continue;
      if (!t.starts_with("</")) {
        // Keeps the bare name: "<strong>" has 8 characters, and 6 from position 1 give "strong".
        // The closing tag drops 3 characters from position 2 and must match the last name opened.
        abertas.push_back(t.substr(1, t.size() - 2));
      } else if (abertas.empty() || abertas.back() != t.substr(2, t.size() - 3)) {
        return fmt::format("{} fecha o que não está aberto", t);
      } else {
        abertas.pop_back();
      }
    }
    if (!abertas.empty()) return fmt::format("<{}> ficou aberta", abertas.back());
  }
  return {};
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kCasos = 4'000;  // the sanitizers' builds run the same cases, fewer of them
#else
constexpr int kCasos = 20'000;
#endif

TEST(JuntarTextos, MudancasProximasDosDoisLadosNaoPerdemNemInventamPalavras) {
  // A fixed seed lets the case number in a failure lead back to the same texts.
  Gerador g(20261218);
  int falhas = 0;
  // Stops starting new cases after five failures, so one fault does not flood the output.
  for (int caso = 0; caso < kCasos && falhas < 5; ++caso) {
    const Documento base = g.base();
    const std::size_t p = g.numero(base.paragrafos.size()), lugar = g.numero(4);
    Documento nosso = base, deles = base;
    g.mudar(nosso, p, lugar);
    // Their place is the same as ours or one word on, so the edits often collide or touch.
    g.mudar(deles, p, lugar + g.numero(2));
    for (const TipoDeTexto tipo : {TipoDeTexto::html, TipoDeTexto::simples}) {
      const bool h = tipo == TipoDeTexto::html;
      const std::string b = h ? html(base) : titulo(base), n = h ? html(nosso) : titulo(nosso),
                        d = h ? html(deles) : titulo(deles);
      const std::string r = juntar_textos(b, n, d, tipo);
      if (const std::string e = defeito(b, n, d, r, tipo); !e.empty()) {
        ADD_FAILURE() << "caso " << caso << ": " << e << "\n base:  " << b << "\n nosso: " << n << "\n deles: " << d
                      << "\n junto: " << r;
        ++falhas;
      }
    }
  }
}

}  // namespace
}  // namespace vozelo::notas
