// The shell's facilities themselves (see app/facilidades.hpp): every operation reads its arguments from the
// page's JSON object and answers through the responder. Window operations, the version and the settings
// store answer at once; the save dialog runs from the main loop after the bridge's callback has returned
// (it spins a nested loop); start with the session touches the disk on the task runtime.
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "app/aplicativo.hpp"
#include "app/facilidades.hpp"
#include "base/arquivo.hpp"
#include "base/json.hpp"
#include "base/utf8.hpp"

#ifndef VOZELO_VERSAO
// Used only when the build has not defined the version already; the "versao" operation answers
// with it as a JSON string.
#define VOZELO_VERSAO "0.0.0"
#endif

namespace vozelo::app {
namespace {

namespace json = base::json;
using Responder = plataforma::Janelas::Responder;

constexpr std::string_view kArquivoDaLoja = "loja.json";
constexpr std::string_view kAindaComecando = "o Vozelo ainda está começando";

// The operation of "plugin:FACILIDADE|OPERACAO" when the facility is `facilidade`.
std::optional<std::string_view> operacao_de(std::string_view nome, std::string_view facilidade) {
  // The closing bar is part of the prefix, so a facility whose name merely begins with
  // `facilidade` does not match: "janela" refuses "janelas|mover" and turns "janela|mover" into
  // "mover". The result is a view into `nome`, so it must be copied before it is kept past the
  // call. A name that ends at the bar gives an empty operation, not none, and falls to the
  // handlers' unknown-operation answer.
  const std::string prefixo = fmt::format("{}{}|", kPrefixoDoShell, facilidade);
  if (!nome.starts_with(prefixo)) return std::nullopt;
  return nome.substr(prefixo.size());
}

// Text that does not parse, or parses to something other than an object, becomes an empty object.
// Callers therefore need no parse error path: every lookup simply misses, and the operation
// refuses or takes its default.
json::Valor argumentos_de(std::string_view texto) {
  auto lido = json::ler(texto);
  if (!lido || !lido->objeto()) return json::Valor(json::Objeto{});
  return std::move(*lido);
}

// The pointer refers to text inside `args` and is good only while that value lives; null when the
// key is missing or its value is not text.
const std::string* texto_de(const json::Valor& args, std::string_view chave) {
  const json::Valor* v = args.membro(chave);
  return v ? v->texto() : nullptr;
}

void responder_nulo(Responder& r) { r(true, "null"); }
void responder_erro(Responder& r, std::string texto) { r(false, std::move(texto)); }
// An operation with no value to return still has to answer, so success becomes the JSON text
// "null" and failure carries the error's own text.
void responder_resultado(Responder& r, const std::expected<void, std::string>& e) {
  if (e)
    responder_nulo(r);
  else
    responder_erro(r, e.error());
}

std::string sem_operacao(std::string_view nome) { return fmt::format("Command {} not found", base::eco(nome)); }

// The handlers here share one contract: false means the name belongs to another facility and `r`
// was not touched; true means the call was taken, and `r` has been answered or moved into the work
// that will answer it. An unknown operation of the right facility is thus an error answer with
// true, not false.
TratarFacilidade facilidade_app() {
  return [](std::string_view nome, std::string_view, std::string_view, Responder& r) {
    const auto op = operacao_de(nome, "app");
    if (!op) return false;
    if (*op == "versao")
      r(true, json::literal(VOZELO_VERSAO));
    else
      responder_erro(r, sem_operacao(nome));
    return true;
  };
}

// A whole number of the arguments that fits in 32 bits, or none.
std::optional<int> inteiro_de(const json::Valor& args, std::string_view chave) {
  const json::Valor* v = args.membro(chave);
  const auto i = v && v->inteiro() ? v->inteiro()->como_i64() : std::nullopt;
  // The range is checked before the cast because a JSON integer may be wider: 2147483647 passes,
  // while 2147483648 gives none instead of wrapping to a negative number.
  if (!i || *i < std::numeric_limits<std::int32_t>::min() || *i > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<int>(*i);
}

// What the page paints, {"x","y","largura","altura","raio"} in its own pixels; none unless each is a whole
// number and the sizes are not negative.
std::optional<plataforma::FormaPintada> forma_de(const json::Valor& args) {
  const auto x = inteiro_de(args, "x"), y = inteiro_de(args, "y");
  const auto largura = inteiro_de(args, "largura"), altura = inteiro_de(args, "altura");
  const auto raio = inteiro_de(args, "raio");
  // Zero sizes and a zero radius pass, and x and y may be negative; only a missing or out-of-range
  // number or a negative size refuses the whole shape.
  if (!x || !y || !largura || !altura || !raio || *largura < 0 || *altura < 0 || *raio < 0) return std::nullopt;
  return plataforma::FormaPintada{{*x, *y, *largura, *altura}, *raio};
}

// The window's outer frame as {"x","y","largura","altura"}, physical pixels.
void responder_geometria(plataforma::Janela& j, Responder& r) {
  const auto p = j.posicao_externa();
  // The size is asked for only when the position was obtained. Otherwise `t` is a default value
  // that is never read, since the test below stops on `p` first and reports its error.
  const auto t = p ? j.tamanho_externo() : std::expected<plataforma::Tamanho, std::string>{};
  if (!p || !t) {
    responder_erro(r, p ? t.error() : p.error());
    return;
  }
  json::Valor v(json::Objeto{});
  v.por("x", p->x).por("y", p->y).por("largura", t->largura).por("altura", t->altura);
  r(true, json::compacto(v));
}

TratarFacilidade facilidade_janela(Aplicativo& app) {
  return [&app](std::string_view nome, std::string_view argumentos, std::string_view rotulo, Responder& r) {
    const auto op = operacao_de(nome, "janela");
    if (!op) return false;
    // The window is found by the label that comes with the call, not by anything in the arguments,
    // so a page acts on its own window. A session without windows ends in the same refusal as an
    // unknown label.
    plataforma::Janela* j = app.janelas ? app.janelas->achar(rotulo) : nullptr;
    if (!j) {
      responder_erro(r, "a janela da página não existe");
      return true;
    }
    if (*op == "minimizar")
      responder_resultado(r, j->minimizar());
    else if (*op == "alternar_maximizada")
      responder_resultado(r, j->alternar_maximizada());
    else if (*op == "esconder")
      responder_resultado(r, j->esconder());
    else if (*op == "arrastar")
      responder_resultado(r, j->arrastar());
    else if (*op == "geometria")
      responder_geometria(*j, r);
    else if (*op == "forma") {
      const json::Valor args = argumentos_de(argumentos);
      const auto forma = forma_de(args);
      if (forma)
        responder_resultado(r, j->recortar(*forma));
      else
        responder_erro(r, "forma inválida");
    } else if (*op == "ponteiro") {
      const auto p = j->ponteiro();
      if (p)
        r(true, json::compacto(
                    json::Valor(json::Objeto{}).por("x", p->posicao.x).por("y", p->posicao.y).por("botao", p->botao)));
      else
        responder_erro(r, p.error());
    }
    else if (*op == "mover") {
      const json::Valor args = argumentos_de(argumentos);
      const auto x = inteiro_de(args, "x");
      const auto y = inteiro_de(args, "y");
      if (x && y)
        responder_resultado(r, j->mover({*x, *y}));
      else
        responder_erro(r, "posição inválida");
    }
    else
      responder_erro(r, sem_operacao(nome));
    return true;
  };
}

// A small key-value store of the pages in "loja.json", read and rewritten whole under one lock.
TratarFacilidade facilidade_loja(Aplicativo& app) {
  // Held by shared pointer because a mutex cannot be copied: copies of the handler keep using this
  // one lock.
  auto trava = std::make_shared<std::mutex>();
  return [&app, trava](std::string_view nome, std::string_view argumentos, std::string_view, Responder& r) {
    const auto op = operacao_de(nome, "loja");
    if (!op) return false;
    const AppState* estado = app.ler_estado();
    if (!estado) {
      responder_erro(r, std::string(kAindaComecando));
      return true;
    }
    const json::Valor args = argumentos_de(argumentos);
    const std::string* chave = texto_de(args, "chave");
    if (!chave) {
      responder_erro(r, "falta a chave");
      return true;
    }
    const auto arquivo = estado->pasta_de_dados / kArquivoDaLoja;
    // Held from the read to the end of the rewrite. Released in between, two calls could start
    // from the same contents and the later write would drop the earlier one's key.
    std::lock_guard t(*trava);
    json::Objeto loja;
    if (auto bytes = base::ler_arquivo(arquivo)) {
      if (auto lido = json::ler(base::sem_bom(*bytes)); lido && lido->objeto()) loja = std::move(*lido->objeto());
    }
    // Keys are compared one by one in stored order. The iterator points into `loja`, so it has to
    // be used before anything is added or removed.
    auto achado = std::find_if(loja.begin(), loja.end(), [&](const auto& par) { return par.first == *chave; });
    if (*op == "ler") {
      // A key that was never stored is a success with "null", not an error.
      r(true, achado == loja.end() ? "null" : json::compacto(achado->second));
      return true;
    }
    // Refused before any change, so an unknown operation never rewrites the file.
    if (*op != "gravar" && *op != "apagar") {
      responder_erro(r, sem_operacao(nome));
      return true;
    }
    if (*op == "gravar") {
      const json::Valor* valor = args.membro("valor");
      // Writing without "valor" stores a default-constructed value under the key; it does not
      // remove the key.
      json::Valor novo = valor ? *valor : json::Valor();
      if (achado == loja.end())
        loja.emplace_back(*chave, std::move(novo));
      else
        achado->second = std::move(novo);
    } else if (achado != loja.end()) {
      loja.erase(achado);
    }
    // Reached by both writing operations, even when "apagar" found no such key; the page's answer
    // is the outcome of the disk write.
    responder_resultado(r, base::escrever_atomico(arquivo, json::bonito(json::Valor(std::move(loja)))));
    return true;
  };
}

TratarFacilidade facilidade_processo(Aplicativo& app) {
  return [&app](std::string_view nome, std::string_view argumentos, std::string_view, Responder& r) {
    const auto op = operacao_de(nome, "processo");
    if (!op) return false;
    if (*op == "sair") {
      int codigo = 0;
      const json::Valor args = argumentos_de(argumentos);
      // The exit code stays 0 unless "codigo" is a whole number from 0 to 255: 3 is used as given,
      // while 256, -1 or "3" as text all leave 0.
      if (const json::Valor* c = args.membro("codigo"); c && c->inteiro())
        if (auto v = c->inteiro()->como_i64(); v && *v >= 0 && *v <= 255) codigo = static_cast<int>(*v);
      responder_nulo(r);
      // The answer leaves before the loop ends.
      app.aplicacao.postar([&app, codigo] { app.aplicacao.sair(codigo); });
    } else if (*op == "reiniciar") {
      responder_nulo(r);
      app.aplicacao.postar([&app] { app.aplicacao.reiniciar(); });
    } else {
      responder_erro(r, sem_operacao(nome));
    }
    return true;
  };
}

// Extensions become "*.EXT" patterns; one with anything but letters and digits is left out.
std::vector<plataforma::FiltroDeArquivo> filtros_de(const json::Valor& args) {
  std::vector<plataforma::FiltroDeArquivo> filtros;
  const json::Valor* lista = args.membro("filtros");
  if (!lista || !lista->lista()) return filtros;
  for (const json::Valor& f : *lista->lista()) {
    plataforma::FiltroDeArquivo filtro;
    if (const std::string* n = texto_de(f, "nome")) filtro.nome = *n;
    if (const json::Valor* ext = f.membro("extensoes"); ext && ext->lista())
      for (const json::Valor& e : *ext->lista()) {
        const std::string* t = e.texto();
        // With "extensoes" as ["txt", "tar.gz", ""], only "*.txt" is added: the dot refuses the
        // second and the third is empty. The ranges are spelled out so that the locale has no say
        // in what counts as a letter.
        if (!t || t->empty() || !std::all_of(t->begin(), t->end(), [](char c) {
              return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            }))
          continue;
        filtro.padroes.push_back("*." + *t);
      }
    // A filter left with no pattern is dropped whole, even if it has a name.
    if (!filtro.padroes.empty()) filtros.push_back(std::move(filtro));
  }
  return filtros;
}

TratarFacilidade facilidade_dialogo(Aplicativo& app) {
  return [&app](std::string_view nome, std::string_view argumentos, std::string_view, Responder& r) {
    const auto op = operacao_de(nome, "dialogo");
    if (!op) return false;
    if (*op != "salvar") {
      responder_erro(r, sem_operacao(nome));
      return true;
    }
    // Checked before posting, so a session without the dialog is refused at once.
    if (!app.dialogo) {
      responder_erro(r, "não há janela de salvar nesta sessão");
      return true;
    }
    const json::Valor args = argumentos_de(argumentos);
    const std::string* titulo = texto_de(args, "titulo");
    const std::string* sugerido = texto_de(args, "nome");
    // The texts are copied into the closure because `titulo` and `sugerido` point into `args`,
    // which is gone when the handler returns. The responder moves in as well, so nothing after
    // this statement may answer through `r`.
    app.aplicacao.postar([&app, titulo = titulo ? *titulo : std::string("Salvar"),
                          sugerido = sugerido ? *sugerido : std::string(), filtros = filtros_de(args),
                          r = std::move(r)]() mutable {
      const auto escolhido = app.dialogo->escolher_onde_salvar(titulo, sugerido, filtros);
      // No chosen path is answered as a success with "null", so the page can tell it from an
      // error.
      if (!escolhido) {
        responder_nulo(r);
        return;
      }
      // Noted before the answer goes out, so the path is already on record when the page acts on
      // it.
      app.caminhos_do_dialogo.anotar(*escolhido);
      const auto u8 = escolhido->u8string();
      r(true, json::literal(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size())));
    });
    return true;
  };
}

TratarFacilidade facilidade_inicio_automatico(Aplicativo& app) {
  return [&app](std::string_view nome, std::string_view, std::string_view, Responder& r) {
    const auto op = operacao_de(nome, "inicio_automatico");
    if (!op) return false;
    // Unknown operations are refused here, while `r` is still at hand. The task below relies on
    // this: whatever is neither "ligado" nor "ligar" is taken as "desligar".
    if (*op != "ligar" && *op != "desligar" && *op != "ligado") {
      responder_erro(r, sem_operacao(nome));
      return true;
    }
    if (!app.inicio_automatico) {
      responder_erro(r, "não consigo abrir o Vozelo junto com o sistema nesta sessão");
      return true;
    }
    // The operation is copied to a string because `op` is a view into the caller's name, which the
    // task may outlive.
    app.tarefas.lancar([inicio = app.inicio_automatico, op = std::string(*op), r = std::move(r)]() mutable {
      if (op == "ligado") {
        auto ligado = inicio->ligado();
        if (ligado)
          r(true, *ligado ? "true" : "false");
        else
          responder_erro(r, ligado.error());
      } else {
        responder_resultado(r, op == "ligar" ? inicio->ligar() : inicio->desligar());
      }
    });
    return true;
  };
}

// What this program answers for the updater when it has none: the check finds nothing.
TratarFacilidade sem_atualizador() {
  return [](std::string_view nome, std::string_view, std::string_view, Responder& r) {
    const auto op = operacao_de(nome, "atualizador");
    if (!op) return false;
    if (*op == "verificar")
      responder_nulo(r);
    else
      responder_erro(r, "esta versão do Vozelo não se atualiza sozinha");
    return true;
  };
}

}  // namespace

void registrar_facilidades(FacilidadesDoApp& f, Aplicativo& app, TratarFacilidade atualizador) {
  // Each name is repeated in its handler's own `operacao_de` call, so the two must be changed
  // together. The handlers given `app` keep a reference to it, and it must outlive them.
  f.registrar("app", facilidade_app());
  f.registrar("janela", facilidade_janela(app));
  f.registrar("loja", facilidade_loja(app));
  // An empty `atualizador` is replaced by the fixed answers above, so the page's update check
  // still gets a reply.
  f.registrar("atualizador", atualizador ? std::move(atualizador) : sem_atualizador());
  f.registrar("processo", facilidade_processo(app));
  f.registrar("dialogo", facilidade_dialogo(app));
  f.registrar("inicio_automatico", facilidade_inicio_automatico(app));
}

}  // namespace vozelo::app
