// The level wave: one thin bar per level trace, `altura` px tall at full level; in its waiting form every
// bar is half as tall and pulses, each 45 ms after the one before.
export function Onda({ niveis, altura, esperando = false }: { niveis: readonly number[]; altura: number; esperando?: boolean }) {
  return (
    <div class={esperando ? "onda esperando" : "onda"} style={{ height: `${altura + 3}px` }} aria-hidden="true">
      {niveis.map((n, i) => (
        <span
          key={i}
          class="traco-da-onda"
          style={
            esperando
              ? { height: `${altura / 2}px`, animationDelay: `${i * 45}ms` }
              : { height: `${altura + 3}px`, transform: `scaleY(${(3 + n * altura) / (3 + altura)})`, opacity: 0.22 + n * 0.78 }
          }
        />
      ))}
    </div>
  );
}
