// The notepad; its content comes with the notes.
export function Notepad() {
  return <div class="notepad" />;
}
