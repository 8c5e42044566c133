#include "bench_util.h"

#include "common/db/named_params.h"

#include <QDate>
#include <QDateTime>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace zepra::bench {

double bestOf(int repeat, const std::function<void()>& fn) {
    double best = 1e300;
    for (int i = 0; i < repeat; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

namespace {

std::string literal(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return "NULL";
    switch (v.typeId()) {
    case QMetaType::QDate: return "DATE '" + v.toDate().toString(Qt::ISODate).toStdString() + "'";
    case QMetaType::QDateTime:
        return "TIMESTAMP '" + v.toDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString() + "'";
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double:
        return v.toString().toStdString();
    default: {
        std::string s = v.toString().toStdString(), out = "'";
        for (char c : s) out += (c == '\'') ? std::string("''") : std::string(1, c);
        return out + "'";
    }
    }
}

} // namespace

std::string withLiterals(const std::string& sql, const db::Params& params) {
    db::TranslatedSql t = db::translateNamedParams(sql);
    std::string out;
    const std::string& s = t.text;
    for (size_t i = 0; i < s.size(); ++i) {
        // $n placeholders produced by the translation (never inside literals)
        if (s[i] == '$' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
            (i == 0 || !std::isalnum(static_cast<unsigned char>(s[i - 1])))) {
            size_t j = i + 1;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            int n = std::stoi(s.substr(i + 1, j - i - 1));
            out += literal(params.get(t.names.at(static_cast<size_t>(n - 1))));
            i = j - 1;
        } else {
            out += s[i];
        }
    }
    return out;
}

double psqlSeconds(const std::string& dbname, const std::string& sql, int repeat) {
    char path[] = "/tmp/zepra_bench_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp");
    close(fd);
    {
        std::ofstream f(path);
        f << "SELECT zepra.set_nls_parameters();\n" << sql << ";\n";
    }
    const std::string cmd =
        "psql -X -q -A -t -v ON_ERROR_STOP=1 -d '" + dbname + "' -f " + path + " -o /dev/null";
    double best = bestOf(repeat, [&] {
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("psql falhou: " + cmd);
    });
    std::remove(path);
    return best;
}

void printRow(const std::vector<std::string>& cells, const std::vector<int>& widths) {
    for (size_t i = 0; i < cells.size(); ++i) {
        std::printf("%-*s", widths[i], cells[i].c_str());
        if (i + 1 < cells.size()) std::printf(" | ");
    }
    std::printf("\n");
}

} // namespace zepra::bench
