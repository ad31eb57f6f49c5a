// The notepad page: its own title bar, the note switcher, the title field, the editor and the footer, or
// the empty view. All state and saving live in estado.ts.
import { useRef } from "preact/hooks";
import { useDonoDasTeclas } from "../editor/donoDasTeclas";
import { Editor } from "../editor/Editor";
import { textoPlano } from "../editor/notas";
import { TrocaDeNotas } from "../editor/TrocaDeNotas";
import { useLoja } from "../loja";
import type { Notepad as Controle } from "./estado";
import type { JanelaDoNotepad } from "./janela";

export interface PropsDoNotepad {
  notepad: Controle;
  janela: JanelaDoNotepad;
  abrirLink(endereco: string): void;
}

export function Notepad({ notepad, janela, abrirLink }: PropsDoNotepad) {
  const e = useLoja(notepad.loja, (v) => v);
  const editavel = useRef<HTMLDivElement | null>(null);
  const raiz = useRef<HTMLDivElement | null>(null);
  useDonoDasTeclas(raiz);
  const atual = e.notas.find((n) => n.id === e.selecionada) ?? null;

  const criar = () => {
    notepad.nova();
    setTimeout(() => editavel.current?.focus(), 60);
  };

  const arrastar = (ev: MouseEvent) => {
    if (ev.button === 0 && !(ev.target instanceof Element && ev.target.closest("button"))) janela.arrastar();
  };

  return (
    <div class="notepad" ref={raiz}>
      <header class="barra-de-titulo" onMouseDown={arrastar}>
        <span class="marca">
          Voz<span class="marca-destaque">elo</span>
        </span>
        <div class="acoes-da-janela">
          <button type="button" class="nova" title="Nova nota" onClick={criar}>+</button>
          <button type="button" title="Minimizar" onClick={() => janela.minimizar()}>−</button>
          <button type="button" title="Tela cheia" onClick={() => janela.alternarMaximizado()}>
            <svg width="11" height="11" viewBox="0 0 11 11" aria-hidden="true"><rect x="1" y="1" width="9" height="9" rx="1.5" fill="none" stroke="currentColor" stroke-width="1.4" /></svg>
          </button>
          <button type="button" title="Fechar" onClick={() => janela.esconder()}>×</button>
        </div>
      </header>
      {e.notas.length >= 2 && (
        <TrocaDeNotas
          notas={e.notas}
          selecionada={e.selecionada}
          aberta={e.trocaAberta}
          armada={e.armada}
          aoAlternar={notepad.alternarTroca}
          aoEscolher={notepad.selecionar}
          aoApagar={notepad.clicarApagar}
        />
      )}
      {atual ? (
        <main class="nota">
          <input
            class="titulo-da-nota"
            type="text"
            placeholder="Título"
            spellcheck={false}
            value={atual.titulo}
            data-nota={atual.id}
            onInput={(ev) => notepad.editarTitulo((ev.currentTarget as HTMLInputElement).value)}
          />
          <Editor chave={atual.id} corpo={atual.corpo} aoMudar={notepad.editarCorpo} aoSair={notepad.gravarAgora}
            aoAbrirLink={abrirLink} refEditavel={editavel} />
          <footer class="rodape">
            <span class="dica">Segura o atalho e fala</span>
            {e.naoSalvou && <span class="nao-salvou" role="alert">Não salvou. O texto continua aqui.</span>}
            <button
              type="button"
              class="copiar"
              onClick={() => notepad.copiar(textoPlano(editavel.current?.innerHTML ?? atual.corpo))}
            >
              {e.copiado ? "Copiado" : "Copiar"}
            </button>
          </footer>
        </main>
      ) : (
        <main class="sem-notas">
          <p>Nenhuma nota.</p>
          <button type="button" class="criar-primeira" onClick={criar}>Criar a primeira</button>
        </main>
      )}
    </div>
  );
}
