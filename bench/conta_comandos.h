#pragma once
// Counts the statements a connection sends while it lives (Bind of the extended protocol,
// Query of the simple one), through libpq's trace written to a file.
#include <libpq-fe.h>

#include <QString>

#include <cstdio>
#include <fstream>
#include <string>

namespace zepra::bench {

class ContaComandos {
public:
    ContaComandos(PGconn* conn, const QString& arquivo) : conn_(conn), caminho_(arquivo.toStdString()) {
        f_ = std::fopen(caminho_.c_str(), "w");
        PQtrace(conn_, f_);
        PQsetTraceFlags(conn_, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
    ContaComandos(const ContaComandos&) = delete;
    ContaComandos& operator=(const ContaComandos&) = delete;
    /// Stops counting; the number of statements sent.
    long Para() {
        PQuntrace(conn_);
        std::fclose(f_);
        std::ifstream in(caminho_);
        std::string linha;
        long n = 0;
        while (std::getline(in, linha))
            if (linha.rfind("F\t", 0) == 0 &&
                (linha.find("\tBind\t") != std::string::npos || linha.find("\tQuery\t") != std::string::npos))
                ++n;
        return n;
    }

private:
    PGconn* conn_;
    std::string caminho_;
    FILE* f_;
};

} // namespace zepra::bench
