// The Insights tab of the panel; its content comes with the area that owns it.
export function Insights() {
  return (
    <section class="aba" data-aba="insights">
      <h1>Insights</h1>
    </section>
  );
}
