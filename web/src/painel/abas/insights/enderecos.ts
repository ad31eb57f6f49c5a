// The product's addresses the Insights tab prints and opens. Both must stay on the program's allow-list of
// `abrir_url`, which holds the site under its two host names and the social profile.
export const SITE_DO_PRODUTO = "vozelo.app";
export const PERFIL_SOCIAL = "https://www.instagram.com/vozelo.app/";
