// The line a tab shows about its last save: on its way, kept, or refused with the program's own text.
import type { EstadoDoSalvamento } from "./salvamento";

export function AvisoDoSalvamento({ estado }: { estado: EstadoDoSalvamento }) {
  if (estado.fase === "parado") return null;
  if (estado.fase === "salvando")
    return (
      <p class="aviso-salvamento" role="status">
        Salvando…
      </p>
    );
  if (estado.fase === "salvo")
    return (
      <p class="aviso-salvamento salvo" role="status">
        Salvo.
      </p>
    );
  return (
    <p class="aviso-salvamento recusado" role="alert">
      Não deu pra salvar: <span class="texto-da-recusa">{estado.texto}</span>
      <span class="depois-da-recusa">Voltei pro que está guardado.</span>
    </p>
  );
}
