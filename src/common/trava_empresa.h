#pragma once
// Work that only one session at a time may do for a company (a generation of its remittance,
// a return import, an initial load): a PostgreSQL advisory lock per kind of work and company.
// A second session waits a little for it, then is refused with a message naming what is
// running; a session that dies releases its locks with it.
//
//   TravaEmpresa trava(conn, OperacaoExclusiva::GeracaoRemessa, empresa, ui);  // may throw
//   ... the work ...
//   // released when `trava` goes out of scope
#include "common/db/connection.h"
#include "common/interaction.h"

#include <QString>

#include <chrono>
#include <stdexcept>

namespace zepra {

/// Kinds of exclusive work; each has its own lock per company. Add new kinds at the end.
enum class OperacaoExclusiva : int {
    GeracaoRemessa = 1,     ///< "&Gerar": remittance files and the orders' sent status
    ImportacaoRetorno = 2,  ///< import of a routing system's return
    CargaInicial = 3,       ///< initial loads of master data
};

/// "geração da remessa", "importação do retorno", "carga inicial" (all feminine: the messages
/// say "A …" and "da …").
QString DescricaoOperacao(OperacaoExclusiva operacao);

/// The lock is held by another session and did not come free in time. what() is the user's
/// message (UTF-8): "OPERAÇÃO NÃO PERMITIDA! <A operação> da empresa N já está em andamento
/// em outra sessão (usuário …, processo …). Aguarde o término e tente novamente. Por favor
/// verifique."
class TravaOcupada : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TravaEmpresa {
public:
    /// How long a second session waits for the lock by default.
    static inline std::chrono::milliseconds EsperaPadrao{10000};

    /// Takes the lock of `operacao` for `empresa` on the connection's session, waiting up to
    /// `espera` (0: one try) while telling the user through `ui` (may be null) what it waits
    /// for. Throws TravaOcupada when another session keeps it; database errors propagate.
    TravaEmpresa(const db::Connection& conn, OperacaoExclusiva operacao, int empresa,
                 UserInteraction* ui = nullptr, std::chrono::milliseconds espera = EsperaPadrao);
    /// Releases the lock (a lost connection has released it already).
    ~TravaEmpresa();
    TravaEmpresa(const TravaEmpresa&) = delete;
    TravaEmpresa& operator=(const TravaEmpresa&) = delete;

    /// Releases the lock now; errors propagate (the destructor then does nothing).
    void libera();

    /// Whether some session (this one included) holds the lock of `operacao` for `empresa`.
    static bool Ocupada(const db::Connection& conn, OperacaoExclusiva operacao, int empresa);
    /// Who holds it, as the refusal names them ("usuário joao, aplicação x, processo 42"),
    /// empty when nobody does.
    static QString Detentor(const db::Connection& conn, OperacaoExclusiva operacao, int empresa);

private:
    const db::Connection& conn_;
    int chave_;
    int empresa_;
    bool tomada_ = false;
};

} // namespace zepra
