// The account's assembly (see app/montagem_da_conta.hpp).
#include "app/montagem_da_conta.hpp"

#include "nucleo/estado.hpp"
#include "conta/cota_atual.hpp"
#include "nuvem/pedido.hpp"

namespace vozelo::app {

using conta::Conta;

std::shared_ptr<Conta> montar_conta(nucleo::Aplicativo& app, const std::filesystem::path& pasta,
                                    std::function<void()> depois_de_entrar) {
  if (!app.plataforma.cliente_http || !app.plataforma.protecao_de_sessao) return nullptr;
  conta::Dependencias d;
  d.backend = nuvem::backend_da_construcao(app.plataforma.cliente_http);
  d.pasta_de_dados = pasta;
  d.protecao = app.plataforma.protecao_de_sessao;
  d.emitir = [&app](lib::Evento evento, const base::json::Valor& carga) { emitir(app, evento, carga); };
  d.agora_ms = [&app] { return app.relogio.unix_ms(); };
  d.endereco_das_novidades = nuvem::endereco_das_novidades_da_construcao();
  d.depois_de_entrar = std::move(depois_de_entrar);
  // A kept session opened late gets what the start gives one: the quota and the synchronisation.
  auto esta = std::make_shared<std::weak_ptr<Conta>>();
  // The callback needs the account that will own it, which is not built yet, so `esta` is a box
  // filled after `make_shared`. The pointer inside is weak: a strong one would make the account
  // keep itself alive. `sincronizar` is copied from `d`, since the parameter was already moved
  // from.
  d.depois_de_reabrir = [&app, esta, sincronizar = d.depois_de_entrar] {
    if (auto c = esta->lock()) iniciar_conta(app, c);
    if (sincronizar) sincronizar();
  };
  auto conta = std::make_shared<Conta>(std::move(d));
  *esta = conta;
  // Comes after `esta` is filled, so a reopening from here on finds its account.
  conta->carregar_do_arquivo();
  return conta;
}

void iniciar_conta(nucleo::Aplicativo& app, const std::shared_ptr<Conta>& conta) {
  // The task holds its own reference, so the account lives until the read ends. A null account
  // starts nothing.
  if (conta) app.tarefas.lancar([conta] { conta::atualizar_cota(*conta); });
}

}  // namespace vozelo::app
