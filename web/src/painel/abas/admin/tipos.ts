// The dashboard reply of `admin_painel` as the tab reads it: the records exactly as the program writes them
// (keys in the native records' order). An optional value arrives as null, never absent; a float the program
// could not write as a finite number arrives as null too, which is why the costs may be null.
export interface Resumo {
  contas: number;
  contas_7d: number;
  contas_30d: number;
  ativos_7d: number;
  ativos_30d: number;
  admins: number;
  ditados_7d: number;
  palavras_7d: number;
  segundos_7d: number;
  custo_7d_centavos: number | null;
  custo_30d_centavos: number | null;
  limpezas_hoje: number;
  teto_limpezas: number;
}

export interface Etapa {
  etapa: string;
  n: number;
  ordem: number;
  lado: string | null;
  primeiro_em: string | null;
}

export interface DiaFunil {
  dia: string;
  visitantes: number;
  engajaram: number;
  baixaram: number;
  no_computador: number;
  contas: number;
  ditaram: number;
}

export interface Conteudo {
  canal: string;
  conteudo: string;
  campanha: string;
  visitantes: number;
  engajaram: number;
  baixaram: number;
  no_computador: number;
}

export interface DiaUso {
  dia: string;
  ditados: number;
  palavras: number;
  segundos: number;
  usuarios: number;
  custo_centavos: number | null;
}

export interface Canal {
  canal: string;
  visitantes: number;
  engajaram: number;
  baixaram: number;
  no_computador: number;
  contas: number;
  ativaram: number;
}

export interface Dispositivo {
  dispositivo: string;
  visitas: number;
  downloads: number;
  sessoes: number;
}

export interface UsuarioAdmin {
  user_id: string;
  email: string;
  criado_em: string;
  palavras_semana: number;
  palavras_total: number;
  ditados_total: number;
  ultimo_uso: string | null;
  canal: string | null;
}

export interface Motor {
  tipo: string;
  modelo: string;
  ditados: number;
}

export interface Degrau {
  tipo: string;
  ordem: number;
  modelo: string;
  rotulo: string;
  teto_dia: number | null;
  custa: boolean;
  preco_hora_usd: number | null;
  nota: string | null;
  usados_hoje: number;
}

export interface Feedback {
  criado_em: string;
  email: string | null;
  nota: number | null;
  texto: string | null;
  de_onde: string;
  versao: string | null;
}

export interface FeedbackResumo {
  total: number;
  media: number | null;
  ultimos_7: number;
  com_texto: number;
}

export interface PainelAdmin {
  resumo: Resumo;
  funil: Etapa[];
  dias: DiaFunil[];
  conteudos: Conteudo[];
  uso: DiaUso[];
  canais: Canal[];
  dispositivos: Dispositivo[];
  usuarios: UsuarioAdmin[];
  motores: Motor[];
  escada: Degrau[];
  feedbacks: Feedback[];
  feedback_resumo: FeedbackResumo;
}
