// Files, time, unique keys, UTF-8 and the task runtime of the base layer.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "apoio/trinco.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "base/arquivo.hpp"
#include "base/disco.hpp"
#include "base/canal.hpp"
#include "base/chave_unica.hpp"
#include "base/tarefas.hpp"
#include "base/tempo.hpp"
#include "base/utf8.hpp"

namespace vozelo::base {
namespace {

// Two writes to one path must leave one entry in the folder, which covers both the replacement and
// the removal of temporary files.
TEST(Arquivo, EscritaAtomicaSubstituiSemDeixarTemporarios) {
  teste::PastaTemporaria pasta;
  const auto alvo = pasta / "dados.json";
  ASSERT_TRUE(escrever_atomico(alvo, "velho"));
  ASSERT_TRUE(escrever_atomico(alvo, "novo"));
  EXPECT_EQ(ler_arquivo(alvo).value(), "novo");
  int arquivos = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta.caminho())) ++arquivos;
  EXPECT_EQ(arquivos, 1);
#ifndef _WIN32
  // The mask drops bits outside the usual permission set; what remains must be read and write for
  // the owner alone.
  EXPECT_EQ(fs::status(alvo).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
}

// Another process writing the same file at the same time numbers its temporary files from 0 as this one
// does; a process that had this one's id before left its own behind. Neither is ever opened or taken here.
TEST(Arquivo, EscritaNaoUsaOTemporarioDeOutroProcesso) {
  teste::PastaTemporaria pasta;
  const auto alvo = pasta / "dados.json";
  std::vector<fs::path> alheios;
  // Three families of names are taken beforehand: without a process id, with another process id,
  // and with this process's id for the numbers 0 to 3. The last one forces the writer to move on
  // to a free number when it meets a name in use.
  for (int n = 0; n < 16; ++n) {
    alheios.push_back(pasta / fmt::format(".dados.json.{}.tmp", n));
    alheios.push_back(pasta / fmt::format(".dados.json.{}.{}.tmp", id_deste_processo() + 1, n));
    if (n < 4) alheios.push_back(pasta / fmt::format(".dados.json.{}.{}.tmp", id_deste_processo(), n));
  }
  // Written without `escrever_atomico`, so this process's count of temporary files still starts at 0 here.
  for (const auto& a : alheios) std::ofstream(a, std::ios::binary) << "do outro";
  ASSERT_TRUE(escrever_atomico(alvo, "meu"));
  EXPECT_EQ(ler_arquivo(alvo).value(), "meu");
  // Each decoy must still hold its own text: neither overwritten, nor renamed over the target, nor
  // removed.
  for (const auto& a : alheios) EXPECT_EQ(pasta.ler(a), "do outro") << a;
}

TEST(Arquivo, TemporariosEsquecidosSaemSoOsNossosSoArquivosSemSeguirLigacoes) {
  teste::PastaTemporaria pasta;
  const auto dados = pasta / "dados";
  // These match the accepted shape: a leading dot, a file name, one or two numeric parts, then
  // ".tmp".
  const std::vector<std::string> nossos = {".config.json.3.tmp", ".config.json.4242.0.tmp", ".historico.json.7.12.tmp",
                                           ".perfil.png.1.tmp"};
  // Each of these misses the shape in one way, such as no leading dot, a letter in the number
  // ("1a"), no name before the number, an empty number, or text after ".tmp".
  const std::vector<std::string> alheios = {"config.json",      ".config.json",     "config.json.1.tmp",
                                            ".config.json.1a.tmp", ".1.tmp",         ".tmp",
                                            ".config.json.tmp", ".config.json.1.tmp.bak", ".x.json..tmp"};
  for (const auto& n : nossos) pasta.escrever(dados / n, "meio escrito");
  for (const auto& n : alheios) pasta.escrever(dados / n, "fica");
  // The name matches here, but the entry is a folder, and the next one sits in a subfolder.
  // Neither may be removed, as the sweep takes regular files directly inside the given folder.
  fs::create_directories(dados / ".pasta.json.1.tmp");
  pasta.escrever(dados / "sub" / ".config.json.9.tmp", "em outra pasta");
  pasta.escrever(pasta / "fora.txt", "alvo da ligacao");
  std::error_code ec;
  // The overload with an error code doesn't throw, so a system that refuses links skips the link
  // check instead of failing the test.
  fs::create_symlink(pasta / "fora.txt", dados / ".ligacao.json.1.tmp", ec);
  const bool com_ligacao = !ec;  // some systems refuse links to a plain user

  // The count must be exactly the four matching files; a removed folder or link would raise it.
  EXPECT_EQ(remover_temporarios_esquecidos(dados), static_cast<int>(nossos.size()));
  for (const auto& n : nossos) EXPECT_FALSE(fs::exists(dados / n)) << n;
  for (const auto& n : alheios) EXPECT_EQ(pasta.ler(dados / n), "fica") << n;
  EXPECT_TRUE(fs::is_directory(dados / ".pasta.json.1.tmp"));
  EXPECT_EQ(pasta.ler(dados / "sub" / ".config.json.9.tmp"), "em outra pasta");
  EXPECT_EQ(pasta.ler(pasta / "fora.txt"), "alvo da ligacao");
  if (com_ligacao) {
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dados / ".ligacao.json.1.tmp")));
  }
  // A folder that doesn't exist counts as nothing to remove, not as an error.
  EXPECT_EQ(remover_temporarios_esquecidos(pasta / "nao-existe"), 0);
}

TEST(Arquivo, FalhasDevolvemOTextoDoSistema) {
  teste::PastaTemporaria pasta;
  pasta.escrever(pasta / "arquivo", "x");
  // A path below a regular file can never be created, whoever runs the test (root included).
  const auto impossivel = pasta / "arquivo" / "dentro.json";
  const auto escrita = escrever_atomico(impossivel, "x");
  ASSERT_FALSE(escrita);
  EXPECT_FALSE(escrita.error().empty());
  EXPECT_FALSE(ler_arquivo(pasta / "nada").has_value());
  // The same obstacle stops folder creation, while several missing levels below a real folder are
  // created in one call.
  EXPECT_FALSE(criar_pasta(pasta / "arquivo" / "sub").has_value());
  EXPECT_TRUE(criar_pasta(pasta / "a" / "b" / "c").has_value());
#ifndef _WIN32
  // The deepest folder must be open to its owner alone, with read, write and search permission.
  EXPECT_EQ(fs::status(pasta / "a" / "b" / "c").permissions() & fs::perms::all, fs::perms::owner_all);
#endif
}

TEST(Arquivo, ErrosDoDiscoChegamAoUsuarioEmPortuguesEOTextoDoSistemaSoNoRelato) {
  const std::pair<std::errc, std::string_view> casos[] = {
      {std::errc::no_space_on_device, "não há espaço livre no disco"},
      {std::errc::read_only_file_system, "o disco está protegido contra gravação"},
      {std::errc::permission_denied, "sem permissão para usar o arquivo"},
      {std::errc::io_error, "o disco falhou ao ler ou gravar"},
      {std::errc::is_a_directory, "há uma pasta no lugar do arquivo"},
      {std::errc::protocol_error, "não consegui usar o disco"},
  };
  // The last pair has no message of its own and shows the general text used for other codes.
  for (const auto& [codigo, texto] : casos) EXPECT_EQ(texto_do_disco(std::make_error_code(codigo)), texto);
#ifdef EDQUOT
  EXPECT_EQ(texto_do_disco(std::error_code(EDQUOT, std::generic_category())), "acabou a cota de disco do seu usuário");
#endif

  // Static storage lets the lambda below use the list without a capture. It outlives one run of
  // the test, so it is cleared first in case the test is repeated in the same process.
  static std::vector<std::string> relatadas;
  relatadas.clear();
  // The earlier reporter is kept and put back before the first ASSERT, since a failed ASSERT
  // returns at once and would leave this test's reporter installed.
  const RelatoDoDisco antes = relatar_falhas_do_disco_em([](std::string_view l) { relatadas.emplace_back(l); });
  teste::PastaTemporaria pasta;
  // A folder where a file is expected makes the read fail, and a regular file used as a parent
  // makes the write fail, without relying on permissions.
  fs::create_directories(pasta / "notas.json");
  pasta.escrever(pasta / "arquivo", "x");
  const auto lida = ler_arquivo(pasta / "notas.json");
  const auto escrita = escrever_atomico(pasta / "arquivo" / "dentro.json", "x");
  const auto ausente = ler_arquivo(pasta / "nada.json");
  relatar_falhas_do_disco_em(antes);
  ASSERT_FALSE(lida);
  ASSERT_FALSE(escrita);
#ifndef _WIN32
  EXPECT_EQ(lida.error(), "há uma pasta no lugar do arquivo");
  EXPECT_EQ(escrita.error(), "uma parte do caminho não é uma pasta");
  EXPECT_EQ(relatadas, (std::vector<std::string>{"[disco] nao consegui ler notas.json: Is a directory",
                                                  "[disco] nao consegui gravar dentro.json: Not a directory"}));
#endif
  // A missing file is what every loader meets at a first start: not a failure to report.
  EXPECT_FALSE(ausente);
  EXPECT_EQ(relatadas.size(), 2u);
}

// Both copies are set aside with the same time, so the time alone can't tell them apart: the
// second gets "-2" and the folder after them "-3".
TEST(Arquivo, PorDeLadoNuncaSubstituiOutraCopiaPostaDeLado) {
  teste::PastaTemporaria pasta;
  std::vector<std::string> nomes;
  for (const std::string conteudo : {"primeiro", "segundo"}) {
    pasta.escrever(pasta / "estilos.json", conteudo);
    const auto aparte = por_de_lado(pasta / "estilos.json", 1'700'000'000);
    ASSERT_TRUE(aparte) << aparte.error();
    nomes.push_back(*aparte);
  }
  // The same call must also move a folder, with its contents, out of the file's place.
  fs::create_directories(pasta / "estilos.json" / "dentro");
  const auto pasta_de_lado = por_de_lado(pasta / "estilos.json", 1'700'000'000);
  ASSERT_TRUE(pasta_de_lado) << pasta_de_lado.error();
  EXPECT_EQ(nomes, (std::vector<std::string>{"estilos.json.danificado-1700000000", "estilos.json.danificado-1700000000-2"}));
  EXPECT_EQ(*pasta_de_lado, "estilos.json.danificado-1700000000-3");
  EXPECT_EQ(pasta.ler(pasta / nomes[0]), "primeiro");
  EXPECT_EQ(pasta.ler(pasta / nomes[1]), "segundo");
  EXPECT_TRUE(fs::is_directory(pasta / *pasta_de_lado / "dentro"));
  EXPECT_FALSE(fs::exists(pasta / "estilos.json"));
}

TEST(Arquivo, MarcaDeOrdemDeBytes) {
  // The mark is removed only when its three bytes are complete. Two of them are ordinary content
  // and stay.
  EXPECT_EQ(sem_bom("\xEF\xBB\xBF{}"), "{}");
  EXPECT_EQ(sem_bom("\xEF\xBB\xBF"), "");
  EXPECT_EQ(sem_bom("\xEF\xBB"), "\xEF\xBB");
}

// Times are shifted three hours back before splitting, and the division rounds down. Second 0
// becomes -10800, which is day -1 at 21 h; second 10800 is the first of day 0. For -365 days the
// shifted value is -365.125 days, hence -366.
TEST(Tempo, HoraEDiaEmUtcMenos3ComDivisaoPorBaixo) {
  EXPECT_EQ(prefixo_hora(1'700'000'000'123), "19:13:20.123");
  EXPECT_EQ(prefixo_hora(0), "21:00:00.000");
  EXPECT_EQ(prefixo_hora(-1), "20:59:59.999");
  EXPECT_EQ(dia_utc3(0), -1);
  EXPECT_EQ(hora_do_dia_utc3(0), 21);
  EXPECT_EQ(dia_utc3(10'800), 0);
  EXPECT_EQ(dia_utc3(10'799), -1);
  EXPECT_EQ(dia_utc3(-86'400 * 365), -366);
  EXPECT_GT(agora_em_segundos(), 1'700'000'000u);
}

TEST(ChaveUnica, FormaEmHexadecimalComContadorCrescente) {
  // Both halves are lowercase hexadecimal without padding, joined by a dash, so the counter 255 is
  // written "ff".
  EXPECT_EQ(chave_unica_de(0x17a2b, 0), "17a2b-0");
  EXPECT_EQ(chave_unica_de(1'700'000'000'000'000'000ull, 255), "17979cfe362a0000-ff");
  const std::string a = chave_unica(), b = chave_unica();
  EXPECT_NE(a, b);
  EXPECT_TRUE(tem_forma_de_chave(a));
  // The refused forms include path pieces, uppercase digits, empty halves and a second dash. The
  // last has 17 digits before its dash, one more than a 64-bit number can need.
  for (const char* ruim : {"", "-", "abc", "../x-1", "1-2-3", "ABC-1", "1-", "-1", "1-2/..", "12345678901234567-1"})
    EXPECT_FALSE(tem_forma_de_chave(ruim)) << ruim;
}

TEST(Utf8, SaneiaContaECortaSemPartirSequencias) {
  EXPECT_TRUE(utf8_valido("ação ✓ 😀"));
  // In order: an overlong form, a surrogate, a value above U+10FFFF, a sequence cut short and a
  // lone continuation byte.
  for (const char* ruim : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"})
    EXPECT_FALSE(utf8_valido(ruim)) << ruim;
  // The two bytes of the unfinished sequence become a single replacement character, and the "z"
  // after them is kept.
  EXPECT_EQ(utf8_saneado("a\xE2\x82z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(contar_pontos("ação😀"), 5u);
  EXPECT_EQ(cortar_em_pontos("ação😀", 3), "açã");
  // The second letter takes two bytes, so a limit of 2 would split it and the cut steps back to
  // "a". The emoji needs four bytes, so a limit of 3 leaves nothing.
  EXPECT_EQ(cortar_em_bytes("aç", 2), "a");
  EXPECT_EQ(cortar_em_bytes("😀", 3), "");
}

// Closing right after the last send must lose nothing: the receiver drains the queue and gets an
// empty result only then, which ends the loop at 1000.
TEST(Canal, EntregaEmOrdemEFechaSemPerder) {
  Canal<int> canal;
  std::thread produtor([&] {
    for (int i = 0; i < 1000; ++i) canal.enviar(i);
    canal.fechar();
  });
  int esperado = 0;
  while (auto m = canal.receber()) EXPECT_EQ(*m, esperado++);
  produtor.join();
  EXPECT_EQ(esperado, 1000);
  // After closing, a send is refused, and a receive with a deadline of now comes back empty.
  EXPECT_FALSE(canal.enviar(1));
  EXPECT_FALSE(canal.receber_ate(std::chrono::steady_clock::now()).has_value());
}

// Being open depends on the close call, not on the queue: the channel is already closed while 7
// waits, and 7 can still be received.
TEST(Canal, AbertoAteFecharMesmoComMensagemEsperando) {
  Canal<int> canal;
  EXPECT_TRUE(canal.aberto());
  canal.enviar(7);
  canal.fechar();
  EXPECT_FALSE(canal.aberto());
  EXPECT_EQ(canal.receber_ate(std::chrono::steady_clock::now()), 7);
  EXPECT_FALSE(canal.aberto());
}

TEST(Canal, RespostaPodeSerDestruidaAssimQueChega) {
  // The waiter destroys the one-shot reply as soon as it returns; the sender must be done with it by then
  // (ThreadSanitizer and ASan catch a notify on a destroyed condition variable).
  for (int i = 0; i < 200; ++i) {
    // The thread is declared outside the inner block so that it can be joined after the reply is
    // destroyed. Joining inside the block would hide the overlap this test is for.
    std::thread remetente;
    {
      Resposta<int> resposta;
      remetente = std::thread([&resposta, i] { resposta.responder(i); });
      EXPECT_EQ(resposta.esperar(), i);
    }
    // `resposta` is gone here while the sender may still be returning from `responder`.
    remetente.join();
  }
}

TEST(Tarefas, RodaTarefasTemporizadoresESobreviveAExcecoes) {
  std::atomic<int> feitas{0};
  // The latch and the counter are declared before the runtime's block, so they outlive tasks that
  // hold references to them. Three counts match the three tasks expected to run.
  vozelo::teste::Trinco fim(3);
  {
    Tarefas tarefas(2, 1);
    // The exception is thrown first, so the tasks after it show that the workers survive it.
    tarefas.lancar([] { throw std::runtime_error("falhou de propósito"); });
    tarefas.lancar([&] { ++feitas; fim.count_down(); });
    tarefas.bloqueante([&] { ++feitas; fim.count_down(); });
    tarefas.depois(std::chrono::milliseconds(1), [&] { ++feitas; fim.count_down(); });
    fim.wait();
    tarefas.depois(std::chrono::hours(1), [&] { ++feitas; });  // cancelled by the destructor
  }
  // A count of 4 would mean that the one-hour timer had run during destruction.
  EXPECT_EQ(feitas.load(), 3);
}

}  // namespace
}  // namespace vozelo::base
