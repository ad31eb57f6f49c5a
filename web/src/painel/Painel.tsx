// The main panel: the side bar with the tab groups, and the current tab.
import { ABAS, type Aba } from "./abas";
import { useLoja } from "../loja";
import type { LojaDoPainel } from "./estado";

const GRUPOS = ["Escrever", "Ajustar", "Acompanhar"] as const;

export function Painel({ loja }: { loja: LojaDoPainel }) {
  const aba = useLoja(loja, (e) => e.aba);
  const administrador = useLoja(loja, (e) => e.administrador);
  const visiveis = ABAS.filter((a) => a.grupo !== null || administrador);
  const atual = visiveis.find((a) => a.chave === aba) ?? visiveis[0]!;
  const item = (a: Aba) => (
    <li key={a.chave}>
      <button
        type="button"
        class="item-da-aba"
        aria-current={a.chave === atual.chave ? "page" : undefined}
        onClick={() => loja.definir({ aba: a.chave })}
      >
        {a.titulo}
      </button>
    </li>
  );
  return (
    <div class="painel">
      <nav class="lateral">
        {GRUPOS.map((g) => (
          <section class="grupo" key={g}>
            <h2>{g}</h2>
            <ul>{visiveis.filter((a) => a.grupo === g).map(item)}</ul>
          </section>
        ))}
        {administrador && (
          <section class="grupo">
            <ul>{visiveis.filter((a) => a.grupo === null).map(item)}</ul>
          </section>
        )}
      </nav>
      <main class="conteudo">
        <atual.Componente />
      </main>
    </div>
  );
}
