/*
 * Checks the log against a real vozelo.log in a temporary folder. A Diario is opened on a folder
 * with a clock in milliseconds, lines are written, and where the file's bytes matter they are read
 * back only after the inner block has destroyed it. The last two tests need no file: they cover
 * the escaping and cutting of outside text, and the choice between a given Registrador and stderr.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "base/utf8.hpp"
#include "lib/diario.hpp"

namespace vozelo::lib {
namespace {

TEST(Diario, PrefixoDeHoraEmUtcMenos3) {
  teste::PastaTemporaria pasta;
  {
    // 1'700'000'000 s is 22:13:20 UTC, so three hours less gives 19:13:20, and the last 123 ms
    // become .123. The clock captures this variable by reference, so changing it changes the next
    // prefix.
    std::int64_t agora = 1'700'000'000'123;
    Diario d(pasta.caminho(), [&] { return agora; });
    d.escrever("[app] um");
    agora = -5000;  // before 1970 the log reads the clock as 0
    d.escrever("[app] dois");
  }
  EXPECT_EQ(pasta.ler(pasta / "vozelo.log"), "19:13:20.123 [app] um\n21:00:00.000 [app] dois\n");
}

TEST(Diario, EsvaziaSoAcimaDeUmMilhaoDeBytes) {
  for (const std::uintmax_t tamanho : {kLimiteDoDiario, kLimiteDoDiario + 1}) {
    teste::PastaTemporaria pasta;
    pasta.escrever(pasta / "vozelo.log", std::string(tamanho, 'x'));
    {
      Diario d(pasta.caminho(), [] { return 0; });
      d.escrever("[app] linha");
    }
    const auto depois = std::filesystem::file_size(pasta / "vozelo.log");
    const std::uintmax_t linha = std::string("21:00:00.000 [app] linha\n").size();
    // At exactly the limit the old bytes stay and the 25-byte line is appended; with one byte
    // more, only the new line is left.
    EXPECT_EQ(depois, tamanho == kLimiteDoDiario ? tamanho + linha : linha) << tamanho;
  }
}

TEST(Diario, SemArquivoNadaEscreve) {
  teste::PastaTemporaria pasta;
  Diario d(pasta / "nao-existe", {});
  EXPECT_FALSE(d.tem_arquivo());
  d.escrever("[app] perdida");  // must not crash
}

TEST(Diario, LinhasDeVariasThreadsSaemInteiras) {
  teste::PastaTemporaria pasta;
  constexpr int kThreads = 8, kLinhas = 300;
  {
    Diario d(pasta.caminho(), [] { return 0; });
    // Declared after the log so that it is destroyed first: the threads join while the Diario they
    // write to still exists.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kLinhas; ++i) d.escrever("[teste] thread " + std::to_string(t) + " " + std::string(200, 'a' + t));
      });
  }
  const std::string texto = pasta.ler(pasta / "vozelo.log");
  int linhas = 0;
  for (std::size_t inicio = 0; inicio < texto.size();) {
    const auto fim = texto.find('\n', inicio);
    ASSERT_NE(fim, std::string::npos);
    const std::string linha = texto.substr(inicio, fim - inicio);
    ASSERT_EQ(linha.rfind("21:00:00.000 [teste] thread ", 0), 0u) << linha;
    // Each thread repeats one letter, 'a' to 'h', so a second letter in the last 200 bytes means
    // two writes got mixed.
    const char letra = linha.back();
    EXPECT_EQ(linha.substr(linha.size() - 200), std::string(200, letra));
    ++linhas;
    inicio = fim + 1;
  }
  EXPECT_EQ(linhas, kThreads * kLinhas);
}

TEST(Diario, TextoDeForaEscapadoECortado) {
  EXPECT_EQ(texto_de_fora("a\nb\r\x01\tc"), "a\\nb\\r\\x01\\tc");
  // ç takes two bytes, at offsets 1999 and 2000, so a cut at 2000 would split it; the whole
  // character is dropped.
  const std::string longo = std::string(1999, 'x') + "ção";
  const std::string cortado = texto_de_fora(longo);
  EXPECT_LE(cortado.size(), 2000u);
  EXPECT_EQ(cortado, std::string(1999, 'x'));
}

TEST(Diario, UmaSaidaParaCadaLinha) {
  std::vector<std::string> gravadas;
  const Registrador gravar = [&](std::string_view l) { gravadas.emplace_back(l); };
  testing::internal::CaptureStderr();
  escrever_no_erro("[teste] um");
  escrever_no_erro("[teste] \xff");
  // An empty Registrador falls back to stderr; a set one takes the line alone.
  registrar({}, "[teste] dois");
  registrar(gravar, "[teste] tres");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[teste] um\n[teste] " + base::utf8_saneado("\xff") + "\n[teste] dois\n");
  EXPECT_EQ(gravadas, (std::vector<std::string>{"[teste] tres"}));
}

}  // namespace
}  // namespace vozelo::lib
