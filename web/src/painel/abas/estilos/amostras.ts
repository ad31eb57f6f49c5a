// Sample styles, settings, apps and places for the page opened outside the program in a development build
// (every use sits behind import.meta.env.DEV).
import type { AppDoModo, Config, Estilo, LugarVisto } from "../../../comandos.gerado";
import { CONFIG_PADRAO } from "../../../config_padrao";

export const ESTILOS_DE_AMOSTRA: Estilo[] = [
  { id: "prompt", nome: "Prompt", instrucao: "Contexto: prompt para IA.", embutido: true, quando: "Pra falar com IA", aprendidos: ["Manter nomes de funções em inglês"] },
  { id: "whatsapp", nome: "WhatsApp", instrucao: "Contexto: mensagem de WhatsApp.", embutido: true, quando: "Conversa rápida", aprendidos: [] },
  { id: "email", nome: "E-mail", instrucao: "Contexto: e-mail de trabalho.", embutido: true, quando: "Trabalho", aprendidos: [] },
  { id: "legenda", nome: "Legenda", instrucao: "Contexto: legenda de post.", embutido: true, quando: "Redes sociais", aprendidos: [] },
  { id: "cru", nome: "Cru", instrucao: "", embutido: true, quando: "Do jeito que saiu", aprendidos: [] },
  { id: "relatorio", nome: "Relatório", instrucao: "Texto formal, frases completas, sem gíria.", embutido: false, quando: "Relatórios", aprendidos: [] },
];

export const CONFIG_DE_AMOSTRA: Config = { ...CONFIG_PADRAO, modo: "prompt", modo_automatico: false };

export const APPS_DE_AMOSTRA: Record<string, AppDoModo[]> = {
  whatsapp: [{ chave: "whatsapp.exe", nome: "WhatsApp", embutido: true }],
  email: [{ chave: "outlook.exe", nome: "Outlook", embutido: false }],
};

export const LUGARES_DE_AMOSTRA: LugarVisto[] = [{ chave: "code.exe", nome: "Code", modo_hoje: "Prompt" }];
