/*
 * Builds the byte layout of BIFF8 records, the format of .xls workbooks, and converts text between
 * UTF-8 and UTF-16. ByteWriter collects a record body in little-endian order, and putRecord then
 * puts the id and length in front and passes it to the sink. putSharedStrings uses both to spread
 * the string table over one SST record and as many CONTINUE records as it needs, noting string
 * positions for the index record written last. encodeRk packs a number into four bytes when that
 * loses nothing.
 */
#include "common/excel/biff8_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace zepra::excel::detail {

namespace {

[[noreturn]] void badUtf8()
{
    throw std::invalid_argument("Texto UTF-8 inválido.");
}

}  // namespace

// Low byte first: 0x1234 is stored as 34 12.
void ByteWriter::u16(std::uint16_t v)
{
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32(std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void ByteWriter::f64(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int shift = 0; shift < 64; shift += 8)
        bytes_.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// With compressed set only the low byte of each unit is kept, so the caller must have checked
// isCompressible first.
void ByteWriter::chars(std::u16string_view text, bool compressed)
{
    if (compressed) {
        for (char16_t c : text)
            bytes_.push_back(static_cast<std::uint8_t>(c));
    } else {
        for (char16_t c : text)
            u16(static_cast<std::uint16_t>(c));
    }
}

// The length is one byte, so the text must not exceed 255 UTF-16 units; longString allows 65535.
void ByteWriter::shortString(std::u16string_view text)
{
    const bool compressed = isCompressible(text);
    u8(static_cast<std::uint8_t>(text.size()));
    u8(compressed ? 0 : 1);
    chars(text, compressed);
}

void ByteWriter::longString(std::u16string_view text)
{
    const bool compressed = isCompressible(text);
    u16(static_cast<std::uint16_t>(text.size()));
    u8(compressed ? 0 : 1);
    chars(text, compressed);
}

// The length field excludes the four header bytes. Longer content must be split by the caller, as
// putSharedStrings does.
void putRecord(ByteSink& sink, std::uint16_t id, const ByteWriter& body)
{
    if (body.size() > kMaxRecordData)
        throw std::logic_error("BIFF8 record larger than 8224 bytes");
    const std::uint8_t header[4] = {
        static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
        static_cast<std::uint8_t>(body.size()), static_cast<std::uint8_t>(body.size() >> 8)};
    sink.write(header, sizeof header);
    if (body.size() > 0)
        sink.write(body.data(), body.size());
}

void putSharedStrings(ByteSink& sink, const std::vector<const std::u16string*>& strings,
                      std::uint32_t references)
{
    // EXTSST keeps one entry per bucket, and Excel writes at most 128 buckets.
    const std::size_t bucketSize = std::max<std::size_t>(8, 1 + strings.size() / 128);
    // The bucket size above is more than strings.size() / 128, which keeps the count within 128:
    // 5000 strings give 40 per bucket and 125 buckets.
    struct Bucket {
        std::uint32_t streamOffset;
        std::uint16_t recordOffset;
    };
    std::vector<Bucket> buckets;

    ByteWriter record;
    std::uint16_t recordId = kSst;
    record.u32(references);
    record.u32(static_cast<std::uint32_t>(strings.size()));
    // The first flush writes the SST record; changing the id afterwards makes each later one a
    // CONTINUE.
    const auto flush = [&] {
        putRecord(sink, recordId, record);
        record.clear();
        recordId = kContinue;
    };

    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::u16string& text = *strings[i];
        const bool compressed = isCompressible(text);
        const std::size_t unit = compressed ? 1 : 2;
        // Length (2 bytes), flag byte and, unless the text is empty, one character must fit
        // together, because a string's header may not be split between records.
        const std::size_t head = 3 + (text.empty() ? 0 : unit);
        if (record.size() + head > kMaxRecordData)
            flush();
        // Must follow the flush above, so the offsets refer to the record that really holds the
        // string. That record is still buffered, so sink.position() is its start and the 4
        // accounts for its header: the first string, after the two counts, lies at 12.
        if (i % bucketSize == 0) {
            const std::size_t inRecord = 4 + record.size();
            buckets.push_back({static_cast<std::uint32_t>(sink.position() + inRecord),
                               static_cast<std::uint16_t>(inRecord)});
        }
        record.u16(static_cast<std::uint16_t>(text.size()));
        record.u8(compressed ? 0 : 1);
        std::size_t done = 0;
        while (done < text.size()) {
            // Counts whole characters, so a two-byte one is never cut: with a single byte left,
            // room is 0.
            const std::size_t room = (kMaxRecordData - record.size()) / unit;
            if (room == 0) {
                flush();
                // A string resumed in a CONTINUE record starts with its flag byte again, but not
                // its length.
                record.u8(compressed ? 0 : 1);
                continue;
            }
            const std::size_t count = std::min(room, text.size() - done);
            record.chars(std::u16string_view(text).substr(done, count), compressed);
            done += count;
        }
    }
    // Writes what remains; with no strings this is still an SST record holding the two counts.
    flush();

    ByteWriter ext;
    ext.u16(static_cast<std::uint16_t>(bucketSize));
    for (const Bucket& b : buckets) {
        ext.u32(b.streamOffset);
        ext.u16(b.recordOffset);
        ext.u16(0);
    }
    putRecord(sink, kExtSst, ext);
}

bool isCompressible(std::u16string_view text) noexcept
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

// An RK value keeps 30 bits of data above two flag bits: 1 means divide by 100, 2 means the data
// is an integer rather than the top of a double. The double form is tried first, which also
// preserves the sign of -0.0.
std::optional<std::uint32_t> encodeRk(double value) noexcept
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // A double whose low 34 bits are zero keeps its upper 30 bits exactly.
    if ((bits & 0x3FFFFFFFFULL) == 0)
        return static_cast<std::uint32_t>(bits >> 32) & 0xFFFFFFFCU;

    constexpr double kLow = -536870912.0;  // 30-bit signed integer range
    constexpr double kHigh = 536870911.0;
    // The first test rejects 1048577, which needs too many mantissa bits, so it becomes (1048577
    // << 2) | 2 = 0x400006. Shifting as unsigned keeps negative values well defined.
    if (std::isfinite(value) && value >= kLow && value <= kHigh && std::trunc(value) == value)
        return (static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) << 2) | 2U;

    // 1.23 scales to 123 and is stored as (123 << 2) | 3 = 0x1EF. 1.1 scales to 110.00000000000001
    // in binary arithmetic, so it gets no RK form.
    const double hundredfold = value * 100.0;
    if (std::isfinite(hundredfold) && hundredfold >= kLow && hundredfold <= kHigh &&
        std::trunc(hundredfold) == hundredfold) {
        const auto scaled = static_cast<std::int32_t>(hundredfold);
        // Readers divide by 100; only exact round trips qualify.
        if (static_cast<double>(scaled) / 100.0 == value)
            return (static_cast<std::uint32_t>(scaled) << 2) | 3U;
    }
    return std::nullopt;
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 has bytes, so this is enough for the whole text.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t cp;
        std::size_t extra;
        char32_t minimum;
        if (lead < 0x80) {
            out.push_back(static_cast<char16_t>(lead));
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            extra = 3;
            minimum = 0x10000;
        } else {
            badUtf8();
        }
        // The lead byte and its extra bytes must all be present; this check keeps the reads below
        // within the text.
        if (text.size() - i <= extra)
            badUtf8();
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                badUtf8();
            cp = (cp << 6) | (next & 0x3F);
        }
        // Refuses overlong forms (C0 80 decodes to 0, below the minimum 0x80), values past
        // Unicode's end and encoded surrogates.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            badUtf8();
        // Splits into a surrogate pair: U+1F600 leaves 0xF600, giving D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Rejoins a high and a low surrogate, and the extra increment skips the low half.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // An unpaired surrogate becomes the replacement character; unlike utf8ToUtf16, this
            // direction doesn't throw on bad input.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace zepra::excel::detail
