// Double of the window system: windows live in memory and record every request made to them, in order
// ("mostrar", "focar", "script:location.reload()", ...); a test can make requests fail, raise window events
// through the installed handler, and read the events delivered to the pages. Thread-safe.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "plataforma/janelas.hpp"

namespace vozelo::plataforma::teste {

class JanelaFalsa final : public Janela {
 public:
  explicit JanelaFalsa(AtributosDeJanela a) : atributos_(std::move(a)), visivel_(atributos_.visivel) {}

  const std::string& rotulo() const override { return atributos_.rotulo; }
  std::expected<void, std::string> mostrar() override { return pedir("mostrar", [&] { visivel_ = true; }); }
  std::expected<void, std::string> esconder() override { return pedir("esconder", [&] { visivel_ = false; }); }
  std::expected<void, std::string> desminimizar() override {
    return pedir("desminimizar", [&] { minimizada_ = false; });
  }
  std::expected<void, std::string> focar() override { return pedir("focar", [] {}); }
  // The window leaves its set, as a real one does; the object stays valid for the test.
  std::expected<void, std::string> destruir() override {
    auto r = pedir("destruir", [&] { visivel_ = false; });
    if (r && ao_destruir_) ao_destruir_(*this);
    return r;
  }
  std::expected<bool, std::string> visivel() override {
    std::lock_guard t(trava_);
    if (falhar_) return std::unexpected("janela indisponível");
    return visivel_;
  }
  std::expected<bool, std::string> minimizada() override {
    std::lock_guard t(trava_);
    if (falhar_) return std::unexpected("janela indisponível");
    return minimizada_;
  }
  std::expected<void, std::string> rodar_script(std::string_view script) override {
    return pedir(fmt::format("script:{}", script), [] {});
  }
  std::expected<void, std::string> mover(Posicao p) override {
    return pedir(fmt::format("mover:{},{}", p.x, p.y), [&] { posicao_ = p; });
  }
  std::expected<Posicao, std::string> posicao_externa() override {
    std::lock_guard t(trava_);
    if (falhar_) return std::unexpected("janela indisponível");
    return posicao_;
  }
  std::expected<Tamanho, std::string> tamanho_externo() override {
    std::lock_guard t(trava_);
    if (falhar_) return std::unexpected("janela indisponível");
    return Tamanho{atributos_.largura, atributos_.altura};
  }
  std::expected<void, std::string> ignorar_mouse(bool ignorar) override {
    return pedir(fmt::format("ignorar_mouse:{}", ignorar), [] {});
  }
  std::expected<void, std::string> manter_no_topo(bool no_topo) override {
    return pedir(fmt::format("manter_no_topo:{}", no_topo), [] {});
  }
  std::expected<void, std::string> elevar() override { return pedir("elevar", [] {}); }
  std::expected<void, std::string> recortar(const FormaPintada& f) override {
    const Retangulo& r = f.retangulo;
    return pedir(fmt::format("recortar:{},{},{},{},{}", r.x, r.y, r.largura, r.altura, f.raio), [] {});
  }
  std::uintptr_t identificador_nativo() override { return reinterpret_cast<std::uintptr_t>(this); }

  // Test controls.
  void falhar(bool f) {
    std::lock_guard t(trava_);
    falhar_ = f;
  }
  void definir_visivel(bool v) {
    std::lock_guard t(trava_);
    visivel_ = v;
  }
  // Both the page's request and the test's control (as the user minimising it); not recorded.
  std::expected<void, std::string> minimizar() override {
    std::lock_guard t(trava_);
    if (falhar_) return std::unexpected("janela indisponível");
    minimizada_ = true;
    return {};
  }
  std::expected<void, std::string> alternar_maximizada() override {
    return pedir("alternar_maximizada", [&] { maximizada_ = !maximizada_; });
  }
  std::expected<void, std::string> arrastar() override { return pedir("arrastar", [] {}); }
  std::expected<EstadoDoPonteiro, std::string> ponteiro() override {
    std::lock_guard t(trava_);
    if (falhar_) return std::unexpected("janela indisponível");
    return ponteiro_;
  }
  // Test control: where the pointer is.
  void por_ponteiro(EstadoDoPonteiro p) {
    std::lock_guard t(trava_);
    ponteiro_ = p;
  }
  bool esta_maximizada() const {
    std::lock_guard t(trava_);
    return maximizada_;
  }
  bool esta_visivel() const {
    std::lock_guard t(trava_);
    return visivel_;
  }
  bool esta_minimizada() const {
    std::lock_guard t(trava_);
    return minimizada_;
  }
  std::vector<std::string> pedidos() const {
    std::lock_guard t(trava_);
    return pedidos_;
  }
  const AtributosDeJanela& atributos() const { return atributos_; }
  void ao_destruir(std::function<void(JanelaFalsa&)> f) { ao_destruir_ = std::move(f); }

 private:
  template <class F>
  std::expected<void, std::string> pedir(std::string nome, F efeito) {
    std::lock_guard t(trava_);
    pedidos_.push_back(std::move(nome));
    if (falhar_) return std::unexpected("janela indisponível");
    efeito();
    return {};
  }

  mutable std::mutex trava_;
  AtributosDeJanela atributos_;
  bool visivel_;
  bool minimizada_ = false;
  bool maximizada_ = false;
  bool falhar_ = false;
  Posicao posicao_;
  EstadoDoPonteiro ponteiro_;
  std::vector<std::string> pedidos_;
  std::function<void(JanelaFalsa&)> ao_destruir_;
};

class JanelasFalsas final : public Janelas {
 public:
  struct Entregue {
    std::string evento;
    std::string dados;
  };

  void ao_evento(Tratador tratador) override {
    std::lock_guard t(trava_);
    tratador_ = std::move(tratador);
  }
  void ao_comando(AoComando tratador) override {
    std::lock_guard t(trava_);
    ao_comando_ = std::move(tratador);
  }
  std::expected<Janela*, std::string> criar(const AtributosDeJanela& a) override {
    std::lock_guard t(trava_);
    if (!criacao_.empty()) return std::unexpected(criacao_);
    if (janelas_.contains(a.rotulo)) return std::unexpected(fmt::format("já existe a janela {}", a.rotulo));
    auto& j = janelas_[a.rotulo];
    j = std::make_unique<JanelaFalsa>(a);
    j->ao_destruir([this](JanelaFalsa& f) { sumir(f.rotulo()); });
    return j.get();
  }
  Janela* achar(std::string_view rotulo) override { return falsa(rotulo); }
  std::optional<Monitor> monitor_principal() override {
    std::lock_guard t(trava_);
    return monitor_;
  }
  std::vector<Retangulo> monitores() override {
    std::lock_guard t(trava_);
    return monitores_;
  }
  void entregar(std::string_view evento, std::string_view dados) override {
    std::lock_guard t(trava_);
    entregues_.push_back({std::string(evento), std::string(dados)});
  }
  void ao_mudar_monitores(std::function<void()> aviso) override {
    std::lock_guard t(trava_);
    ao_mudar_monitores_ = std::move(aviso);
  }

  // Test controls.
  JanelaFalsa* falsa(std::string_view rotulo) {
    std::lock_guard t(trava_);
    auto it = janelas_.find(std::string(rotulo));
    return it == janelas_.end() ? nullptr : it->second.get();
  }
  // Raises an event of a window through the handler, as the window system would; the event as it ends.
  EventoDeJanela disparar(std::string_view rotulo, EventoDeJanela evento) {
    Tratador tratador;
    {
      std::lock_guard t(trava_);
      tratador = tratador_;
    }
    if (JanelaFalsa* j = falsa(rotulo); j && tratador) tratador(*j, evento);
    return evento;
  }
  // A page call, as the bridge would make it: `args` is the JSON text the page put in its message (text that
  // does not read arrives as a null value).
  void chamar(std::string nome, std::string_view args, std::string rotulo, Responder responder) {
    AoComando f;
    {
      std::lock_guard t(trava_);
      f = ao_comando_;
    }
    auto lidos = base::json::ler(args);
    if (f) f(std::move(nome), lidos ? std::move(*lidos) : base::json::Valor(), std::move(rotulo), std::move(responder));
  }
  void definir_monitor(std::optional<Monitor> m) {
    std::lock_guard t(trava_);
    monitor_ = m;
  }
  void definir_monitores(std::vector<Retangulo> m) {
    std::lock_guard t(trava_);
    monitores_ = std::move(m);
  }
  // The monitors as they are now, told as the window system tells a change.
  void mudar_monitores(std::optional<Monitor> principal, std::vector<Retangulo> todos) {
    std::function<void()> aviso;
    {
      std::lock_guard t(trava_);
      monitor_ = principal;
      monitores_ = std::move(todos);
      aviso = ao_mudar_monitores_;
    }
    if (aviso) aviso();
  }
  // Closes a window as the window system would on its own (the handle is gone).
  void sumir(std::string_view rotulo) {
    std::lock_guard t(trava_);
    auto it = janelas_.find(rotulo);
    if (it == janelas_.end()) return;
    fechadas_.push_back(std::move(it->second));
    janelas_.erase(it);
  }
  std::vector<Entregue> entregues() const {
    std::lock_guard t(trava_);
    return entregues_;
  }
  // Every creation from now on fails with this text (empty: they work again).
  void recusar_criacoes(std::string motivo) {
    std::lock_guard t(trava_);
    criacao_ = std::move(motivo);
  }

 private:
  mutable std::mutex trava_;
  std::map<std::string, std::unique_ptr<JanelaFalsa>, std::less<>> janelas_;
  Tratador tratador_;
  AoComando ao_comando_;
  std::function<void()> ao_mudar_monitores_;
  std::optional<Monitor> monitor_ = Monitor{{0, 0, 1280, 770}, 1.0};
  std::vector<Retangulo> monitores_{{0, 0, 1280, 800}};
  std::vector<std::unique_ptr<JanelaFalsa>> fechadas_;  // kept so that stale pointers in a test stay valid
  std::vector<Entregue> entregues_;
  std::string criacao_;  // the failure of every creation; empty: none
};

}  // namespace vozelo::plataforma::teste
