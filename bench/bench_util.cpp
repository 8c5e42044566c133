/*
 * Times code, reads this process's memory and parses the benchmarks' command lines. psqlSeconds
 * and psqlSameOutput write SQL to temporary scripts and have the shell run psql on them, so the
 * exit status tells success; psqlSeconds hands its runs to bestOf. withLiterals turns a statement
 * with binds into plain text that such a script can hold. In Opcoes, valor and sinal mark in
 * usado_ the arguments they take, so confere must come after the last lookup.
 */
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

db::Connection abreBanco(const std::string& dbname, int empresa) {
    std::string quoted = "'";
    // A quoted libpq connection value needs a backslash before each quote or backslash: a'b
    // becomes 'a\'b'.
    for (char c : dbname) quoted += (c == '\'' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    db::Connection conn = db::Connection::open("dbname=" + quoted + "'");
    conn.execute("SELECT zepra.set_nls_parameters()");
    if (empresa) conn.execute("SELECT zepra_pkg_zepra.set_empresa(:e)", {{"e", empresa}});
    return conn;
}

double bestOf(int repeat, const std::function<void()>& fn) {
    // Starts above any real duration, so the first run replaces it; with repeat 0 it is returned
    // as is.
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
    // Nulls are caught before the type switch, since a typed null would otherwise be printed as an
    // empty date or text.
    if (!v.isValid() || v.isNull()) return "NULL";
    switch (v.typeId()) {
    case QMetaType::QDate: return "DATE '" + v.toDate().toString(Qt::ISODate).toStdString() + "'";
    case QMetaType::QDateTime:
        return "TIMESTAMP '" + v.toDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString() + "'";
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double:
        return v.toString().toStdString();
    default: {
        std::string s = v.toString().toStdString(), out = "'";
        // Doubles the quotes as SQL wants: O'Brien becomes 'O''Brien'.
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
            // n counts from 1 and names from 0. For "$12," at i = 0, j stops at 3, n is 12 and i
            // becomes 2, so the loop's ++i lands on the comma.
            int n = std::stoi(s.substr(i + 1, j - i - 1));
            out += literal(params.get(t.names.at(static_cast<size_t>(n - 1))));
            i = j - 1;
        } else {
            out += s[i];
        }
    }
    return out;
}

namespace {

// A psql script file holding the statement after the session's formats.
std::string scriptFile(const std::string& sql) {
    // mkstemp writes the final name over the X's, so this must be a writable array. It also
    // creates the file; the caller removes it.
    char path[] = "/tmp/zepra_bench_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp");
    close(fd);
    std::ofstream f(path);
    f << "SELECT zepra.set_nls_parameters();\n" << sql << ";\n";
    return path;
}

std::string psqlCommand(const std::string& dbname, const std::string& script, const std::string& out) {
    // Without ON_ERROR_STOP psql would go on after a failed statement and still exit 0, and the
    // callers judge by that status. -X keeps a personal psqlrc from changing the output.
    return "psql -X -q -A -t -v ON_ERROR_STOP=1 -d '" + dbname + "' -f " + script + " -o " + out;
}

double statusMB(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    // The colon makes the whole key match. atof then skips the blanks and stops at the unit, so
    // 2048 kB gives 2.0; a key not found gives 0.
    const std::string k = std::string(key) + ":";
    while (std::getline(f, line))
        if (line.rfind(k, 0) == 0) return std::atof(line.c_str() + k.size()) / 1024.0;  // kB
    return 0;
}

} // namespace

double psqlSeconds(const std::string& dbname, const std::string& sql, int repeat) {
    const std::string path = scriptFile(sql);
    const std::string cmd = psqlCommand(dbname, path, "/dev/null");
    double best = bestOf(repeat, [&] {
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("psql falhou: " + cmd);
    });
    std::remove(path.c_str());
    return best;
}

bool psqlSameOutput(const std::string& dbname, const std::string& sqlA, const std::string& sqlB) {
    const std::string a = scriptFile(sqlA), b = scriptFile(sqlB);
    // The chain gives 0 only if both psql runs succeed and cmp finds equal bytes, so a failed
    // statement also returns false.
    const std::string cmd = psqlCommand(dbname, a, a + ".out") + " && " +
                            psqlCommand(dbname, b, b + ".out") + " && cmp -s " + a + ".out " + b + ".out";
    const bool same = std::system(cmd.c_str()) == 0;
    for (const std::string& f : {a, b, a + ".out", b + ".out"}) std::remove(f.c_str());
    return same;
}

double residentMB() { return statusMB("VmRSS"); }
double peakResidentMB() { return statusMB("VmHWM"); }

void resetPeakMemory() {
    std::ofstream f("/proc/self/clear_refs");
    // On Linux, writing 5 here sets VmHWM back to the current resident size. The stream flushes
    // when it is destroyed.
    f << "5";
}

// usado_ is sized from args_, which works because the class declares args_ first.
Opcoes::Opcoes(int argc, char** argv, std::string uso)
    : args_(argv + 1, argv + argc), usado_(args_.size(), false), uso_(std::move(uso)) {
    for (const std::string& a : args_)
        if (a == "--help" || a == "-h") {
            std::printf("uso: %s\n", uso_.c_str());
            std::exit(0);
        }
}

void Opcoes::recusa(const std::string& motivo) const {
    std::fprintf(stderr, "%s\nuso: %s\n", motivo.c_str(), uso_.c_str());
    std::exit(2);
}

// The pointer stays valid while args_ is unchanged. A repeated option is left unused here, so
// confere refuses it.
const char* Opcoes::valor(std::string_view nome) {
    for (size_t i = 0; i < args_.size(); ++i) {
        if (usado_[i] || args_[i] != nome) continue;
        if (i + 1 >= args_.size()) recusa("falta o valor de " + std::string(nome));
        usado_[i] = usado_[i + 1] = true;
        return args_[i + 1].c_str();
    }
    return nullptr;
}

std::string Opcoes::texto(std::string_view nome, std::string padrao) {
    const char* v = valor(nome);
    return v ? std::string(v) : padrao;
}

int Opcoes::inteiro(std::string_view nome, int padrao) {
    const char* v = valor(nome);
    if (!v) return padrao;
    char* fim = nullptr;
    const long n = std::strtol(v, &fim, 10);
    // Empty text would pass the *fim test, hence the *v test. The upper limit keeps the cast to
    // int in range. The default is not checked, so a caller can pass -1 to mean "not given".
    if (*v == '\0' || *fim != '\0' || n < 0 || n > 1'000'000'000)
        recusa("valor inválido para " + std::string(nome) + ": " + v);
    return static_cast<int>(n);
}

double Opcoes::numero(std::string_view nome, double padrao) {
    const char* v = valor(nome);
    if (!v) return padrao;
    char* fim = nullptr;
    const double n = std::strtod(v, &fim);
    // Written as !(n >= 0) so that NaN is refused along with negatives.
    if (*v == '\0' || *fim != '\0' || !(n >= 0)) recusa("valor inválido para " + std::string(nome) + ": " + v);
    return n;
}

bool Opcoes::sinal(std::string_view nome) {
    for (size_t i = 0; i < args_.size(); ++i)
        if (!usado_[i] && args_[i] == nome) {
            usado_[i] = true;
            return true;
        }
    return false;
}

void Opcoes::confere() const {
    for (size_t i = 0; i < args_.size(); ++i)
        if (!usado_[i]) recusa("opção desconhecida: " + args_[i]);
}

void printRow(const std::vector<std::string>& cells, const std::vector<int>& widths) {
    for (size_t i = 0; i < cells.size(); ++i) {
        // widths needs at least one entry per cell. Longer cells are not cut, they push the rest
        // of the row to the right.
        std::printf("%-*s", widths[i], cells[i].c_str());
        if (i + 1 < cells.size()) std::printf(" | ");
    }
    std::printf("\n");
}

} // namespace zepra::bench
