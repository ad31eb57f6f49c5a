// The requests the notepad makes of its own frameless window. The window layer offers no page interface for
// them yet; until it does these do nothing, and the page stays usable.
export interface JanelaDoNotepad {
  minimizar(): void;
  alternarMaximizado(): void;
  esconder(): void;
  arrastar(): void;
}

export const janelaSemInterface: JanelaDoNotepad = {
  minimizar() {},
  alternarMaximizado() {},
  esconder() {},
  arrastar() {},
};
