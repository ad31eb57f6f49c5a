// The floating bar; its content comes with the bar.
export function Barra() {
  return <div class="barra" />;
}
