// The release key's tool, for releases and the tests:
//
//   vozelo-assinar chaves SECRETA PUBLICA
//       makes an Ed25519 key pair: SECRETA (hex, mode 0600, never overwritten) and PUBLICA (hex, the value of
//       the build setting VOZELO_ATUALIZACAO_CHAVE).
//   vozelo-assinar manifesto SECRETA --versao V --notas TEXTO --url ENDERECO --pacote ARQUIVO [--saida ARQUIVO]
//       writes the signed manifest (latest.json) of the package ARQUIVO, published at ENDERECO: its size and
//       SHA-256 are taken from the file, the signature is made over the manifest's exact text.
//
// Exit status 0 on success, 1 with a message on standard error otherwise.
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "atualizacao/manifesto.hpp"
#include "atualizacao/versao.hpp"
#include "base/arquivo.hpp"

namespace {

using namespace vozelo;

int falhar(const std::string& texto) {
  std::fprintf(stderr, "vozelo-assinar: %s\n", texto.c_str());
  return 1;
}

bool gravar_novo(const std::string& caminho, const std::string& conteudo, int modo) {
  const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
  if (fd < 0) return false;
  const bool ok = ::write(fd, conteudo.data(), conteudo.size()) == static_cast<ssize_t>(conteudo.size());
  return ::close(fd) == 0 && ok;
}

std::string sem_espacos(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

int chaves(const std::string& secreta, const std::string& publica) {
  std::vector<std::uint8_t> pk(crypto_sign_PUBLICKEYBYTES), sk(crypto_sign_SECRETKEYBYTES);
  crypto_sign_keypair(pk.data(), sk.data());
  if (!gravar_novo(secreta, atualizacao::escrever_hex(sk) + "\n", 0600))
    return falhar("não consegui criar " + secreta + " (já existe?)");
  sodium_memzero(sk.data(), sk.size());
  if (!gravar_novo(publica, atualizacao::escrever_hex(pk) + "\n", 0644)) return falhar("não consegui criar " + publica);
  return 0;
}

int manifesto(const std::string& secreta, const std::map<std::string, std::string>& opcoes) {
  for (const char* o : {"--versao", "--notas", "--url", "--pacote"})
    if (!opcoes.count(o)) return falhar(std::string("falta ") + o);
  auto texto_da_chave = base::ler_arquivo(secreta);
  if (!texto_da_chave) return falhar("não consegui ler " + secreta);
  auto sk = atualizacao::ler_hex(sem_espacos(*texto_da_chave), crypto_sign_SECRETKEYBYTES);
  if (!sk) return falhar(secreta + " não é uma chave secreta");
  auto pacote = base::ler_arquivo(opcoes.at("--pacote"));
  if (!pacote) return falhar("não consegui ler " + opcoes.at("--pacote"));

  atualizacao::Manifesto m;
  m.versao = opcoes.at("--versao");
  if (!atualizacao::ler_versao(m.versao)) return falhar("a versão deve ser maior.menor.correção");
  m.notas = opcoes.at("--notas");
  m.url = opcoes.at("--url");
  m.tamanho = pacote->size();
  std::vector<std::uint8_t> resumo(crypto_hash_sha256_BYTES);
  crypto_hash_sha256(resumo.data(), reinterpret_cast<const unsigned char*>(pacote->data()), pacote->size());
  m.sha256 = atualizacao::escrever_hex(resumo);

  atualizacao::ManifestoAssinado assinado;
  assinado.manifesto = atualizacao::escrever_manifesto(m);
  std::vector<std::uint8_t> assinatura(crypto_sign_BYTES);
  crypto_sign_detached(assinatura.data(), nullptr, reinterpret_cast<const unsigned char*>(assinado.manifesto.data()),
                       assinado.manifesto.size(), sk->data());
  sodium_memzero(sk->data(), sk->size());
  assinado.assinatura = atualizacao::escrever_hex(assinatura);
  const std::string saida = atualizacao::escrever_manifesto_assinado(assinado) + "\n";
  if (auto o = opcoes.find("--saida"); o != opcoes.end()) {
    if (!base::escrever_atomico(o->second, saida)) return falhar("não consegui gravar " + o->second);
  } else {
    std::fwrite(saida.data(), 1, saida.size(), stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return falhar("libsodium não iniciou");
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 3 && a[0] == "chaves") return chaves(a[1], a[2]);
  if (a.size() >= 2 && a[0] == "manifesto" && a.size() % 2 == 0) {
    std::map<std::string, std::string> opcoes;
    for (std::size_t i = 2; i + 1 < a.size(); i += 2) opcoes[a[i]] = a[i + 1];
    return manifesto(a[1], opcoes);
  }
  return falhar(
      "uso: vozelo-assinar chaves SECRETA PUBLICA | manifesto SECRETA --versao V --notas T --url U --pacote P [--saida "
      "S]");
}
