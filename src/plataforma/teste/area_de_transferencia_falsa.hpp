// Double of the clipboard: one text (or none, as when it holds an image), every write recorded in order with
// the caller's side, the images written, scripted failures of the next writes, and whether the latest text
// has been asked for (yes, unless the test holds it back). Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/area_de_transferencia.hpp"

namespace vozelo::plataforma::teste {

class AreaDeTransferenciaFalsa final : public AreaDeTransferencia {
 public:
  std::expected<std::string, std::string> ler_texto(Chamador c) override {
    std::lock_guard t(m_);
    chamadores_.push_back(c);
    if (!texto_) return std::unexpected("a área de transferência não tem texto");
    return *texto_;
  }
  std::expected<void, std::string> escrever_texto(std::string_view texto, Chamador c) override {
    std::lock_guard t(m_);
    chamadores_.push_back(c);
    if (falhas_de_escrita_ > 0) {
      --falhas_de_escrita_;
      return std::unexpected("recusada");
    }
    texto_ = std::string(texto);
    escritas_.emplace_back(texto);
    servido_ = !segurar_servico_;
    return {};
  }
  bool texto_ja_servido() const override {
    std::lock_guard t(m_);
    return servido_;
  }
  // From now on a written text counts as not yet asked for by another program, until `servir`.
  void segurar_servico() {
    std::lock_guard t(m_);
    segurar_servico_ = true;
    servido_ = false;
  }
  void servir() {
    std::lock_guard t(m_);
    servido_ = true;
  }

  std::expected<void, std::string> escrever_imagem(const ImagemRgba& imagem, Chamador c) override {
    std::lock_guard t(m_);
    chamadores_.push_back(c);
    if (falhas_de_escrita_ > 0) {
      --falhas_de_escrita_;
      return std::unexpected("recusada");
    }
    texto_.reset();
    imagens_.push_back(imagem);
    return {};
  }
  std::vector<ImagemRgba> imagens() const {
    std::lock_guard t(m_);
    return imagens_;
  }

  void por(std::optional<std::string> texto) {
    std::lock_guard t(m_);
    texto_ = std::move(texto);
  }
  std::optional<std::string> texto() const {
    std::lock_guard t(m_);
    return texto_;
  }
  void falhar_escritas(int quantas) {
    std::lock_guard t(m_);
    falhas_de_escrita_ = quantas;
  }
  std::vector<std::string> escritas() const {
    std::lock_guard t(m_);
    return escritas_;
  }
  std::vector<Chamador> chamadores() const {
    std::lock_guard t(m_);
    return chamadores_;
  }

  // The selected text (PRIMARY): its own text and writes; asked for at once.
  std::expected<std::string, std::string> ler_primaria(Chamador) override {
    std::lock_guard t(m_);
    if (!primaria_) return std::unexpected("a seleção primária não tem texto");
    return *primaria_;
  }
  std::expected<void, std::string> escrever_primaria(std::string_view texto, Chamador) override {
    std::lock_guard t(m_);
    primaria_ = std::string(texto);
    escritas_da_primaria_.emplace_back(texto);
    return {};
  }
  void por_primaria(std::optional<std::string> texto) {
    std::lock_guard t(m_);
    primaria_ = std::move(texto);
  }
  std::optional<std::string> primaria() const {
    std::lock_guard t(m_);
    return primaria_;
  }
  std::vector<std::string> escritas_da_primaria() const {
    std::lock_guard t(m_);
    return escritas_da_primaria_;
  }

 private:
  std::optional<std::string> primaria_;
  std::vector<std::string> escritas_da_primaria_;
  mutable std::mutex m_;
  std::optional<std::string> texto_;
  int falhas_de_escrita_ = 0;
  bool servido_ = true;
  bool segurar_servico_ = false;
  std::vector<std::string> escritas_;
  std::vector<ImagemRgba> imagens_;
  std::vector<Chamador> chamadores_;
};

}  // namespace vozelo::plataforma::teste
