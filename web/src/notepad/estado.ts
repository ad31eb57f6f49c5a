// The notepad's state and every change it makes: the list as last received or saved, the JSON text of the
// last list sent or accepted (so this page's own saves, echoed back by "vozelo:notas", are dropped), the
// selected note, the pending body save, the armed delete and the flags. Timers and the clock are given, so
// tests drive them.
//
// A pending body save belongs to the note it was typed into: switching notes or deleting first writes it
// there, so typed text never lands in another note. A list that arrives from the other page replaces the
// one shown, and the editor takes in the open note's new body; but while typing here waits to be saved and
// the list changes that note's body, the typing is saved at once over the list it was typed on and the
// arriving list is dropped: the program joins the two, and the joined list comes back to both pages.
// Every save says which list it started from (editor/gravacao.ts). A save that fails leaves the text on
// the page and the "não salvou" flag up until a later save succeeds.
import { criarLoja, type Loja } from "../loja";
import { criarGravacaoDeNotas, mudaOCorpo, type Partida } from "../editor/gravacao";
import { ordenarNotas, agoraIso, novaNota } from "../editor/notas";
import type { Nota } from "../comandos.gerado";

export const ESPERA_DO_CORPO_MS = 600;
export const ESPERA_DO_APAGAR_MS = 3000;
export const ESPERA_DO_COPIADO_MS = 1400;

export interface EstadoDoNotepad {
  notas: Nota[];
  selecionada: string | null;
  armada: string | null;
  trocaAberta: boolean;
  copiado: boolean;
  naoSalvou: boolean;
}

export interface Servicos {
  listar(): Promise<Nota[]>;
  // Where the change started from (editor/gravacao.ts).
  salvar(lista: Nota[], partida: Partida): Promise<unknown>;
  copiar(texto: string): Promise<unknown>;
  agora?: () => Date;
}

export interface Notepad {
  loja: Loja<EstadoDoNotepad>;
  iniciar(): Promise<void>;
  receber(lista: Nota[]): void;
  selecionar(id: string): void;
  editarCorpo(html: string): void;
  // Saves the waiting body now (the editor lost the focus).
  gravarAgora(): void;
  editarTitulo(titulo: string): void;
  nova(): Nota;
  clicarApagar(id: string): void;
  copiar(textoPlano: string): void;
  alternarTroca(): void;
}

export function criarNotepad(s: Servicos): Notepad {
  const loja = criarLoja<EstadoDoNotepad>({
    notas: [],
    selecionada: null,
    armada: null,
    trocaAberta: false,
    copiado: false,
    naoSalvou: false,
  });
  let ultimoJson = "";
  let pendente: { id: string; html: string; timer: ReturnType<typeof setTimeout> } | null = null;
  let timerDoApagar: ReturnType<typeof setTimeout> | null = null;
  let timerDoCopiado: ReturnType<typeof setTimeout> | null = null;
  const agora = () => agoraIso(s.agora);

  const selecaoValida = (notas: Nota[], atual: string | null) =>
    atual !== null && notas.some((n) => n.id === atual) ? atual : (ordenarNotas(notas)[0]?.id ?? null);

  const mostrar = (notas: Nota[]) =>
    loja.definir((e) => ({ ...e, notas, selecionada: selecaoValida(notas, e.selecionada) }));

  const gravacao = criarGravacaoDeNotas(s.salvar);
  const salvar = (notas: Nota[]) => {
    const base = loja.ler().notas;
    const json = JSON.stringify(notas);
    ultimoJson = json;
    mostrar(notas);
    void gravacao.enviar(notas, base).then((ok) => {
      // Only the newest save clears the flag: an older one finishing late says nothing of the text now.
      if (!ok) loja.definir({ naoSalvou: true });
      else if (ultimoJson === json) loja.definir({ naoSalvou: false });
    });
  };

  const gravarPendente = () => {
    if (!pendente) return;
    const { id, html, timer } = pendente;
    clearTimeout(timer);
    pendente = null;
    const notas = loja.ler().notas;
    if (!notas.some((n) => n.id === id)) return;
    const quando = agora();
    salvar(notas.map((n) => (n.id === id ? { ...n, corpo: html, atualizada_em: quando } : n)));
  };

  const receber = (lista: Nota[]) => {
    if (!Array.isArray(lista)) return;
    const json = JSON.stringify(lista);
    if (json === ultimoJson) return;
    if (pendente && mudaOCorpo(loja.ler().notas, lista, pendente.id)) {
      gravarPendente();
      return;
    }
    ultimoJson = json;
    gravacao.aceitou();
    mostrar(lista);
  };

  const desarmar = () => {
    if (timerDoApagar) clearTimeout(timerDoApagar);
    timerDoApagar = null;
    loja.definir({ armada: null });
  };

  return {
    loja,
    async iniciar() {
      try {
        const lista = await s.listar();
        if (!Array.isArray(lista)) return;
        ultimoJson = JSON.stringify(lista);
        loja.definir({ notas: lista, selecionada: ordenarNotas(lista)[0]?.id ?? null });
      } catch {
        // The page stays on its empty view.
      }
    },
    receber,
    selecionar(id) {
      gravarPendente();
      loja.definir({ selecionada: id, trocaAberta: false });
    },
    editarCorpo(html) {
      const id = loja.ler().selecionada;
      if (id === null) return;
      if (pendente && pendente.id !== id) gravarPendente();
      if (pendente) clearTimeout(pendente.timer);
      pendente = { id, html, timer: setTimeout(gravarPendente, ESPERA_DO_CORPO_MS) };
    },
    gravarAgora: gravarPendente,
    editarTitulo(titulo) {
      const id = loja.ler().selecionada;
      if (id === null) return;
      const quando = agora();
      salvar(loja.ler().notas.map((n) => (n.id === id ? { ...n, titulo, atualizada_em: quando } : n)));
    },
    nova() {
      gravarPendente();
      const nota = novaNota(agora());
      salvar([nota, ...loja.ler().notas]);
      loja.definir({ selecionada: nota.id });
      return nota;
    },
    clicarApagar(id) {
      if (loja.ler().armada === id) {
        desarmar();
        if (pendente?.id === id) {
          clearTimeout(pendente.timer);
          pendente = null;
        }
        gravarPendente();
        salvar(loja.ler().notas.filter((n) => n.id !== id));
        return;
      }
      desarmar();
      loja.definir({ armada: id });
      timerDoApagar = setTimeout(desarmar, ESPERA_DO_APAGAR_MS);
    },
    copiar(textoPlano) {
      if (!textoPlano) return;
      s.copiar(textoPlano).then(
        () => {
          if (timerDoCopiado) clearTimeout(timerDoCopiado);
          loja.definir({ copiado: true });
          timerDoCopiado = setTimeout(() => loja.definir({ copiado: false }), ESPERA_DO_COPIADO_MS);
        },
        () => {},
      );
    },
    alternarTroca() {
      loja.definir((e) => ({ ...e, trocaAberta: !e.trocaAberta }));
    },
  };
}
