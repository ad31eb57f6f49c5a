// How both note pages save: every save sends, beside the whole list, where its change started from, and
// the program lays the change over what the file holds now, so a save never writes over what the other
// page stored after this page's last read. Where it started is sent as what differs, not as a second copy
// of the list (a long-time user's list would pass a message's bound twice over): the notes this page changed
// or removed as they were (`base`) and the ids of those it made (`novas`). After a failed save, the saves
// that follow start from that save's starting list again, so the change that did not reach the file goes
// with them. Single-threaded.
import type { Nota } from "../comandos.gerado";

export interface Partida {
  base: Nota[];
  novas: string[];
}

function mesmaNota(a: Nota, b: Nota): boolean {
  return (
    a === b ||
    (a.id === b.id && a.titulo === b.titulo && a.corpo === b.corpo && a.fixada === b.fixada &&
      a.criada_em === b.criada_em && a.atualizada_em === b.atualizada_em)
  );
}

// What `lista` changed from `base`, in one pass over each (notes found by id).
export function partidaDe(lista: readonly Nota[], base: readonly Nota[]): Partida {
  const agora = new Map(lista.map((n) => [n.id, n]));
  const antes = new Set(base.map((n) => n.id));
  return {
    base: base.filter((n) => {
      const depois = agora.get(n.id);
      return depois === undefined || !mesmaNota(depois, n);
    }),
    novas: lista.filter((n) => !antes.has(n.id)).map((n) => n.id),
  };
}

export interface GravacaoDeNotas {
  // Resolves true once the program stored it.
  enviar(lista: Nota[], base: readonly Nota[]): Promise<boolean>;
  // The page took in a list the program stored: nothing of this page's is left unsaved behind it.
  aceitou(): void;
}

export function criarGravacaoDeNotas(salvar: (lista: Nota[], partida: Partida) => Promise<unknown>): GravacaoDeNotas {
  let recuo: Nota[] | null = null;
  return {
    enviar(lista, base) {
      const usada = recuo ?? [...base];
      return salvar(lista, partidaDe(lista, usada)).then(
        () => {
          if (recuo === usada) recuo = null;
          return true;
        },
        () => {
          recuo ??= usada;
          return false;
        },
      );
    },
    aceitou() {
      recuo = null;
    },
  };
}

// Whether `lista`, arriving from the other page, changes the body of note `id` as this page holds it.
export function mudaOCorpo(atual: readonly Nota[], lista: readonly Nota[], id: string): boolean {
  const antes = atual.find((n) => n.id === id);
  const depois = lista.find((n) => n.id === id);
  return antes?.corpo !== depois?.corpo;
}
