// Double of the clipboard: a content of forms (a text, or none, as when it holds an image; or forms the test
// puts), every text write recorded in order with the caller's side and whether it was a dictated text (the
// managers' mark), the images written, scripted failures of the next writes, and who has asked for the
// latest dictated text (the target, unless the test holds it back; `servir` with a window: only that
// window's program; `tomar` as another program taking the clipboard), and PRIMARY's text apart. Thread-safe.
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
    if (auto texto = conteudo_ ? conteudo_->texto() : std::nullopt) return *texto;
    return std::unexpected("a área de transferência não tem texto");
  }
  std::expected<ConteudoDaArea, std::string> ler_conteudo(Chamador c) override {
    std::lock_guard t(m_);
    chamadores_.push_back(c);
    if (!conteudo_) return std::unexpected(std::string(kAreaVazia));
    return *conteudo_;
  }
  std::expected<void, std::string> escrever_texto(std::string_view texto, Chamador c) override {
    return escrever(conteudo_de_texto(texto), c, false);
  }
  std::expected<void, std::string> escrever_ditado(std::string_view texto, Chamador c) override {
    return escrever(conteudo_de_texto(texto), c, true);
  }
  std::expected<void, std::string> escrever_conteudo(const ConteudoDaArea& conteudo, Chamador c) override {
    return escrever(conteudo, c, false);
  }
  EntregaDoDitado entrega_do_ditado(IdDeJanela alvo) const override {
    std::lock_guard t(m_);
    if (tomada_) return EntregaDoDitado::substituido;
    if (!servido_) return EntregaDoDitado::esperando;
    return !servido_a_ || *servido_a_ == alvo ? EntregaDoDitado::entregue : EntregaDoDitado::esperando;
  }
  // From now on a written text counts as not yet asked for by another program, until `servir`.
  void segurar_servico() {
    std::lock_guard t(m_);
    segurar_servico_ = true;
    servido_ = false;
  }
  // The latest dictated text handed out: to the paste's target, whichever it is, or to this window's program.
  void servir(std::optional<IdDeJanela> a = std::nullopt) {
    std::lock_guard t(m_);
    servido_ = true;
    servido_a_ = a;
  }
  // Another program takes the clipboard with a text of its own.
  void tomar(std::string texto) {
    std::lock_guard t(m_);
    conteudo_ = conteudo_de_texto(texto);
    tomada_ = true;
  }

  std::expected<void, std::string> escrever_imagem(const ImagemRgba& imagem, Chamador c) override {
    std::lock_guard t(m_);
    chamadores_.push_back(c);
    if (falhas_de_escrita_ > 0) {
      --falhas_de_escrita_;
      return std::unexpected("recusada");
    }
    conteudo_ = ConteudoDaArea{{FormaDoConteudo{"image/png", "image/png", "png"}}};
    imagens_.push_back(imagem);
    return {};
  }
  std::vector<ImagemRgba> imagens() const {
    std::lock_guard t(m_);
    return imagens_;
  }

  void por(std::optional<std::string> texto) {
    std::lock_guard t(m_);
    if (texto)
      conteudo_ = conteudo_de_texto(*texto);
    else
      conteudo_.reset();
  }
  void por_conteudo(ConteudoDaArea conteudo) {
    std::lock_guard t(m_);
    conteudo_ = std::move(conteudo);
  }
  std::optional<std::string> texto() const {
    std::lock_guard t(m_);
    return conteudo_ ? conteudo_->texto() : std::nullopt;
  }
  std::optional<ConteudoDaArea> conteudo() const {
    std::lock_guard t(m_);
    return conteudo_;
  }
  void falhar_escritas(int quantas) {
    std::lock_guard t(m_);
    falhas_de_escrita_ = quantas;
  }
  // The text of every write that had one, in order.
  std::vector<std::string> escritas() const {
    std::lock_guard t(m_);
    return escritas_;
  }
  // Whether each write was a dictated text offered with the managers' mark, in the order of `escritas`.
  std::vector<bool> marcadas() const {
    std::lock_guard t(m_);
    return marcadas_;
  }
  std::vector<Chamador> chamadores() const {
    std::lock_guard t(m_);
    return chamadores_;
  }

  // The selected text (PRIMARY): its own text and writes (each one's mark, as for the clipboard); the
  // dictated text asked for at once, until another program takes the selection (`tomar_primaria`).
  std::expected<std::string, std::string> ler_primaria(Chamador) override {
    std::lock_guard t(m_);
    if (!primaria_) return std::unexpected("a seleção primária não tem texto");
    return *primaria_;
  }
  std::expected<void, std::string> escrever_primaria(std::string_view texto, Chamador) override {
    return escrever_na_primaria(texto, false);
  }
  std::expected<void, std::string> escrever_ditado_na_primaria(std::string_view texto, Chamador) override {
    return escrever_na_primaria(texto, true);
  }
  EntregaDoDitado entrega_do_ditado_na_primaria(IdDeJanela) const override {
    std::lock_guard t(m_);
    return primaria_tomada_ ? EntregaDoDitado::substituido : EntregaDoDitado::entregue;
  }
  void tomar_primaria(std::string texto) {
    std::lock_guard t(m_);
    primaria_ = std::move(texto);
    primaria_tomada_ = true;
  }
  std::vector<bool> marcadas_da_primaria() const {
    std::lock_guard t(m_);
    return marcadas_da_primaria_;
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
  std::expected<void, std::string> escrever_na_primaria(std::string_view texto, bool ditado) {
    std::lock_guard t(m_);
    primaria_ = std::string(texto);
    escritas_da_primaria_.emplace_back(texto);
    marcadas_da_primaria_.push_back(ditado);
    if (ditado) primaria_tomada_ = false;
    return {};
  }
  std::expected<void, std::string> escrever(const ConteudoDaArea& conteudo, Chamador c, bool ditado) {
    std::lock_guard t(m_);
    chamadores_.push_back(c);
    if (falhas_de_escrita_ > 0) {
      --falhas_de_escrita_;
      return std::unexpected("recusada");
    }
    conteudo_ = conteudo;
    escritas_.push_back(conteudo.texto().value_or(std::string()));
    marcadas_.push_back(ditado);
    if (ditado) {
      servido_ = !segurar_servico_;
      servido_a_.reset();
      tomada_ = false;
    }
    return {};
  }

  mutable std::mutex m_;
  std::optional<ConteudoDaArea> conteudo_;
  std::optional<std::string> primaria_;
  std::vector<std::string> escritas_da_primaria_;
  std::vector<bool> marcadas_da_primaria_;
  bool primaria_tomada_ = false;
  int falhas_de_escrita_ = 0;
  bool servido_ = true;
  std::optional<IdDeJanela> servido_a_;
  bool segurar_servico_ = false;
  bool tomada_ = false;
  std::vector<std::string> escritas_;
  std::vector<bool> marcadas_;
  std::vector<ImagemRgba> imagens_;
  std::vector<Chamador> chamadores_;
};

}  // namespace vozelo::plataforma::teste
