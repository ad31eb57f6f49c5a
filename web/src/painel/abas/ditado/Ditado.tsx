// The Ditado tab of the panel; its content comes with the area that owns it.
export function Ditado() {
  return (
    <section class="aba" data-aba="ditado">
      <h1>Ditado</h1>
    </section>
  );
}
