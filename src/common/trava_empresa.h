#pragma once
// Work that only one session at a time may do on one thing: a company's remittance
// generation, return import or initial load, a monitoring operation on one manifest, the
// sending of one order. A PostgreSQL advisory lock per kind of work and key (the company,
// the manifest, the order); a second session waits a little for it, then is refused with a
// message naming who holds it; a session that dies releases its locks with it.
//
//   TravaEmpresa trava(conn, OperacaoExclusiva::GeracaoRemessa, empresa, ui);   // may throw
//   TravaExclusiva t(conn, OperacaoExclusiva::OperacaoRomaneio, romaneio, ui);  // may throw
//   ... the work ...
//   // released when the lock goes out of scope
//
// The undo of a route return (zepra_ven_pkg_romaneio.desfazer_roteirizados) tries the
// manifests' locks on the server with the same keys (db/schema/70_envios_monitoramento.sql).
#include "common/db/connection.h"
#include "common/interaction.h"

#include <QString>

#include <chrono>
#include <stdexcept>

namespace zepra {

/// Kinds of exclusive work; each has its own lock per key. Add new kinds at the end.
enum class OperacaoExclusiva : int {
    GeracaoRemessa = 1,     ///< "&Gerar": remittance files and the orders' sent status (key: company)
    ImportacaoRetorno = 2,  ///< import of a routing system's return (key: company)
    CargaInicial = 3,       ///< initial loads of master data (key: company)
    OperacaoRomaneio = 4,   ///< Envia, Resolve, Cancela of the monitoring platforms (key: manifest)
    EnvioPedido = 5,        ///< an order sent to Ravex with its items (key: order)
};

/// "geração da remessa", "importação do retorno", "carga inicial", "operação de monitoramento",
/// "envio".
QString DescricaoOperacao(OperacaoExclusiva operacao);

/// The lock is held by another session and did not come free in time. what() is the user's
/// message (UTF-8): "OPERAÇÃO NÃO PERMITIDA! <A operação> da empresa N (do romaneio N, do
/// pedido N) já está em andamento em outra sessão (usuário …, processo …). Aguarde o término e
/// tente novamente. Por favor verifique."
class TravaOcupada : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TravaExclusiva {
public:
    /// How long a second session waits for the lock by default.
    static inline std::chrono::milliseconds EsperaPadrao{10000};

    /// Takes the lock of `operacao` for `chave` on the connection's session, waiting up to
    /// `espera` (0: one try) while telling the user through `ui` (may be null) what it waits
    /// for. Throws TravaOcupada when another session keeps it; database errors propagate.
    /// Keys beyond 31 bits share a lock with the key 2^31 apart (they only wait for each other).
    TravaExclusiva(const db::Connection& conn, OperacaoExclusiva operacao, long long chave,
                   UserInteraction* ui = nullptr, std::chrono::milliseconds espera = EsperaPadrao);
    /// Releases the lock (a lost connection has released it already).
    ~TravaExclusiva();
    TravaExclusiva(const TravaExclusiva&) = delete;
    TravaExclusiva& operator=(const TravaExclusiva&) = delete;

    /// Releases the lock now; errors propagate (the destructor then does nothing).
    void libera();

    /// Whether some session (this one included) holds the lock of `operacao` for `chave`.
    static bool Ocupada(const db::Connection& conn, OperacaoExclusiva operacao, long long chave);
    /// Who holds it, as the refusal names them ("usuário joao, aplicação x, processo 42"),
    /// empty when nobody does.
    static QString Detentor(const db::Connection& conn, OperacaoExclusiva operacao, long long chave);

private:
    const db::Connection& conn_;
    int tipo_;
    int chave_;
    bool tomada_ = false;
};

/// The company locks read as they always did.
using TravaEmpresa = TravaExclusiva;

} // namespace zepra
