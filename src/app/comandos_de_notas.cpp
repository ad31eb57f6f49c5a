/*
 * Serves the notes pages: it loads and saves the notes and the draft, and toggles the floating
 * notepad window. The note handlers work on a folder, a clock value and an emitter given as
 * arguments, and the registration at the end fills these from the shared state. Listing and saving
 * are handed the same record of known notes.
 */
#include "app/comandos_de_notas.hpp"

#include "base/tempo.hpp"
#include "lib/despacho.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/emissor.hpp"

namespace vozelo::notas {

namespace json = base::json;

Resposta listar_notas(const std::filesystem::path& pasta, NotasConhecidas* conhecidas) {
  return json::Conversor<std::vector<Nota>>::escrever(carregar_notas(pasta, conhecidas));
}

Resposta salvar_notas(const std::filesystem::path& pasta, const ListaRecebida& lista, std::uint64_t agora,
                      const lib::Emissor& emitir, NotasConhecidas* conhecidas) {
  // The event goes out only after the write succeeded, so no window is told of notes that did not
  // reach the disk.
  if (auto gravado = gravar_notas(pasta, lista.notas, agora, conhecidas); !gravado)
    return std::unexpected(std::move(gravado.error()));
  // The emitter may be empty. The event carries the list as it was received, not the decoded
  // notes.
  if (emitir) emitir("vozelo:notas", lista.original);
  return json::Valor();
}

plataforma::AtributosDeJanela janela_do_notepad() {
  plataforma::AtributosDeJanela a;
  // Has to match the label abrir_notepad searches for; otherwise an open notepad would not be
  // found and each call would try to create another.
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

// Acts as a toggle: a window visible and not minimized is hidden, while a hidden or minimized one
// is brought back, focused and kept on top.
void abrir_notepad(nucleo::Aplicativo& app) {
  if (!app.janelas) return;
  plataforma::Janela* j = app.janelas->achar("notepad");
  if (!j) {
    if (auto criada = app.janelas->criar(janela_do_notepad())) (void)(*criada)->focar();
    return;
  }
  const auto visivel = j->visivel();
  // A failed query counts as not visible, so the window is shown rather than hidden.
  if (visivel && *visivel) {
    const auto minimizada = j->minimizada();
    // If the minimized state cannot be read, the visible window is treated as not minimized and is
    // hidden.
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

void registrar_comandos_de_notas(lib::Despachante& d) {
  d.registrar_comando("listar_notas",
                      [](nucleo::AppState& s) { return listar_notas(s.pasta_de_dados, &s.notas_conhecidas); });
  d.registrar_comando("salvar_notas", [](nucleo::Aplicativo& app, nucleo::AppState& s, ListaRecebida lista) {
    return salvar_notas(s.pasta_de_dados, lista, base::agora_em_segundos(), nucleo::emissor_do_app(app),
                        &s.notas_conhecidas);
  });
  d.registrar_comando("ler_rascunho", [](nucleo::AppState& s) { return json::Valor(carregar_rascunho(s.pasta_de_dados)); });
  d.registrar_comando("salvar_rascunho", [](nucleo::AppState& s, std::string texto) -> std::expected<void, std::string> {
    return gravar_rascunho(s.pasta_de_dados, texto);
  });
  d.registrar_comando("notepad_abrir", [](nucleo::Aplicativo& app) {
    // Posted to the application instead of run inside the command. The task holds app by
    // reference, so app must outlive it.
    app.aplicacao.postar([&app] { abrir_notepad(app); });
  });
}

}  // namespace vozelo::notas
