// Build-time tool: writes the pages' TypeScript module of the page commands (web/src/comandos.gerado.ts) from
// the command table (lib/tabela_de_comandos.cpp), the pages' result types (lib/resultados_dos_comandos.hpp),
// the events with their payloads (lib/eventos_das_paginas.hpp) and the `Descricao` of every record those
// name, plus the Content-Security-Policy of the bridge (plataforma/ponte_das_paginas.hpp), so the pages'
// build writes the same policy the program serves.
// Usage: gerar_comandos_ts SAIDA.ts. Fails (exit 1, a line on stderr) when the two tables disagree. The output
// is only rewritten when it changes.
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "atalhos/atalhos.hpp"
#include "automatico/listagens.hpp"
#include "barra/comandos.hpp"
#include "barra/perfil.hpp"
#include "conta/entrada.hpp"
#include "dicionario/dicionario.hpp"
#include "dicionario/pacotes.hpp"
#include "ditado/estado_do_ditado.hpp"
#include "estatisticas/estatisticas.hpp"
#include "estilos/estilo.hpp"
#include "historico/historico.hpp"
#include "lib/config.hpp"
#include "lib/despacho.hpp"
#include "lib/eventos_das_paginas.hpp"
#include "lib/resultados_dos_comandos.hpp"
#include "notas/notas.hpp"
#include "nuvem/cota.hpp"
#include "nuvem/novidades.hpp"
#include "painel/registros.hpp"
#include "perfil/dados.hpp"
#include "plataforma/ponte_das_paginas.hpp"

namespace {

using namespace vozelo;

// Gives the word written as an argument's `tipo` in COMANDOS. The words must stay equal to the
// TipoDeArgumento union, which main writes as fixed text: the `satisfies` clause after the table
// makes the pages' type check refuse any other word. The switch has no default, so a compiler that
// warns about unhandled enumerators can point out a new one, which would otherwise come out as
// "registro".
std::string_view nome_do_tipo(lib::TipoDeParametro t) {
  switch (t) {
    case lib::TipoDeParametro::texto: return "texto";
    case lib::TipoDeParametro::flag: return "flag";
    case lib::TipoDeParametro::posicao: return "posicao";
    case lib::TipoDeParametro::u32: return "u32";
    case lib::TipoDeParametro::i32: return "i32";
    case lib::TipoDeParametro::pequeno: return "pequeno";
    case lib::TipoDeParametro::registro: return "registro";
  }
  return "registro";
}

// The TypeScript type of an argument in `Comandos`. The numeric kinds share the default, since
// TypeScript has a single `number` for them and their ranges are lost here. "unknown" for a record
// is only provisional: main replaces it with the type from the results table, or fails.
std::string_view tipo_ts(lib::TipoDeParametro t) {
  switch (t) {
    case lib::TipoDeParametro::texto: return "string";
    case lib::TipoDeParametro::flag: return "boolean";
    case lib::TipoDeParametro::registro: return "unknown";
    default: return "number";
  }
}

// Accepts ASCII letters, underscores and, after the first character, digits: "x2" passes, "2x" and
// the empty text don't. The explicit ranges keep the answer independent of the locale. TypeScript
// allows more, such as `$`, but a refused key only gets quotes from `chave_ts`.
bool identificador(std::string_view s) {
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool letra = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letra && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// A command's name: an identifier, or a shell facility's "plugin:FACILIDADE|OPERACAO" of two identifiers.
bool nome_valido(std::string_view s) {
  constexpr std::string_view prefixo = "plugin:";
  if (!s.starts_with(prefixo)) return identificador(s);
  s.remove_prefix(prefixo.size());
  // Only the first bar splits the name. With "plugin:a|b|c" the second part is "b|c", which
  // `identificador` refuses, so a valid name has exactly one bar.
  const auto barra = s.find('|');
  return barra != std::string_view::npos && identificador(s.substr(0, barra)) && identificador(s.substr(barra + 1));
}

// Quotes a text for TypeScript, escaping only the double quote and the backslash: a"b becomes
// "a\"b". Other bytes are copied as they are, so UTF-8 survives, but the text must hold no line
// break, which would end the literal.
std::string literal(std::string_view s) {
  std::string r = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + '"';
}

// A name as an object key: bare when it is an identifier, quoted otherwise.
std::string chave_ts(std::string_view nome) { return identificador(nome) ? std::string(nome) : literal(nome); }

// The records whose TypeScript interfaces are written from their `Descricao` (the field keys in declared
// order, each field's type from its C++ type), so the pages never keep a copy by hand.
template <class R>
struct NomeTs;
// The primary template has no definition, so naming a record without an entry here stops the
// compilation. An entry alone writes nothing: the record must also be in one of main's
// `escrever_interfaces` lists. The names share one TypeScript module, so two records with the same
// name would have their interfaces merged.
template <> struct NomeTs<automatico::AppDoModo> { static constexpr std::string_view nome = "AppDoModo"; };
template <> struct NomeTs<atalhos::Atalho> { static constexpr std::string_view nome = "Atalho"; };
template <> struct NomeTs<dicionario::Correcao> { static constexpr std::string_view nome = "Correcao"; };
template <> struct NomeTs<dicionario::Dicionario> { static constexpr std::string_view nome = "Dicionario"; };
template <> struct NomeTs<estilos::Estilo> { static constexpr std::string_view nome = "Estilo"; };
template <> struct NomeTs<automatico::LugarVisto> { static constexpr std::string_view nome = "LugarVisto"; };
template <> struct NomeTs<nuvem::NotaDeVersao> { static constexpr std::string_view nome = "NotaDeVersao"; };
template <> struct NomeTs<dicionario::PacoteListado> { static constexpr std::string_view nome = "PacoteListado"; };
template <> struct NomeTs<barra::AreaDaBarra> { static constexpr std::string_view nome = "AreaDaBarra"; };
template <> struct NomeTs<lib::Config> { static constexpr std::string_view nome = "Config"; };
template <> struct NomeTs<nuvem::Cota> { static constexpr std::string_view nome = "Cota"; };
template <> struct NomeTs<perfil::DadosDoPerfil> { static constexpr std::string_view nome = "DadosDoPerfil"; };
template <> struct NomeTs<ditado::DitadoConcluido> { static constexpr std::string_view nome = "DitadoConcluido"; };
template <> struct NomeTs<estatisticas::Dia> { static constexpr std::string_view nome = "Dia"; };
template <> struct NomeTs<conta::EstadoDaConta> { static constexpr std::string_view nome = "EstadoDaConta"; };
template <> struct NomeTs<ditado::EstadoDoDitado> { static constexpr std::string_view nome = "EstadoDoDitado"; };
template <> struct NomeTs<estatisticas::EstatisticasLidas> {
  static constexpr std::string_view nome = "EstatisticasLidas";
};
template <> struct NomeTs<historico::Item> { static constexpr std::string_view nome = "Item"; };
template <> struct NomeTs<ditado::ModoDoDitado> { static constexpr std::string_view nome = "ModoDoDitado"; };
template <> struct NomeTs<notas::Nota> { static constexpr std::string_view nome = "Nota"; };
template <> struct NomeTs<barra::PerfilBarra> { static constexpr std::string_view nome = "PerfilBarra"; };
template <> struct NomeTs<painel::Resumo> { static constexpr std::string_view nome = "Resumo"; };
template <> struct NomeTs<painel::Etapa> { static constexpr std::string_view nome = "Etapa"; };
template <> struct NomeTs<painel::DiaFunil> { static constexpr std::string_view nome = "DiaFunil"; };
template <> struct NomeTs<painel::Conteudo> { static constexpr std::string_view nome = "Conteudo"; };
template <> struct NomeTs<painel::DiaUso> { static constexpr std::string_view nome = "DiaUso"; };
template <> struct NomeTs<painel::Canal> { static constexpr std::string_view nome = "Canal"; };
template <> struct NomeTs<painel::Dispositivo> { static constexpr std::string_view nome = "Dispositivo"; };
template <> struct NomeTs<painel::UsuarioAdmin> { static constexpr std::string_view nome = "UsuarioAdmin"; };
template <> struct NomeTs<painel::Motor> { static constexpr std::string_view nome = "Motor"; };
template <> struct NomeTs<painel::Degrau> { static constexpr std::string_view nome = "Degrau"; };
template <> struct NomeTs<painel::Feedback> { static constexpr std::string_view nome = "Feedback"; };
template <> struct NomeTs<painel::FeedbackResumo> { static constexpr std::string_view nome = "FeedbackResumo"; };
template <> struct NomeTs<painel::PainelAdmin> { static constexpr std::string_view nome = "PainelAdmin"; };

// An enum written as one of its texts: the union of those texts.
template <class E>
struct TextosDoEnum;
// Refers to the native array itself, so a text added there reaches the pages' union on the next
// run. An enum without an entry here doesn't compile as a field.
template <> struct TextosDoEnum<ditado::Estado> { static constexpr auto& textos = ditado::kTextosDoEstado; };

template <class T>
struct e_opcional : std::false_type {};
template <class T>
struct e_opcional<std::optional<T>> : std::true_type {};
template <class T>
struct e_lista : std::false_type {};
template <class T>
struct e_lista<std::vector<T>> : std::true_type {};
// The size of a fixed array isn't carried over: the pages see it as a plain list.
template <class T, std::size_t N>
struct e_lista<std::array<T, N>> : std::true_type {};

// Maps a C++ field type to TypeScript at compile time, calling itself for the contents of
// optionals and lists: `std::optional<std::vector<std::string>>` gives "string[] | null". The
// order of the branches counts: `bool` is also an arithmetic type, so it must be tested before the
// arithmetic branch or it would be written as "number".
template <class T>
std::string tipo_ts_de() {
  if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else if constexpr (std::is_same_v<T, painel::Centavos>) {
    return "number | null";  // a cost that is not a finite number is written as null
  } else if constexpr (std::is_arithmetic_v<T>) {
    return "number";
  } else if constexpr (std::is_enum_v<T>) {
    std::string uniao;
    // The quotes from `literal` make `uniao` non-empty after the first text, whatever that text
    // is, so the separator goes in from the second one on.
    for (const std::string_view t : TextosDoEnum<T>::textos) uniao += (uniao.empty() ? "" : " | ") + literal(t);
    return uniao;
  } else if constexpr (e_opcional<T>::value) {
    return tipo_ts_de<typename T::value_type>() + " | null";
  } else if constexpr (e_lista<T>::value) {
    const std::string item = tipo_ts_de<typename T::value_type>();
    // In TypeScript `[]` binds tighter than `|`, so a list of optional numbers must be "(number |
    // null)[]"; without the parentheses it would mean a number or a list of nulls. A space in the
    // item's text is the sign of a union, while "string" or "string[]" has none and stays bare.
    return (item.find(' ') == std::string::npos ? item : "(" + item + ")") + "[]";
  } else {
    // What is left is taken for a record and written by name only; its interface comes from
    // `escrever_interface`.
    return std::string(NomeTs<T>::nome);
  }
}

// Declared without a body because it is only named inside `decltype`: it lets the compiler deduce
// T, the C++ type of a field, from its descriptor.
template <class R, class T>
T tipo_do_campo(const base::json::Campo<R, T>&);

template <class R>
void escrever_interface(std::ostream& o) {
  o << "export interface " << NomeTs<R>::nome << " {\n";
  // `std::apply` spreads the tuple of field descriptors and the comma fold writes them left to
  // right, which keeps the declared order. `omissivel` decides the "?" after the key, while "|
  // null" comes from the field being an optional, so a field can have either, both or neither.
  std::apply(
      [&](const auto&... c) {
        ((o << "  " << c.chave << (c.omissivel ? "?: " : ": ") << tipo_ts_de<decltype(tipo_do_campo(c))>() << ";\n"),
         ...);
      },
      base::json::Descricao<R>::campos);
  o << "}\n";
}

// Writes the interfaces in the order of the template arguments. TypeScript lets an interface name
// one declared further down, so a record needn't come after those it uses.
template <class... R>
void escrever_interfaces(std::ostream& o) {
  ((escrever_interface<R>(o)), ...);
}

// Returns the exit status, so main can report and leave in one statement. The checks that use it
// come before the output is opened for writing, so a table error leaves the previous module as it
// was.
int falhar(const std::string& texto) {
  std::fprintf(stderr, "gerar_comandos_ts: %s\n", texto.c_str());
  return 1;
}

}  // namespace

// Checks the tables against each other, builds the whole module in memory, section by section, and
// touches the output only at the end. Some checks run while the text is being built, which is why
// nothing may be written to the file earlier.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s SAIDA.ts\n", argv[0]);
    return 2;
  }

  // Index of the results by command name, pointing into `kResultados` rather than copying it.
  // `emplace` doesn't replace an existing key, so a false `second` reveals a repeated name.
  std::map<std::string_view, const lib::paginas::ResultadoDoComando*> resultados;
  for (const auto& r : lib::paginas::kResultados)
    if (!resultados.emplace(r.nome, &r).second) return falhar(std::string("resultado repetido: ") + std::string(r.nome));
  std::set<std::string_view> na_tabela;
  // This loop finds commands without a result, and the one after it finds results without a
  // command. Past both, the two sets of names are equal, and the `resultados.at` further down
  // can't throw.
  for (const auto& c : lib::tabela_de_comandos()) {
    na_tabela.insert(c.nome);
    if (!resultados.contains(c.nome)) return falhar("sem resultado em resultados_dos_comandos.hpp: " + std::string(c.nome));
    if (!nome_valido(c.nome)) return falhar("nome que não é identificador: " + std::string(c.nome));
  }
  for (const auto& r : lib::paginas::kResultados)
    if (!na_tabela.contains(r.nome)) return falhar("resultado de um comando fora da tabela: " + std::string(r.nome));

  std::ostringstream o;
  o << "// Generated by tools/gerar_comandos_ts.cpp from the command table (src/lib/tabela_de_comandos.cpp), the\n"
       "// pages' result types (src/lib/resultados_dos_comandos.hpp), the events (src/lib/eventos_das_paginas.hpp),\n"
       "// the records' native descriptions and the bridge's policy (src/plataforma/ponte_das_paginas.hpp). Do not\n"
       "// edit. Every build writes it again into the build folder (web/comandos.gerado.ts) and the ctest\n"
       "// comandos_ts fails while the two differ; `cmake --build --preset padrao --target atualizar_comandos_ts`\n"
       "// copies the new one here.\n";
  o << "\n";
  o << "// The Content-Security-Policy every page is served with (and carries in its meta tag).\n";
  o << "export const POLITICA_DE_CONTEUDO =\n  " << literal(plataforma::ponte::kPoliticaDeConteudo) << ";\n\n";

  // Fixed text: a new kind of parameter must be added to this union as well as to `nome_do_tipo`
  // and, if it isn't a number, to `tipo_ts`.
  o << "export type TipoDeArgumento = \"texto\" | \"flag\" | \"posicao\" | \"u32\" | \"i32\" | \"pequeno\" | \"registro\";\n"
       "export interface DescricaoDeArgumento {\n"
       "  readonly chave: string;\n"
       "  readonly tipo: TipoDeArgumento;\n"
       "  readonly opcional: boolean;\n"
       "}\n"
       "export interface DescricaoDeComando {\n"
       "  readonly execucao: \"sincrono\" | \"tarefa\";\n"
       "  readonly argumentos: readonly DescricaoDeArgumento[];\n"
       "}\n\n";

  o << "export const TOTAL_DE_COMANDOS = " << lib::kTotalDeComandos << ";\n\n";
  o << "// Every command, in the table's order, with its arguments in declared order.\n";
  o << "export const COMANDOS = {\n";
  for (const auto& c : lib::tabela_de_comandos()) {
    o << "  " << chave_ts(c.nome) << ": { execucao: "
      << (c.execucao == lib::Execucao::sincrono ? "\"sincrono\"" : "\"tarefa\"") << ", argumentos: [";
    bool primeiro = true;
    for (const auto& p : c.parametros) {
      o << (primeiro ? "" : ", ") << "{ chave: " << literal(p.chave) << ", tipo: " << literal(nome_do_tipo(p.tipo))
        << ", opcional: " << (p.opcional ? "true" : "false") << " }";
      primeiro = false;
    }
    o << "] },\n";
  }
  // `as const` keeps the exact keys and words as types, and `satisfies` checks the shape without
  // widening the keys to any string.
  o << "} as const satisfies Record<string, DescricaoDeComando>;\n\n";

  // A page names a facility's operation through this table, never by its text, so a renamed or removed
  // operation fails the pages' type check.
  o << "// The shell's facilities (the commands named \"plugin:FACILIDADE|OPERACAO\"), by facility and operation.\n";
  o << "export const FACILIDADES = {\n";
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> facilidades;
  // The map iterates in alphabetical order, so this list remembers the order in which the
  // facilities first appear in the table, and the output follows it.
  std::vector<std::string> ordem_das_facilidades;
  constexpr std::string_view kPrefixoDoShell = "plugin:";
  for (const auto& c : lib::tabela_de_comandos()) {
    if (!c.nome.starts_with(kPrefixoDoShell)) continue;
    const std::string_view resto = c.nome.substr(kPrefixoDoShell.size());
    // For "plugin:loja|abrir", `resto` is "loja|abrir", the facility is "loja" and the operation
    // "abrir"; the pair stored keeps the full name as the value the pages get.
    const auto barra = resto.find('|');
    // `nome_valido` has already required the bar. The test stays next to the `substr` that depends
    // on it: `npos + 1` wraps to 0 and would take the whole rest as the operation.
    if (barra == std::string_view::npos) return falhar("nome do shell sem operação: " + std::string(c.nome));
    const std::string facilidade(resto.substr(0, barra));
    // Must come before the next line, whose `operator[]` creates the entry and would make each
    // facility look already seen.
    if (!facilidades.contains(facilidade)) ordem_das_facilidades.push_back(facilidade);
    facilidades[facilidade].emplace_back(std::string(resto.substr(barra + 1)), std::string(c.nome));
  }
  for (const auto& facilidade : ordem_das_facilidades) {
    o << "  " << chave_ts(facilidade) << ": {\n";
    for (const auto& [operacao, nome] : facilidades[facilidade])
      o << "    " << chave_ts(operacao) << ": " << literal(nome) << ",\n";
    o << "  },\n";
  }
  o << "} as const;\n\n";

  o << "// The records of the page commands and events written from their native descriptions: keys in declared\n"
       "// order, an optional value as null.\n";
  // This list is kept by hand. A record that a field, argument, result or event names but that is
  // in neither list leaves an undeclared name in the module, which this tool doesn't notice.
  escrever_interfaces<automatico::AppDoModo, barra::AreaDaBarra, atalhos::Atalho, lib::Config, dicionario::Correcao,
                      nuvem::Cota, perfil::DadosDoPerfil, estatisticas::Dia, dicionario::Dicionario,
                      ditado::DitadoConcluido, conta::EstadoDaConta, ditado::EstadoDoDitado,
                      estatisticas::EstatisticasLidas, estilos::Estilo, historico::Item, automatico::LugarVisto,
                      ditado::ModoDoDitado, notas::Nota, nuvem::NotaDeVersao, dicionario::PacoteListado,
                      barra::PerfilBarra>(o);
  o << "// The administrator's dashboard (`admin_painel`).\n";
  escrever_interfaces<painel::Resumo, painel::Etapa, painel::DiaFunil, painel::Conteudo, painel::DiaUso, painel::Canal,
                      painel::Dispositivo, painel::UsuarioAdmin, painel::Motor, painel::Degrau, painel::Feedback,
                      painel::FeedbackResumo, painel::PainelAdmin>(o);
  o << "\n";

  o << "// The arguments a page sends (exactly these keys) and the value a call resolves with.\n";
  o << "export interface Comandos {\n";
  for (const auto& c : lib::tabela_de_comandos()) {
    const auto& r = *resultados.at(c.nome);
    // The record arguments still waiting for a parameter. Each one used is erased below, so
    // whatever remains after the loop is a type given for a key that isn't a record parameter of
    // this command.
    std::map<std::string_view, std::string_view> registros;
    for (const auto& t : r.registros) registros.emplace(t.chave, t.tipo);
    std::string argumentos;
    for (const auto& p : c.parametros) {
      // The key is written bare in the interface, without going through `chave_ts`, so it must be
      // an identifier.
      if (!identificador(p.chave)) return falhar("chave que não é identificador: " + std::string(p.chave));
      std::string tipo(tipo_ts(p.tipo));
      if (p.tipo == lib::TipoDeParametro::registro) {
        const auto it = registros.find(p.chave);
        if (it == registros.end())
          return falhar("argumento de registro sem tipo: " + std::string(c.nome) + "." + std::string(p.chave));
        tipo = it->second;
        registros.erase(it);
      }
      // The leading space fits the braces added below. A required text `a` and an optional i32 `b`
      // give " a: string; b?: number | null", and then "{ a: string; b?: number | null }". An
      // optional argument may thus be left out or sent as null.
      argumentos += argumentos.empty() ? " " : "; ";
      argumentos += std::string(p.chave) + (p.opcional ? "?: " : ": ") + tipo + (p.opcional ? " | null" : "");
    }
    if (!registros.empty())
      return falhar("tipo de um argumento que não é registro: " + std::string(c.nome) + "." +
                    std::string(registros.begin()->first));
    // A command without arguments gets `Record<string, never>`, which refuses any key; the type
    // `{}` would accept nearly any value. The result is copied as TypeScript text straight from
    // the results table, unchecked here.
    o << "  " << chave_ts(c.nome) << ": { argumentos: " << (argumentos.empty() ? "Record<string, never>" : "{" + argumentos + " }")
      << "; resultado: " << r.resultado << " };\n";
  }
  o << "}\n\n";
  // `eComando` asks for an own property, so names every object inherits, such as "toString",
  // aren't taken for commands.
  o << "export type NomeDeComando = keyof Comandos;\n"
       "export type ArgumentosDe<N extends NomeDeComando> = Comandos[N][\"argumentos\"];\n"
       "export type ResultadoDe<N extends NomeDeComando> = Comandos[N][\"resultado\"];\n\n"
       "export function eComando(nome: string): nome is NomeDeComando {\n"
       "  return Object.prototype.hasOwnProperty.call(COMANDOS, nome);\n"
       "}\n\n";

  std::set<std::string_view> eventos;
  o << "// The payload of every event the native side pushes, by name.\n";
  o << "export interface Eventos {\n";
  for (const auto& e : lib::paginas::kEventos) {
    // A second entry with the same name would declare the same property of `Eventos` twice.
    if (!eventos.insert(e.nome).second) return falhar("evento repetido: " + std::string(e.nome));
    o << "  " << chave_ts(e.nome) << ": " << e.carga << ";\n";
  }
  o << "}\n\n";
  o << "export type NomeDeEvento = keyof Eventos;\n"
       "export type CargaDe<E extends NomeDeEvento> = Eventos[E];\n"
       "export const EVENTOS: readonly NomeDeEvento[] = [\n";
  // Interfaces don't exist at run time, so the names are written again as a list the pages can
  // walk through.
  for (const auto& e : lib::paginas::kEventos) o << "  " << literal(e.nome) << ",\n";
  o << "];\n";

  const std::string texto = o.str();
  {
    // Binary mode keeps line endings untranslated, so the comparison is byte by byte. The inner
    // block closes the file before it is opened again for writing.
    std::ifstream antigo(argv[1], std::ios::binary);
    const std::string atual((std::istreambuf_iterator<char>(antigo)), std::istreambuf_iterator<char>());
    // `antigo` is false when the file couldn't be opened, and the module is then written. Reading
    // through `istreambuf_iterator` doesn't set the stream's end or failure bits, so a file read
    // to its end still counts as good. Returning here leaves the modification time alone, so a
    // build that goes by it has nothing to redo.
    if (antigo && atual == texto) return 0;
  }
  std::ofstream saida(argv[1], std::ios::binary | std::ios::trunc);
  saida << texto;
  // Closing flushes what is still buffered, and a failure there sets the stream's error state.
  // Tested before the close, the stream could look good while the last bytes were still unwritten,
  // for instance on a full disk.
  saida.close();
  if (!saida) return falhar(std::string("não consegui escrever ") + argv[1]);
  return 0;
}
