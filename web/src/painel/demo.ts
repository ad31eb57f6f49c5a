// Sample answers for the page opened outside the program in a development build (never in a release build:
// main.tsx only reaches this module behind import.meta.env.DEV, so the packed pages leave it out).
import { CONFIG_PADRAO } from "../config_padrao";
import type { NomeDeComando, ResultadoDe } from "../ponte";

const agora = Math.floor(Date.now() / 1000);
const hoje = Math.floor((Date.now() - 3 * 3_600_000) / 86_400_000);

export const AMOSTRAS: Partial<{ [N in NomeDeComando]: ResultadoDe<N> }> = {
  ler_config: { ...CONFIG_PADRAO, onboarding_visto: true, atalho_modo: "Ctrl+Shift+M" },
  conta_estado: {
    entrou: true,
    email: "ana@exemplo.com.br",
    confirmar: false,
    cota: {
      teto: 2000, usadas: 1240, restantes: 760, reinicia_em: new Date(Date.now() + 2 * 86_400_000).toISOString(), aviso: null,
      motivo: null, proximo_bloqueado: false, sem_limpeza: false, teto_duro: null, admin: false,
    },
  },
  listar_microfones: ["Microfone interno", "Headset USB"],
  listar_ancoras: [
    ["rodape", "Rodapé, no centro"],
    ["topo", "Topo, no centro"],
    ["livre", "Onde eu arrastei"],
  ],
  ler_estilos: [
    { id: "prompt", nome: "Prompt de IA", quando: "Pra conversar com assistentes de IA" },
    { id: "whatsapp", nome: "WhatsApp", quando: "Mensagem curta, do jeito que se fala" },
    { id: "email", nome: "E-mail", quando: "Trabalho, com começo, meio e fim" },
  ] as never,
  ler_historico: [
    { texto: "Oi, tudo bem? Amanhã eu passo aí às dez.", ms: 1400, em: agora - 120 },
    { texto: "", ms: 0, em: agora - 3600, pendente: "a1b2c3", falha: "sem conexão com o servidor" },
    { texto: "Revisar o contrato antes da reunião de sexta.", ms: 1800, em: agora - 90_000 },
  ],
  ler_estatisticas: {
    ditados: 42, palavras: 18_420, segundos_falados: 5400, ms_ciclo: 60_000, dia: hoje, ditados_hoje: 6, palavras_hoje: 1500,
    dias_seguidos: 3, dias: [{ dia: hoje, ditados: 6, palavras: 1500, segundos_falados: 420 }], horas: new Array(24).fill(0),
    segundos_economizados: 22_230, media_ms: 1500, palavras_por_minuto: 204.6, ppm_teclado: 40,
  },
  listar_notas: [
    { id: "n1", titulo: "Ideias do vídeo", corpo: "<p>Abrir com a pergunta do público.</p>", fixada: true, criada_em: new Date().toISOString(), atualizada_em: new Date().toISOString() },
  ],
  perfil_dados: { nome: "Ana Souza", email: "ana@exemplo.com.br", criado_em: "2025-03-05T12:00:00Z" },
  perfil_foto: null,
  corrigir_ditado: true,
  o_que_aprendi: "Escrever 'às dez' com crase.",
  recupera_pendente: "Texto recuperado da gravação.",
  transformar_texto: "Texto revisado.",
};
