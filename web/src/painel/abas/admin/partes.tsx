// The tab's building blocks: a section (title, a control at its right, a note, the body), a figure card and
// the empty-state box. Every text given here is rendered as text.
import type { ComponentChildren } from "preact";

export function Secao(props: {
  titulo: string;
  controle?: ComponentChildren;
  nota?: ComponentChildren;
  classe?: string;
  children: ComponentChildren;
}) {
  return (
    <section class={props.classe ? `secao ${props.classe}` : "secao"}>
      <header class="secao-topo">
        <h2 class="secao-titulo">{props.titulo}</h2>
        {props.controle !== undefined && <div class="secao-controle">{props.controle}</div>}
      </header>
      {props.nota !== undefined && <p class="secao-nota">{props.nota}</p>}
      <div class="secao-corpo">{props.children}</div>
    </section>
  );
}

export function Cartao(props: { valor: string; rotulo: string; nota?: string; destaque?: boolean }) {
  return (
    <div class={props.destaque ? "cartao destaque" : "cartao"}>
      <div class="cartao-valor">{props.valor}</div>
      <div class="cartao-rotulo">{props.rotulo}</div>
      {props.nota !== undefined && <div class="cartao-nota">{props.nota}</div>}
    </div>
  );
}

export function Vazio(props: { titulo: string; dica: string }) {
  return (
    <div class="vazio">
      <div class="vazio-titulo">{props.titulo}</div>
      <div class="vazio-dica">{props.dica}</div>
    </div>
  );
}
