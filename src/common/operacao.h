#pragma once
// The shape every operation entry shares, whoever calls it (a window, the command line, a
// service): explicit inputs (the connection, the company, a channel to the user, a cancel
// flag) and an outcome that says what was done, or why not, and whether trying again may help.
#include "common/db/connection.h"
#include "common/interaction.h"

#include <QString>

#include <atomic>

namespace zepra::operacao {

struct Contexto {
    const db::Connection& conn;
    int empresa = 0;
    /// Progress, messages and questions (may be null: nothing is told, every question is No).
    UserInteraction* interacao = nullptr;
    /// Set by the caller to stop at the next safe point (may be null).
    const std::atomic<bool>* cancelar = nullptr;

    bool cancelado() const noexcept { return cancelar && cancelar->load(); }
    /// The channel to the user; without one, a silent one that answers No.
    UserInteraction& Interacao() const noexcept;
};

enum class Classe {
    Concluido,  ///< done
    Recusado,   ///< refused before anything was done (unknown manifest, another company...)
    Falhou,     ///< failed while working (database, file, platform); nothing half-written kept
    Cancelado,  ///< stopped by the cancel flag or by the user's No
};

struct Desfecho {
    Classe classe = Classe::Concluido;
    QString mensagem;  ///< for the user, in Portuguese; empty when done
    QString detalhes;  ///< technical text (a library's or the server's), for the details only
    /// A failure of the network or of the database, which the same call may get past later; a
    /// refusal or a failure of the data never is.
    bool transitorio = false;
    long long feitos = 0;     ///< what the operation wrote or sent (orders, manifests, vehicles...)
    long long recusados = 0;  ///< what it refused (inconsistencies, red lines...)

    bool ok() const noexcept { return classe == Classe::Concluido; }
    static Desfecho Recusa(QString mensagem) { return {Classe::Recusado, std::move(mensagem), {}}; }
    static Desfecho Falha(QString mensagem, QString detalhes = {}, bool transitorio = false) {
        return {Classe::Falhou, std::move(mensagem), std::move(detalhes), transitorio};
    }
};

} // namespace zepra::operacao
