#pragma once
// The frame the Ravex benchmarks share: the fake Ravex on 127.0.0.1 that the demo's Ravex
// integration points to, inside one transaction the benchmark rolls back, and rounds that each
// start from no token and an empty journal and undo what they wrote.
#include "common/db/connection.h"
#include "fakes/fake_ravex.h"

#include <QString>

namespace zepra::bench {

struct Medida {
    double segundos = 0;
    long chamadas = 0;
    long logins = 0;
    long comandos = 0;
    bool erro = false;
};

/// Starts the fake, opens the transaction and points the Ravex integration to the fake.
inline void ligaAoFake(db::Connection& conn, fakes::FakeRavex& ravex) {
    ravex.inicia(0);
    conn.execute("BEGIN");
    conn.execute("UPDATE zepra_mat.integracao_api SET url = :u, token = NULL WHERE id_integracao_api = 3",
                 {{"u", QStringLiteral("http://127.0.0.1:%1").arg(ravex.porta())}});
}

/// A savepoint, no token on either side (the round pays its login), the fake's latency set
/// and its journal emptied.
inline void abreRodada(db::Connection& conn, fakes::FakeRavex& ravex, int latenciaMs) {
    conn.execute("SAVEPOINT rodada");
    conn.execute("UPDATE zepra_mat.integracao_api SET token = NULL WHERE id_integracao_api = 3");
    ravex.expiraTokens();
    ravex.defineLatencia(latenciaMs);
    ravex.zeraRegistro();
}

/// The fake's counts into m; what the round wrote is undone.
inline void fechaRodada(db::Connection& conn, const fakes::FakeRavex& ravex, Medida& m) {
    m.chamadas = ravex.total();
    m.logins = ravex.logins();
    conn.execute("ROLLBACK TO SAVEPOINT rodada");
}

} // namespace zepra::bench
