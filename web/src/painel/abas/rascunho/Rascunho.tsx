// The Rascunho tab of the panel; its content comes with the area that owns it.
export function Rascunho() {
  return (
    <section class="aba" data-aba="rascunho">
      <h1>Rascunho</h1>
    </section>
  );
}
