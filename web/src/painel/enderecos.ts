// The web addresses the panel opens (always through `abrir_url`, whose allow-list must hold their prefixes).
export const PERFIL_SOCIAL = "https://www.instagram.com/vozelo.app/";
