#pragma once
// Helpers shared by the benchmarks: wall-clock timing and the psql baseline.
#include "common/db/connection.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zepra::bench {

/// A connection to the benchmark's database with the session settings the module expects
/// (and the company, when given). Throws the connection's error.
db::Connection abreBanco(const std::string& dbname, int empresa = 0);

/// Best of `repeat` wall-clock runs of fn, in seconds.
double bestOf(int repeat, const std::function<void()>& fn);

/// The statement with every ":NAME" bind replaced by a literal of its value, for psql.
std::string withLiterals(const std::string& sql, const db::Params& params);

/// Runs psql on the statement (output discarded, the process's whole life timed, connection
/// included) and returns the best of `repeat` wall-clock runs, in seconds.
double psqlSeconds(const std::string& dbname, const std::string& sql, int repeat);

/// True when psql prints exactly the same bytes for both statements (same rows, order and
/// values as psql renders them).
bool psqlSameOutput(const std::string& dbname, const std::string& sqlA, const std::string& sqlB);

/// Resident memory of this process, in megabytes: now (VmRSS) and the peak (VmHWM) since the
/// start or the last resetPeakMemory().
double residentMB();
double peakResidentMB();
void resetPeakMemory();

/// A benchmark's command line: "--name value" options and "--name" flags, taken by name;
/// confere() then refuses what no lookup took. --help prints the usage and exits 0; an unknown
/// option, a missing value or a malformed number prints the usage to stderr and exits 2.
class Opcoes {
public:
    Opcoes(int argc, char** argv, std::string uso);
    std::string texto(std::string_view nome, std::string padrao);
    int inteiro(std::string_view nome, int padrao);
    double numero(std::string_view nome, double padrao);
    bool sinal(std::string_view nome);
    void confere() const;

private:
    [[noreturn]] void recusa(const std::string& motivo) const;
    const char* valor(std::string_view nome);

    std::vector<std::string> args_;
    std::vector<bool> usado_;
    std::string uso_;
};

/// Fixed-width table printing.
void printRow(const std::vector<std::string>& cells, const std::vector<int>& widths);

} // namespace zepra::bench
