// The note switcher: a button with the selected note's title that opens, over a veil, the sorted list of
// notes, each with its two-click delete control.
import type { Nota } from "../comandos.gerado";
import { ordenarNotas, previaDaNota, tituloDaNota } from "./notas";

export interface PropsDaTroca {
  notas: readonly Nota[];
  selecionada: string | null;
  aberta: boolean;
  armada: string | null;
  aoAlternar(): void;
  aoEscolher(id: string): void;
  aoApagar(id: string): void;
}

export function TrocaDeNotas({ notas, selecionada, aberta, armada, aoAlternar, aoEscolher, aoApagar }: PropsDaTroca) {
  const atual = notas.find((n) => n.id === selecionada);
  return (
    <div class={aberta ? "troca aberta" : "troca"}>
      <button type="button" class="troca-botao" title="Trocar de nota" onClick={aoAlternar}>
        <span class="troca-titulo">{atual ? tituloDaNota(atual) : "Notas"}</span>
        <span class="seta" aria-hidden="true">⌄</span>
      </button>
      {aberta && (
        <>
          <div class="veu" onMouseDown={aoAlternar} />
          <ul class="troca-lista" role="listbox">
            {ordenarNotas(notas).map((n) => (
              <li
                key={n.id}
                class={n.id === selecionada ? "troca-item selecionada" : "troca-item"}
                role="option"
                aria-selected={n.id === selecionada}
                tabIndex={0}
                onClick={() => aoEscolher(n.id)}
                onKeyDown={(e) => {
                  if (e.key === "Enter" || e.key === " ") {
                    e.preventDefault();
                    aoEscolher(n.id);
                  }
                }}
              >
                <div class="troca-texto">
                  <div class="troca-item-titulo">{(n.fixada ? "• " : "") + tituloDaNota(n)}</div>
                  <div class="troca-previa">{previaDaNota(n)}</div>
                </div>
                <button
                  type="button"
                  class={armada === n.id ? "apagar armada" : "apagar"}
                  title={armada === n.id ? "Clique de novo pra apagar" : "Apagar esta nota"}
                  onClick={(e) => {
                    e.stopPropagation();
                    aoApagar(n.id);
                  }}
                  onKeyDown={(e) => e.stopPropagation()}
                >
                  {armada === n.id ? "Apagar?" : "×"}
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
