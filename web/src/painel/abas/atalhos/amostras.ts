// Sample shortcuts for the page opened outside the program in a development build (every use sits behind
// import.meta.env.DEV).
import type { Atalho } from "../../../comandos.gerado";

export const ATALHOS_DE_AMOSTRA: Atalho[] = [
  { gatilho: "manda pro meu pix", texto: "chave-pix@exemplo.com.br", ligado: true },
  { gatilho: "minha assinatura", texto: "Ana Paula\nhttps://exemplo.com.br", ligado: false },
];
