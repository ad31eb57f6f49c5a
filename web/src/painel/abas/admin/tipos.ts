// The dashboard reply of `admin_painel` as the tab reads it: the records the build writes from the program's
// own (src/painel/registros.hpp) into the generated module, keys in the native records' order. An optional
// value arrives as null, never absent; a cost the program could not write as a finite number arrives as null.
export type {
  Canal,
  Conteudo,
  Degrau,
  DiaFunil,
  DiaUso,
  Dispositivo,
  Etapa,
  Feedback,
  FeedbackResumo,
  Motor,
  PainelAdmin,
  Resumo,
  UsuarioAdmin,
} from "../../../comandos.gerado";
