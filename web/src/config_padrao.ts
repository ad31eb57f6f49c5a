// The settings record as the program starts it when "config.json" is missing: what a page shows before the
// real settings arrive, and the sample a page answers with outside the program in a development build.
import type { Config } from "./comandos.gerado";

export const CONFIG_PADRAO: Readonly<Config> = Object.freeze({
  modelo_stt: "whisper-large-v3-turbo",
  modelo_limpeza: "openai/gpt-oss-20b",
  atalho: "Win+Alt",
  modo: "prompt",
  modo_automatico: false,
  sugeriu_automatico: false,
  abas_vistas: [],
  convite_feedback_visto: false,
  convite_instagram_visto: false,
  atalho_modo: "",
  tema: "escuro",
  vocabulario: "WhatsApp, Instagram, YouTube, TikTok, LinkedIn, Gmail, Excel, PDF",
  limpeza_ligada: true,
  som_ligado: true,
  pausar_musica: true,
  microfone: "",
  onboarding_visto: false,
  nota_vista: "",
  instalacao: "",
  barra_ligada: true,
  barra_sempre: true,
  barra_ancora: "rodape",
  barra_x: 0,
  barra_y: 0,
});
