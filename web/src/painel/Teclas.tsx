// A key combination ("Ctrl+Alt") drawn as key caps.
export const partesDoAtalho = (combo: string) =>
  combo
    .split("+")
    .map((p) => p.trim())
    .filter(Boolean);

export function Teclas({ combo }: { combo: string }) {
  return (
    <span class="teclas">
      {partesDoAtalho(combo).map((p, i) => (
        <kbd key={i}>{p}</kbd>
      ))}
    </span>
  );
}
