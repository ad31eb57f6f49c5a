// The Perfil tab of the panel; its content comes with the area that owns it.
export function Perfil() {
  return (
    <section class="aba" data-aba="perfil">
      <h1>Perfil</h1>
    </section>
  );
}
