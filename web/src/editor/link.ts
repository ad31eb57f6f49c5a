// What the link field makes of a typed address: a link target, or null when it must be refused. Only the
// schemes a note body may keep (http, https, mailto, tel) come out, so a link the field accepts is never
// dropped later by the sanitiser.
import { enderecoSeguro } from "./sanitizar";

const PERIGOSO = /^(javascript|data|vbscript):/i;
const COM_ESQUEMA = /^([a-z][a-z0-9+.-]*:\/\/|mailto:|tel:)/i;
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const DOMINIO = /^[^\s/]+\.[^\s/]{2}/;
const HOST_E_PORTA = /^[^\s/:]+:\d+$/;

export function normalizarLink(digitado: string): string | null {
  const t = digitado.trim();
  if (!t || PERIGOSO.test(t)) return null;
  if (COM_ESQUEMA.test(t)) return enderecoSeguro(t);
  if (EMAIL.test(t)) return `mailto:${t}`;
  if (DOMINIO.test(t) || HOST_E_PORTA.test(t)) return `https://${t}`;
  return null;
}
