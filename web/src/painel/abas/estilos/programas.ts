// The programs and sites behind the keys of the built-in automatic-mode tables, under the names their makers
// give them. Several keys stand for one program (its desktop executable and its site, two executables of
// one product): a mode lists each program once. Keys outside the tables keep the name the program sent.
import type { AppDoModoDaPagina } from "./regras";

const NOMES: Readonly<Record<string, string>> = {
  "cursor.exe": "Cursor",
  "code.exe": "VS Code",
  "code - insiders.exe": "VS Code Insiders",
  "windsurf.exe": "Windsurf",
  "zed.exe": "Zed",
  "devenv.exe": "Visual Studio",
  "idea64.exe": "IntelliJ IDEA",
  "pycharm64.exe": "PyCharm",
  "webstorm64.exe": "WebStorm",
  "rider64.exe": "Rider",
  "sublime_text.exe": "Sublime Text",
  "windowsterminal.exe": "Windows Terminal",
  "wezterm-gui.exe": "WezTerm",
  "alacritty.exe": "Alacritty",
  "powershell.exe": "PowerShell",
  "pwsh.exe": "PowerShell",
  "cmd.exe": "Prompt de Comando",
  "claude.exe": "Claude",
  "chatgpt.exe": "ChatGPT",
  "whatsapp.exe": "WhatsApp",
  "telegram.exe": "Telegram",
  "discord.exe": "Discord",
  "slack.exe": "Slack",
  "olk.exe": "Outlook",
  "outlook.exe": "Outlook",
  "hxoutlook.exe": "Outlook",
  "thunderbird.exe": "Thunderbird",
  "youtube studio": "YouTube Studio",
  instagram: "Instagram",
  tiktok: "TikTok",
  buffer: "Buffer",
  metricool: "Metricool",
  "creator studio": "Creator Studio",
  chatgpt: "ChatGPT",
  claude: "Claude",
  gemini: "Gemini",
  perplexity: "Perplexity",
  copilot: "Copilot",
  github: "GitHub",
  "stack overflow": "Stack Overflow",
  localhost: "localhost",
  whatsapp: "WhatsApp",
  "web.telegram": "Telegram",
  discord: "Discord",
  slack: "Slack",
  messenger: "Messenger",
  gmail: "Gmail",
  outlook: "Outlook",
  superhuman: "Superhuman",
  "proton mail": "Proton Mail",
  "zoho mail": "Zoho Mail",
};

// One program of a mode: every key that stands for it, in the list's order.
export type ProgramaDoModo = { chaves: string[]; nome: string; embutido: boolean };

export const nomeDoPrograma = (app: AppDoModoDaPagina) =>
  Object.prototype.hasOwnProperty.call(NOMES, app.chave) ? NOMES[app.chave]! : app.nome;

// The mode's list with each program once, where its first key stood; it counts as the user's own when any
// of its keys is.
export function programasDoModo(apps: readonly AppDoModoDaPagina[]): ProgramaDoModo[] {
  const programas: ProgramaDoModo[] = [];
  for (const app of apps) {
    const nome = nomeDoPrograma(app);
    const visto = programas.find((p) => p.nome.toLocaleLowerCase("pt-BR") === nome.toLocaleLowerCase("pt-BR"));
    if (visto) {
      if (!visto.chaves.includes(app.chave)) visto.chaves.push(app.chave);
      visto.embutido &&= app.embutido;
    } else programas.push({ chaves: [app.chave], nome, embutido: app.embutido });
  }
  return programas;
}
