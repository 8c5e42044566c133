#pragma once
// The shape every entry of the manifest views shares: explicit inputs (the connection, the
// company, a channel to the user, a cancel flag) and an outcome that says what was done, or
// why not. The routing window, the command line and a service call the same entries.
#include "common/db/connection.h"
#include "common/interaction.h"

#include <QString>

#include <atomic>
#include <optional>

namespace zepra::romaneios {

struct Contexto {
    const db::Connection& conn;
    int empresa = 0;
    /// Progress and messages (may be null: nothing is told).
    UserInteraction* interacao = nullptr;
    /// Set by the caller to stop at the next safe point (may be null).
    const std::atomic<bool>* cancelar = nullptr;

    bool cancelado() const noexcept { return cancelar && cancelar->load(); }
};

enum class Classe {
    Concluido,  ///< done
    Recusado,   ///< refused before anything was done (unknown manifest, another company...)
    Falhou,     ///< failed while working (database, file); nothing half-written was kept
    Cancelado,  ///< stopped by the cancel flag
};

struct Desfecho {
    Classe classe = Classe::Concluido;
    QString mensagem;  ///< for the user, in Portuguese; empty when done
    QString detalhes;  ///< technical text (a library's or the server's), for the details only

    bool ok() const noexcept { return classe == Classe::Concluido; }
    static Desfecho Recusa(QString mensagem) { return {Classe::Recusado, std::move(mensagem), {}}; }
    static Desfecho Falha(QString mensagem, QString detalhes = {}) {
        return {Classe::Falhou, std::move(mensagem), std::move(detalhes)};
    }
};

} // namespace zepra::romaneios

namespace zepra::romaneios {

/// Refused unless the manifest exists and is the context's company's; done otherwise.
Desfecho ConfereRomaneio(const Contexto& ctx, long long romaneio);
/// Refused unless the route return exists and is the context's company's.
Desfecho ConfereRetorno(const Contexto& ctx, long long retorno);

/// A nullable number of a query (none for a null).
std::optional<double> NumeroOpcional(const QVariant& valor);

/// A number as the user reads it: decimal comma, group point, `casas` decimals.
QString Numero(double valor, int casas = 2);

} // namespace zepra::romaneios
