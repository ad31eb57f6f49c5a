// The name of the operating system the program runs on, for the texts that name it.
export function nomeDoSistema(agente: string = typeof navigator === "undefined" ? "" : navigator.userAgent): string {
  return /Windows/i.test(agente) ? "Windows" : "Linux";
}
