// The Estilos tab of the panel; its content comes with the area that owns it.
export function Estilos() {
  return (
    <section class="aba" data-aba="estilos">
      <h1>Estilos</h1>
    </section>
  );
}
