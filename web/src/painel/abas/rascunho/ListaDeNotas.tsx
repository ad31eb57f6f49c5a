// The Rascunho tab's notes list, windowed: every row has the same height, a box as tall as all of them
// keeps the scroll bar true, and only the rows in view (and a few on each side) are in the page, so a list
// of 10,000 notes costs what forty do. A row's title and preview are read from the body only while it is in
// view (logica.ts keeps them per note). The keys move the selection (arrows, Page Up/Down, Home, End); the
// selected note is brought into view when it changes, when it moves in the list and when the search changes
// (a search that leaves it out starts the list from the top). Main thread.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { Nota } from "../../../comandos.gerado";
import { idade } from "../../formatos";
import { linhaDaNota } from "./logica";

// Rows kept beyond each edge of the view, so a short scroll shows rows already drawn.
const MARGEM = 6;
// Until the list has been laid out (and where nothing is, as in a test without layout): its height and a
// row's, as the style sheet gives them.
const ALTURA_PADRAO = 720;
const LINHA_PADRAO = 58;

interface Props {
  lista: readonly Nota[];
  selecionada: string | null;
  busca: string;
  agora: Date;
  aoSelecionar(id: string): void;
  aoFixar(nota: Nota): void;
  aoApagar(nota: Nota): void;
}

export function ListaDeNotas({ lista, selecionada, busca, agora, aoSelecionar, aoFixar, aoApagar }: Props) {
  const caixa = useRef<HTMLDivElement | null>(null);
  const [topo, definirTopo] = useState(0);
  const [altura, definirAltura] = useState(0);
  const [linha, definirLinha] = useState(LINHA_PADRAO);

  useEffect(() => {
    const el = caixa.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const observador = new ResizeObserver(() => definirAltura(el.clientHeight));
    observador.observe(el);
    return () => observador.disconnect();
  }, []);

  // The row height the style sheet gives (it may follow the panel's scale), read from a drawn row.
  useLayoutEffect(() => {
    const li = caixa.current?.querySelector<HTMLElement>(".nota-da-lista");
    const h = li?.getBoundingClientRect().height ?? 0;
    if (h > 0 && Math.abs(h - linha) > 0.01) definirLinha(h);
  });

  const indice = selecionada === null ? -1 : lista.findIndex((n) => n.id === selecionada);

  // Scrolls the least that shows row `i` whole.
  const mostrar = (i: number) => {
    const el = caixa.current;
    if (!el || i < 0) return;
    const vista = el.clientHeight || ALTURA_PADRAO;
    const de = i * linha, ate = de + linha;
    if (de < el.scrollTop) el.scrollTop = de;
    else if (ate > el.scrollTop + vista) el.scrollTop = ate - vista;
    definirTopo(el.scrollTop);
  };

  const buscaAnterior = useRef(busca);
  useLayoutEffect(() => {
    const mudouABusca = buscaAnterior.current !== busca;
    buscaAnterior.current = busca;
    if (mudouABusca && indice < 0 && caixa.current) {
      caixa.current.scrollTop = 0;
      definirTopo(0);
      return;
    }
    mostrar(indice);
  }, [selecionada, indice, busca, linha]);

  const vista = altura || ALTURA_PADRAO;
  // A list that got shorter has its scroll cut back by the browser; until that scroll event comes, the rows
  // are those of where it will be.
  const de = Math.min(topo, Math.max(0, lista.length * linha - vista));
  const inicio = Math.max(0, Math.floor(de / linha) - MARGEM);
  const fim = Math.min(lista.length, Math.ceil((de + vista) / linha) + MARGEM);

  const aoTeclar = (e: KeyboardEvent) => {
    if (e.target !== caixa.current || lista.length === 0) return;
    const porPagina = Math.max(1, Math.floor(vista / linha) - 1);
    const destino: Record<string, number> = {
      ArrowDown: indice + 1,
      ArrowUp: indice < 0 ? 0 : indice - 1,
      PageDown: indice + porPagina,
      PageUp: indice < 0 ? 0 : indice - porPagina,
      Home: 0,
      End: lista.length - 1,
    };
    const i = destino[e.key];
    if (i === undefined) return;
    e.preventDefault();
    aoSelecionar(lista[Math.min(lista.length - 1, Math.max(0, i))]!.id);
  };

  const linhas = [];
  for (let i = inicio; i < fim; i++) {
    const n = lista[i]!;
    const { titulo, previa } = linhaDaNota(n);
    const atual = n.id === selecionada;
    linhas.push(
      <li key={n.id} id={`nota-da-lista-${n.id}`} role="option" aria-selected={atual} aria-posinset={i + 1} aria-setsize={lista.length}
        class={atual ? "nota-da-lista atual" : "nota-da-lista"} style={{ top: `${i * linha}px` }} onClick={() => aoSelecionar(n.id)}>
        <div class="nota-titulo">
          {n.fixada && <span class="fixada">• </span>}
          {titulo}
        </div>
        <div class="nota-idade">{idade(n.atualizada_em, agora)}</div>
        <div class="nota-linha-de-baixo">
          <div class="nota-previa">{previa}</div>
          <div class="nota-acoes">
            <button type="button" class="link" title={n.fixada ? "Desafixar" : "Fixar no topo"}
              onClick={(e) => { e.stopPropagation(); aoFixar(n); }}>Fixar</button>
            <button type="button" class="link" title="Apagar"
              onClick={(e) => { e.stopPropagation(); aoApagar(n); }}>Apagar</button>
          </div>
        </div>
      </li>,
    );
  }

  return (
    <div class="rolagem-das-notas" ref={caixa} tabIndex={0} role="listbox" aria-label="Notas"
      aria-activedescendant={indice >= inicio && indice < fim ? `nota-da-lista-${selecionada}` : undefined}
      onScroll={(e) => definirTopo((e.currentTarget as HTMLDivElement).scrollTop)} onKeyDown={aoTeclar}>
      <ul role="none" style={{ height: `${lista.length * linha}px` }}>{linhas}</ul>
    </div>
  );
}
