// The profile photo as the panel prepares it: the chosen file read as a data address, decoded as an image,
// its centred square drawn into a 256 × 256 canvas and exported as PNG.
export const LADO_DA_FOTO = 256;

export interface Recorte {
  x: number;
  y: number;
  lado: number;
}

// The centred square of side min(width, height).
export function recorteQuadrado(largura: number, altura: number): Recorte {
  const lado = Math.min(largura, altura);
  return { x: Math.floor((largura - lado) / 2), y: Math.floor((altura - lado) / 2), lado };
}

export function iniciais(nome: string, email: string): string {
  const base = nome.trim() || email.trim();
  if (!base) return "?";
  const pedacos = base.split(/[\s@.]+/).filter(Boolean);
  const primeira = (s: string | undefined) => (s ? Array.from(s)[0]!.toUpperCase() : "");
  return primeira(pedacos[0]) + primeira(pedacos[1]) || "?";
}

const lerComoEndereco = (arquivo: Blob) =>
  new Promise<string>((pronto, falhou) => {
    const leitor = new FileReader();
    leitor.onload = () => (typeof leitor.result === "string" ? pronto(leitor.result) : falhou(new Error()));
    leitor.onerror = () => falhou(leitor.error);
    leitor.readAsDataURL(arquivo);
  });

const decodificar = (endereco: string) =>
  new Promise<HTMLImageElement>((pronto, falhou) => {
    const img = new Image();
    img.onload = () => pronto(img);
    img.onerror = () => falhou(new Error());
    img.src = endereco;
  });

// The PNG data address to send, or the Portuguese reason it could not be made.
export async function prepararFoto(arquivo: Blob, documento: Document = document): Promise<string> {
  let endereco: string;
  try {
    endereco = await lerComoEndereco(arquivo);
  } catch {
    throw "não consegui abrir esse arquivo";
  }
  let img: HTMLImageElement;
  try {
    img = await decodificar(endereco);
  } catch {
    throw "esse arquivo não é uma imagem";
  }
  if (!img.naturalWidth || !img.naturalHeight) throw "esse arquivo não é uma imagem";
  const tela = documento.createElement("canvas");
  tela.width = LADO_DA_FOTO;
  tela.height = LADO_DA_FOTO;
  const ctx = tela.getContext("2d");
  if (!ctx) throw "não consegui preparar a imagem";
  const r = recorteQuadrado(img.naturalWidth, img.naturalHeight);
  ctx.imageSmoothingQuality = "high";
  ctx.drawImage(img, r.x, r.y, r.lado, r.lado, 0, 0, LADO_DA_FOTO, LADO_DA_FOTO);
  return tela.toDataURL("image/png");
}
