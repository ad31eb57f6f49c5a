// The Dicionário tab of the panel; its content comes with the area that owns it.
export function Dicionario() {
  return (
    <section class="aba" data-aba="dicionario">
      <h1>Dicionário</h1>
    </section>
  );
}
