// Keeps the editor's text selection while the link field has the focus, and puts it back to apply the link.
export interface SelecaoGuardada {
  guardar(): void;
  restaurar(): boolean;
}

export function criarSelecaoGuardada(doc: Document = document): SelecaoGuardada {
  let guardada: Range | null = null;
  return {
    guardar() {
      const s = doc.getSelection();
      guardada = s && s.rangeCount > 0 ? s.getRangeAt(0).cloneRange() : null;
    },
    restaurar() {
      if (!guardada) return false;
      const s = doc.getSelection();
      if (!s) return false;
      s.removeAllRanges();
      s.addRange(guardada);
      return true;
    },
  };
}
