#pragma once
// The frame the Ravex benchmarks share: the fake Ravex on 127.0.0.1 that the demo's Ravex
// integration points to, inside one transaction the benchmark rolls back, and rounds that each
// start from no token and an empty journal and undo what they wrote.
#include "common/db/connection.h"
#include "fakes/atraso_rede.h"
#include "fakes/fake_ravex.h"
#include "monitoring/cliente_rest.h"
#include "monitoring/integracao_monitoramento_viagens.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zepra::bench {

struct Medida {
    double segundos = 0;
    long chamadas = 0;
    long logins = 0;
    long comandos = 0;
    long conexoes = 0;  ///< connections the client opened
    bool erro = false;
};

/// How a round reaches the fake Ravex.
struct Rede {
    int idaEVoltaMs = 0;  ///< added per round trip (0: straight to the fake)
    bool https = false;
    std::string nome() const { return std::to_string(idaEVoltaMs) + " ms" + (https ? " https" : ""); }
};

/// The networks of the platform benchmarks: at once, a near network, a far one over TLS.
inline const std::vector<Rede> kRedes{{0, false}, {2, false}, {25, true}};

/// The fake Ravex on http and on https (a certificate made for the run, trusted only by the
/// benchmark's own clients, through their CA setting), and the slow network of a round: a
/// relay that adds the round trip to every exchange, the TCP and TLS handshakes included.
class FakesRavex {
    // first: the https fake is made with it
    fakes::CertificadoTeste certificado_;
    QTemporaryDir pasta_;
    QString ca_;
    std::unique_ptr<fakes::AtrasoRede> rede_;

public:
    FakesRavex() : certificado_(fakes::GeraCertificadoTeste("127.0.0.1")), https(Tls(certificado_)) {
        ca_ = pasta_.filePath(QStringLiteral("ca.pem"));
        QFile f(ca_);
        if (f.open(QIODevice::WriteOnly)) f.write(certificado_.certificadoPem.data(), qint64(certificado_.certificadoPem.size()));
        http.inicia(0);
        https.inicia(0);
    }

    fakes::FakeRavex http;
    fakes::FakeRavex https;

    fakes::FakeRavex& de(const Rede& r) { return r.https ? https : http; }

    /// Points the Ravex API to the round's fake, through the slow network when it has a delay.
    void aponta(const db::Connection& conn, const Rede& r) {
        rede_.reset();
        int porta = de(r).porta();
        if (r.idaEVoltaMs > 0) {
            rede_ = std::make_unique<fakes::AtrasoRede>(porta, r.idaEVoltaMs);
            porta = rede_->porta();
        }
        conn.execute("UPDATE zepra_mat.integracao_api SET url = :u WHERE id_integracao_api = 3",
                     {{"u", QStringLiteral("%1://127.0.0.1:%2").arg(r.https ? "https" : "http").arg(porta)}});
    }

    /// A client of the round trusts the run's certificate.
    void confia(monitoring::ClienteRest& c, const Rede& r) const {
        if (r.https) c.DefineAutoridadesCertificadoras(ca_);
    }

private:
    static fakes::FakeRavex::Configuracao Tls(const fakes::CertificadoTeste& c) {
        fakes::FakeRavex::Configuracao config;
        config.tls = c;
        return config;
    }
};

/// The first red line of a window, on stderr: why a round failed.
inline void contaErro(const monitoring::TF_IntegracaoMonitoramentoViagens& j) {
    for (const auto& l : j.memoRetorno())
        if (l.cor == LogColor::Red) {
            std::fprintf(stderr, "erro: %s\n", qPrintable(l.texto));
            return;
        }
}

/// The transaction opened and the Ravex integration's token forgotten.
inline void abreTransacao(const db::Connection& conn) {
    conn.execute("BEGIN");
    conn.execute("UPDATE zepra_mat.integracao_api SET token = NULL WHERE id_integracao_api = 3");
}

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
