// The sign-in screen's rules: the modes, when the main button is enabled, its label, the code field's
// filter and the password hint. Pure functions.
export type ModoDeEntrada = "entrar" | "criar" | "recuperar" | "codigo" | "confirmar";

export const MINIMO_DA_SENHA = 8;
export const ESPERA_DO_REENVIO_S = 60;

export interface Formulario {
  email: string;
  senha: string;
  codigo: string;
  ocupado: boolean;
}

export const emailValido = (email: string) => email.trim().length >= 5 && email.includes("@");
export const codigoCompleto = (codigo: string) => /^\d{6}$/.test(codigo);

export function podeEnviar(modo: ModoDeEntrada, f: Formulario): boolean {
  if (f.ocupado) return false;
  switch (modo) {
    case "entrar":
      return emailValido(f.email) && f.senha.length > 0;
    case "criar":
      return emailValido(f.email) && f.senha.length >= MINIMO_DA_SENHA;
    case "recuperar":
      return emailValido(f.email);
    case "confirmar":
      return codigoCompleto(f.codigo);
    case "codigo":
      return codigoCompleto(f.codigo) && f.senha.length >= MINIMO_DA_SENHA;
  }
}

const ROTULOS: Record<ModoDeEntrada, string> = {
  entrar: "Entrar",
  criar: "Criar conta",
  recuperar: "Enviar código",
  confirmar: "Confirmar e entrar",
  codigo: "Trocar senha e entrar",
};
export const rotuloDoBotao = (modo: ModoDeEntrada, ocupado: boolean) => (ocupado ? "Um instante..." : ROTULOS[modo]);

// Only digits, at most six: a pasted "123-456 " becomes "123456".
export const soDigitos = (texto: string) => texto.replace(/\D/g, "").slice(0, 6);

// Beside the new password's label: how many characters are missing, or "8 ou mais".
export const dicaDaSenha = (senha: string) =>
  senha.length > 0 && senha.length < MINIMO_DA_SENHA ? `faltam ${MINIMO_DA_SENHA - senha.length}` : `${MINIMO_DA_SENHA} ou mais`;

export const TITULOS: Record<ModoDeEntrada, string> = {
  entrar: "Você fala. O texto aparece.",
  criar: "Cria sua conta.",
  recuperar: "Esqueceu a senha?",
  codigo: "Código e senha nova.",
  confirmar: "Confirma seu e-mail.",
};

export const mostraEmail = (m: ModoDeEntrada) => m !== "codigo" && m !== "confirmar";
export const mostraCodigo = (m: ModoDeEntrada) => m === "codigo" || m === "confirmar";
export const mostraSenha = (m: ModoDeEntrada) => m !== "recuperar" && m !== "confirmar";
