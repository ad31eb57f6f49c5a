// The notes' page commands and the notepad window (see notas/comandos.hpp).
#include "notas/comandos.hpp"

#include "base/tempo.hpp"
#include "notas/juntar.hpp"
#include "lib/despacho.hpp"
#include "lib/fornecidos.hpp"
#include "plataforma/aplicacao.hpp"

namespace vozelo::notas {

namespace json = base::json;

// Reads through the shared loader, passing on the known notes, and converts the list to JSON for
// the page.
Resposta listar_notas(const std::filesystem::path& pasta, NotasConhecidas* conhecidas) {
  return json::Conversor<std::vector<Nota>>::escrever(*carregar_notas_compartilhadas(pasta, conhecidas));
}

// Without `partida` the page's list replaces the stored one; with it, the list is first joined to
// what is stored now. After a successful write the resulting list is announced to the windows.
Resposta salvar_notas(const std::filesystem::path& pasta, ListaRecebida lista, std::uint64_t agora,
                      const lib::Emissor& emitir, NotasConhecidas* conhecidas, const Partida* partida) {
  // Moves only the notes out of `lista`. Its `original` stays intact for the announcement below.
  NotasJuntadas a_gravar{std::move(lista.notas), false};
  if (partida) a_gravar = juntar_notas(*partida, std::move(a_gravar.lista), *carregar_notas_compartilhadas(pasta, conhecidas));
  // The joined list goes out as it is before the write cuts its bodies.
  std::optional<json::Valor> juntada;
  // Converted only when the join changed something and someone can be told, since the write then
  // takes the list away.
  if (a_gravar.juntou && emitir) juntada = json::Conversor<std::vector<Nota>>::escrever(a_gravar.lista);
  // Returning here, ahead of the announcement, keeps windows from showing a list that was not
  // stored.
  if (auto gravado = gravar_notas(pasta, std::move(a_gravar.lista), agora, conhecidas); !gravado)
    return std::unexpected(std::move(gravado.error()));
  if (emitir) {
    // Picks the source in order: the joined list, else the JSON the page sent, else the stored
    // notes read again.
    if (juntada) emitir("vozelo:notas", *juntada);
    else if (lista.original) emitir("vozelo:notas", *lista.original);
    else emitir("vozelo:notas", json::Conversor<std::vector<Nota>>::escrever(*carregar_notas_compartilhadas(pasta, conhecidas)));
  }
  return json::Valor();
}

// The label must stay equal to the one `abrir_notepad` looks for. Otherwise the open window would
// not be found and each call would try to create another.
plataforma::AtributosDeJanela janela_do_notepad() {
  plataforma::AtributosDeJanela a;
  a.rotulo = "notepad";
  a.pagina = "notepad.html";
  a.titulo = "Vozelo, notas";
  a.largura = 400;
  a.altura = 520;
  a.largura_minima = 300;
  a.altura_minima = 340;
  a.redimensionavel = true;
  a.sem_moldura = true;
  a.sempre_no_topo = true;
  return a;
}

// Works as a toggle: a missing window is created, one in plain view is hidden, and a hidden or
// minimised one is brought back.
void abrir_notepad(plataforma::Janelas* janelas) {
  if (!janelas) return;
  plataforma::Janela* j = janelas->achar("notepad");
  if (!j) {
    if (auto criada = janelas->criar(janela_do_notepad())) (void)(*criada)->focar();
    return;
  }
  const auto visivel = j->visivel();
  // A failed query counts as not visible, so the window is shown rather than hidden.
  if (visivel && *visivel) {
    const auto minimizada = j->minimizada();
    // Here a failed query counts as not minimised, so a visible window is hidden. A minimised one
    // may still report itself visible, hence the second question.
    if (!minimizada || !*minimizada) {
      (void)j->esconder();
      return;
    }
  }
  (void)j->mostrar();
  (void)j->desminimizar();
  (void)j->focar();
  (void)j->manter_no_topo(true);
}

void registrar_comandos(lib::Despachante& d) {
  d.registrar_comando("listar_notas", [](lib::PastaDeDados& pasta, NotasConhecidas& conhecidas) {
    return listar_notas(pasta.caminho, &conhecidas);
  });
  // `base`: the notes the page changed or removed, as they were when its change started; `novas`: the ids
  // of those it made. The page's list is not sent twice.
  d.registrar_comando("salvar_notas", [](lib::EmissorDoApp& emissor, lib::PastaDeDados& pasta,
                                         NotasConhecidas& conhecidas, ListaRecebida lista,
                                         std::optional<std::vector<Nota>> antes,
                                         std::optional<std::vector<std::string>> novas) {
    std::optional<Partida> partida;
    // One of the two is enough to join, and the absent one becomes an empty list. With only
    // `novas` = ["a"], the starting point has no earlier notes and one new id.
    if (antes || novas) partida = Partida{std::move(antes).value_or(std::vector<Nota>{}), std::move(novas).value_or(std::vector<std::string>{})};
    // The pointer refers to the local above, which lives until the call returns.
    return salvar_notas(pasta.caminho, std::move(lista), base::agora_em_segundos(), emissor.emitir, &conhecidas,
                        partida ? &*partida : nullptr);
  });
  d.registrar_comando("ler_rascunho",
                      [](lib::PastaDeDados& pasta) { return json::Valor(carregar_rascunho(pasta.caminho)); });
  d.registrar_comando("salvar_rascunho",
                      [](lib::PastaDeDados& pasta, std::string texto) -> std::expected<void, std::string> {
                        return gravar_rascunho(pasta.caminho, texto);
                      });
  // The program's windows (`plataforma::Janelas*&`: null without windows) live as long as its loop.
  d.registrar_comando("notepad_abrir", [](plataforma::Aplicacao& aplicacao, plataforma::Janelas*& janelas) {
    // The command runs as a task, so the window work is posted to the application, and the command
    // does not report whether the window opened. Capturing the reference means the pointer is read
    // when the posted work runs.
    aplicacao.postar([&janelas] { abrir_notepad(janelas); });
  });
}

}  // namespace vozelo::notas
