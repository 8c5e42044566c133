#pragma once

// Strict structural reading of a written .xls: the Workbook stream is taken out of
// the compound file with libgsf's reader and its records are checked against the
// BIFF8 rules that lenient readers forgive (record sizes, cell order, dimensions,
// string splitting across CONTINUE records, EXTSST offsets).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zepra::excel::testing {

struct BiffRecord {
    std::uint16_t id = 0;
    std::uint64_t offset = 0;  // of the record header in the stream
    std::vector<std::uint8_t> data;
};

struct WorkbookStructure {
    std::vector<std::string> problems;            // empty when the stream is sound
    std::vector<std::u16string> sharedStrings;    // SST in order
    std::vector<bool> sharedStringWide;           // stored as UTF-16 rather than 8-bit
    std::uint32_t sharedStringReferences = 0;     // cstTotal
    std::vector<std::u16string> sheetNames;
    std::vector<std::uint16_t> recordIds;         // every record, in order
};

// Throws std::runtime_error when the file is no compound file with a Workbook stream.
std::vector<BiffRecord> readWorkbookRecords(const std::filesystem::path& path);

WorkbookStructure inspectWorkbook(const std::filesystem::path& path);

}  // namespace zepra::excel::testing
