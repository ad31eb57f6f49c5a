// The key of each panel tab. It stands alone so the panel's shared state (../estado.ts) can name the current tab
// without importing the tab list, which itself imports that state.
export type ChaveDaAba = "ditado" | "rascunho" | "dicionario" | "estilos" | "atalhos" | "insights" | "perfil" | "admin";
