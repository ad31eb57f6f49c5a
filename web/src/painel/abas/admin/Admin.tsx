// The administrator's tab of the panel; its content comes with the area that owns it.
export function Admin() {
  return (
    <section class="aba" data-aba="admin">
      <h1>Painel</h1>
    </section>
  );
}
