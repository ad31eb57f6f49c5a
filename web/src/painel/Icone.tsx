// The panel's icons, inline line drawings (nothing loads from outside).
const CAMINHOS: Record<string, string> = {
  ditado: "M8 2.5a2.5 2.5 0 0 1 2.5 2.5v3a2.5 2.5 0 0 1-5 0V5A2.5 2.5 0 0 1 8 2.5zM3.5 7.5a4.5 4.5 0 0 0 9 0M8 12v2",
  rascunho: "M3 2.5h7l3 3v8H3zM10 2.5v3h3M5.5 8.5h5M5.5 11h3.5",
  dicionario: "M3 3h4.5a1.5 1.5 0 0 1 1.5 1.5V14a1.5 1.5 0 0 0-1.5-1.5H3zM13 3H10.5A1.5 1.5 0 0 0 9 4.5",
  estilos: "M8 2.5l1.6 3.4 3.6.5-2.6 2.5.6 3.6L8 10.8l-3.2 1.7.6-3.6-2.6-2.5 3.6-.5z",
  atalhos: "M9 2L4 9h4l-1 5 5-7H8z",
  insights: "M2.5 13.5h11M4.5 11V8M8 11V4.5M11.5 11V6.5",
  perfil: "M8 8a2.5 2.5 0 1 0 0-5 2.5 2.5 0 0 0 0 5zM3 14c.6-2.6 2.6-4 5-4s4.4 1.4 5 4",
  admin: "M8 1.5l5 2v4c0 3.2-2.1 5.6-5 7-2.9-1.4-5-3.8-5-7v-4zM5.5 8l1.8 1.8 3.2-3.3",
  ajustes: "M8 10a2 2 0 1 0 0-4 2 2 0 0 0 0 4zM8 1.5v2M8 12.5v2M1.5 8h2M12.5 8h2M3.4 3.4l1.4 1.4M11.2 11.2l1.4 1.4M3.4 12.6l1.4-1.4M11.2 4.8l1.4-1.4",
  sol: "M8 10.5a2.5 2.5 0 1 0 0-5 2.5 2.5 0 0 0 0 5zM8 1.5v1.5M8 13v1.5M1.5 8H3M13 8h1.5M3.4 3.4l1 1M11.6 11.6l1 1M3.4 12.6l1-1M11.6 4.4l1-1",
  lua: "M13 9.5A5.5 5.5 0 0 1 6.5 3a5.5 5.5 0 1 0 6.5 6.5z",
  copiar: "M5.5 5.5h7v8h-7zM3.5 10.5v-8h7",
  seta: "M4 6l4 4 4-4",
  certo: "M3 8.5l3 3 7-7",
  post: "M3 3h10v7l-3 3H3zM10 13v-3h3",
};

export function Icone({ nome, tamanho = 16 }: { nome: string; tamanho?: number }) {
  const d = CAMINHOS[nome];
  if (!d) return null;
  return (
    <svg class="icone" width={tamanho} height={tamanho} viewBox="0 0 16 16" fill="none" stroke="currentColor"
      stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">
      <path d={d} />
    </svg>
  );
}
