// The product mark: a mint tile with a speech wave. Drawn inline, so nothing loads from outside.
export function Marca({ tamanho = 28, animada = false }: { tamanho?: number; animada?: boolean }) {
  return (
    <svg
      class={animada ? "marca-svg animada" : "marca-svg"}
      width={tamanho}
      height={tamanho}
      viewBox="0 0 32 32"
      aria-hidden="true"
    >
      <rect width="32" height="32" rx="9" fill="var(--destaque)" />
      <g stroke="var(--fundo)" stroke-width="2.6" stroke-linecap="round">
        <path class="traco t1" d="M9 13v6" />
        <path class="traco t2" d="M13.5 9.5v13" />
        <path class="traco t3" d="M18 12v8" />
        <path class="traco t4" d="M22.5 14.5v3" />
      </g>
    </svg>
  );
}

export function NomeDoProduto() {
  return (
    <span class="nome-do-produto">
      Voz<span class="nome-destaque">elo</span>
    </span>
  );
}
