// How both note pages save: every save sends, beside the whole list, the list its change started from
// (`base`), and the program lays the change over what the file holds now, so a save never writes over what
// the other page stored after this page's last read. After a failed save, the saves that follow start from
// that save's base again, so the change that did not reach the file goes with them. Single-threaded.
import type { Nota } from "../comandos.gerado";

export interface GravacaoDeNotas {
  // Resolves true once the program stored it.
  enviar(lista: Nota[], base: readonly Nota[]): Promise<boolean>;
  // The page took in a list the program stored: nothing of this page's is left unsaved behind it.
  aceitou(): void;
}

export function criarGravacaoDeNotas(salvar: (lista: Nota[], base: Nota[]) => Promise<unknown>): GravacaoDeNotas {
  let recuo: Nota[] | null = null;
  return {
    enviar(lista, base) {
      const usada = recuo ?? [...base];
      return salvar(lista, usada).then(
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
