// A small store of shared page state: read the value, change it, and be told of changes. Components read it
// through `useLoja`, which renders again only when the part they select changes.
//
// `definir` takes the keys that change (merged into a new object) or a function of the current value; when
// nothing changes (every given key already holds the same value, by Object.is) nobody is told. Listeners run
// in subscription order; one that throws does not keep the others from running. Single-threaded.
import { useEffect, useState } from "preact/hooks";

export interface Loja<T extends object> {
  ler(): T;
  definir(mudanca: Partial<T> | ((atual: T) => T)): void;
  assinar(ouvinte: (valor: T) => void): () => void;
}

export function criarLoja<T extends object>(inicial: T): Loja<T> {
  let valor = inicial;
  const ouvintes = new Set<(valor: T) => void>();

  const definir = (mudanca: Partial<T> | ((atual: T) => T)) => {
    let novo: T;
    if (typeof mudanca === "function") {
      novo = mudanca(valor);
    } else {
      const chaves = Object.keys(mudanca) as Array<keyof T>;
      if (chaves.every((k) => Object.is(valor[k], mudanca[k]))) return;
      novo = { ...valor, ...mudanca };
    }
    if (Object.is(novo, valor)) return;
    valor = novo;
    for (const ouvinte of [...ouvintes]) {
      try {
        ouvinte(valor);
      } catch (erro) {
        console.error("ouvinte da loja falhou", erro);
      }
    }
  };

  const assinar = (ouvinte: (valor: T) => void) => {
    // A wrapper per subscription, so the same function subscribed twice is two subscriptions.
    const entrada = (v: T) => ouvinte(v);
    ouvintes.add(entrada);
    return () => {
      ouvintes.delete(entrada);
    };
  };

  return { ler: () => valor, definir, assinar };
}

// The selected part of the store's value, kept current in the component.
export function useLoja<T extends object, S>(loja: Loja<T>, seletor: (valor: T) => S): S {
  const [selecionado, definirSelecionado] = useState(() => seletor(loja.ler()));
  useEffect(() => {
    const atualizar = (v: T) => {
      const novo = seletor(v);
      definirSelecionado((antigo) => (Object.is(antigo, novo) ? antigo : novo));
    };
    atualizar(loja.ler());
    return loja.assinar(atualizar);
    // The selector is read afresh on every change; re-subscribing per render would only churn.
  }, [loja]);
  return selecionado;
}
