// Sample dictionary and packs for the page opened outside the program in a development build (every use
// sits behind import.meta.env.DEV, so a release bundle carries none of it).
import type { Dicionario, PacoteListado } from "../../../comandos.gerado";

export const DICIONARIO_DE_AMOSTRA: Dicionario = {
  termos: ["Vozelo", "Ana Paula", "Acme"],
  correcoes: [{ de: "cloud code", para: "Claude Code" }],
  pacotes: ["tecnologia"],
};

export const PACOTES_DE_AMOSTRA: PacoteListado[] = [
  {
    id: "tecnologia",
    nome: "Tecnologia",
    sobre: "Nomes de ferramentas, linguagens e serviços que aparecem no dia de quem programa.",
    termos: ["GitHub", "TypeScript", "Python", "Docker", "Kubernetes", "React"],
    correcoes: 2,
    ligado: true,
  },
  {
    id: "ingles-do-dia",
    nome: "Inglês do dia a dia",
    sobre: "As palavras em inglês que escapam no meio da conversa de trabalho.",
    termos: ["deadline", "feedback", "call", "meeting"],
    correcoes: 0,
    ligado: false,
  },
];
