#pragma once

// One stream inside a new OLE2 compound file, written through libgsf. The file
// appears under its name only when commit() succeeds; otherwise nothing is left.

#include "common/excel/biff8_records.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

// libgsf's own forward declarations.
typedef struct _GsfOutput GsfOutput;
typedef struct _GsfOutfile GsfOutfile;

namespace zepra::excel::detail {

class OleStreamSink final : public ByteSink {
public:
    // Throws std::runtime_error when the file cannot be created.
    OleStreamSink(const std::filesystem::path& path, const char* streamName,
                  const std::array<std::uint8_t, 16>& rootClassId);
    ~OleStreamSink() override;
    OleStreamSink(const OleStreamSink&) = delete;
    OleStreamSink& operator=(const OleStreamSink&) = delete;

    void write(const std::uint8_t* data, std::size_t size) override;
    // Writes the compound file's directory and puts the file in place.
    void commit();

private:
    void flushBuffer();
    [[noreturn]] void fail(const std::string& reason);
    void abandon() noexcept;

    std::filesystem::path path_;
    GsfOutput* file_ = nullptr;
    GsfOutfile* ole_ = nullptr;
    GsfOutput* stream_ = nullptr;
    std::string buffer_;
};

}  // namespace zepra::excel::detail
