// The Atalhos tab of the panel; its content comes with the area that owns it.
export function Atalhos() {
  return (
    <section class="aba" data-aba="atalhos">
      <h1>Atalhos</h1>
    </section>
  );
}
