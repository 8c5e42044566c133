#pragma once

// Record-level pieces of the BIFF8 writer: byte buffers, output sinks, string
// encoding and the record layouts shared by the workbook writer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zepra::excel::detail {

// Record identifiers.
enum RecordId : std::uint16_t {
    kBof = 0x0809,
    kEof = 0x000A,
    kCodepage = 0x0042,
    kWindow1 = 0x003D,
    kDateMode = 0x0022,  // the "1904" record
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kDefColWidth = 0x0055,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kWindow2 = 0x023E,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kRk = 0x027E,
    kBlank = 0x0201,
};

// Largest record body; longer data goes on in CONTINUE records.
inline constexpr std::size_t kMaxRecordData = 8224;

// Little-endian body of one record.
class ByteWriter {
public:
    void clear() noexcept { bytes_.clear(); }
    std::size_t size() const noexcept { return bytes_.size(); }
    const std::uint8_t* data() const noexcept { return bytes_.data(); }

    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void f64(double v);
    void zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    // Characters of a string, one byte each (compressed) or UTF-16LE.
    void chars(std::u16string_view text, bool compressed);
    // String with a 1-byte length (ShortXLUnicodeString).
    void shortString(std::u16string_view text);
    // String with a 2-byte length (XLUnicodeString).
    void longString(std::u16string_view text);

private:
    std::vector<std::uint8_t> bytes_;
};

// Where the records go: counting only (to know offsets in advance) or a file.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const std::uint8_t* data, std::size_t size) = 0;
    std::uint64_t position() const noexcept { return position_; }

protected:
    std::uint64_t position_ = 0;
};

class CountingSink final : public ByteSink {
public:
    void write(const std::uint8_t*, std::size_t size) override { position_ += size; }
};

// Writes one record: header and body (at most kMaxRecordData bytes).
void putRecord(ByteSink& sink, std::uint16_t id, const ByteWriter& body);

// SST with its CONTINUE records, then EXTSST. Strings split across records follow
// Excel's rule: the length, the flags and the first character never separate, and a
// continued string repeats its flags byte at the start of the CONTINUE record.
void putSharedStrings(ByteSink& sink, const std::vector<const std::u16string*>& strings,
                      std::uint32_t references);

// True when every code unit fits in one byte (Excel's "compressed" strings).
bool isCompressible(std::u16string_view text) noexcept;

// RK encoding of a number when it is exact, none otherwise.
std::optional<std::uint32_t> encodeRk(double value) noexcept;

// Strict UTF-8 to UTF-16; throws std::invalid_argument on malformed input.
std::u16string utf8ToUtf16(std::string_view text);
// UTF-16 to UTF-8 for messages (unpaired surrogates become U+FFFD).
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace zepra::excel::detail
