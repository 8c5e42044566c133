#pragma once
// Helpers shared by the benchmarks: wall-clock timing and the psql baseline.
#include "common/db/connection.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zepra::bench {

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

/// Fixed-width table printing.
void printRow(const std::vector<std::string>& cells, const std::vector<int>& widths);

} // namespace zepra::bench
