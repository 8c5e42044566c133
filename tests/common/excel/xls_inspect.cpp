/*
 * Extracts the BIFF record list from a compound file, then walks it once for the workbook globals
 * and once per sheet, collecting each rule violation as text instead of stopping at the first. The
 * globals pass gathers the XF kinds, sheet offsets and shared-string records that the later checks
 * depend on, so it has to come first. The string parser also notes where each string starts, and
 * the EXTSST check compares its entries with those positions. Cell records are then checked
 * against the XF table, the string count and the sheet's declared dimensions. Files that cannot be
 * opened and records too short for a field that is read end in an exception, not in an entry of
 * the problem list.
 */
#include "xls_inspect.h"

#include <gsf/gsf.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace zepra::excel::testing {

namespace {

// Bounds-checked through at(), so a read past the end of a record throws std::out_of_range. The
// low byte comes first: bytes 09 08 give 0x0809.
std::uint16_t le16(const std::vector<std::uint8_t>& d, std::size_t at)
{
    return static_cast<std::uint16_t>(d.at(at) | d.at(at + 1) << 8);
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at)
{
    return static_cast<std::uint32_t>(le16(d, at)) | static_cast<std::uint32_t>(le16(d, at + 2)) << 16;
}

// The longest result is "0x", 16 digits and the terminator, 19 bytes, so the buffer cannot
// truncate a 64-bit value.
std::string hex(std::uint64_t v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(v));
    return buffer;
}

// Layout is one byte for the character count, one flags byte, then the characters. Bit 0 of the
// flags selects two bytes per character; otherwise each byte is widened to one UTF-16 unit, so 02
// 00 41 42 reads as "AB".
std::u16string readShortString(const std::vector<std::uint8_t>& d, std::size_t at)
{
    const std::size_t count = d.at(at);
    const bool wide = d.at(at + 1) & 1;
    std::u16string out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(wide ? le16(d, at + 2 + 2 * i) : d.at(at + 2 + i));
    return out;
}

// Reads the SST following Excel's splitting rules to the letter.
void parseSharedStrings(const std::vector<const BiffRecord*>& parts, WorkbookStructure& out,
                        std::vector<std::pair<std::uint64_t, std::uint16_t>>& starts)
{
    // The list belongs to the caller's structure, so what was found before an early return is
    // kept, as are the strings already parsed.
    auto& problems = out.problems;
    const BiffRecord* record = parts.front();
    std::size_t part = 0;
    if (record->data.size() < 8) {
        problems.push_back("SST shorter than its header");
        return;
    }
    out.sharedStringReferences = le32(record->data, 0);
    const std::uint32_t unique = le32(record->data, 4);
    std::size_t pos = 8;
    for (std::uint32_t i = 0; i < unique; ++i) {
        // A string may begin exactly at a record boundary. Its header then opens the next CONTINUE
        // at position 0, without the extra flags byte that a continuation in the middle of a
        // string carries.
        if (pos == record->data.size()) {
            if (++part >= parts.size()) {
                problems.push_back("SST ends before string " + std::to_string(i));
                return;
            }
            record = parts[part];
            pos = 0;
        }
        if (pos + 3 > record->data.size()) {
            problems.push_back("header of string " + std::to_string(i) + " split across records");
            return;
        }
        // Both values count the 4-byte record header. For the first string of an SST record at
        // stream offset 1000, pos is 8, which gives 1012 in the stream and 12 within the record.
        starts.emplace_back(record->offset + 4 + pos, static_cast<std::uint16_t>(4 + pos));
        std::size_t remaining = le16(record->data, pos);
        std::uint8_t flags = record->data[pos + 2];
        pos += 3;
        if (flags & ~1u)
            problems.push_back("string " + std::to_string(i) + " has unexpected flags " + hex(flags));
        std::size_t unit = (flags & 1) ? 2 : 1;
        // Only reported, not fatal: the loop below takes no characters from this record and goes
        // on with the next one.
        if (remaining > 0 && pos + unit > record->data.size())
            problems.push_back("first character of string " + std::to_string(i) +
                               " separated from its header");
        std::u16string text;
        while (remaining > 0) {
            const std::size_t left = record->data.size() - pos;
            // Only whole characters are taken. With 5 wide characters to read and 7 bytes left,
            // take is 3 and one byte stays behind, which is reported below as a split character.
            const std::size_t take = std::min(remaining, left / unit);
            for (std::size_t k = 0; k < take; ++k)
                text.push_back(unit == 2 ? le16(record->data, pos + 2 * k) : record->data[pos + k]);
            pos += take * unit;
            remaining -= take;
            if (remaining == 0)
                break;
            if (pos != record->data.size())
                problems.push_back("character of string " + std::to_string(i) +
                                   " split across records");
            if (++part >= parts.size()) {
                problems.push_back("SST ends inside string " + std::to_string(i));
                return;
            }
            record = parts[part];
            // A continued string restarts with a flags byte of its own in which only bit 0 may be
            // set. Without it the width of the remaining characters is unknown, so parsing ends
            // here.
            if (record->data.empty() || (record->data[0] & ~1u)) {
                problems.push_back("CONTINUE inside string " + std::to_string(i) +
                                   " lacks its flags byte");
                return;
            }
            // The width can change from one record to the next, so a string may start with 8-bit
            // characters and continue in 16-bit ones.
            unit = (record->data[0] & 1) ? 2 : 1;
            pos = 1;
        }
        out.sharedStrings.push_back(std::move(text));
        // Keeps the width from the string's own header, whatever its continuations used. One entry
        // is pushed per string, so both vectors share their indexes.
        out.sharedStringWide.push_back(flags & 1);
    }
    // The last string has to end exactly where the last CONTINUE ends; leftover bytes or an unused
    // record both count as surplus.
    if (pos != record->data.size() || part + 1 != parts.size())
        problems.push_back("data left after the last shared string");
}

}  // namespace

std::vector<BiffRecord> readWorkbookRecords(const std::filesystem::path& path)
{
    GError* error = nullptr;
    GsfInput* file = gsf_input_stdio_new(path.c_str(), &error);
    if (file == nullptr) {
        std::string message = error ? error->message : "cannot open";
        g_clear_error(&error);
        throw std::runtime_error(message);
    }
    GsfInfile* ole = gsf_infile_msole_new(file, &error);
    // libgsf objects hold their own references to what they read from, so the local reference is
    // dropped at once, which also covers the failure path below.
    g_object_unref(file);
    if (ole == nullptr) {
        std::string message = error ? error->message : "not a compound file";
        g_clear_error(&error);
        throw std::runtime_error(message);
    }
    GsfInput* stream = gsf_infile_child_by_name(ole, "Workbook");
    g_object_unref(ole);
    if (stream == nullptr)
        throw std::runtime_error("no Workbook stream");
    const auto size = static_cast<std::size_t>(gsf_input_size(stream));
    std::vector<std::uint8_t> bytes(size);
    // An empty stream skips the read and yields an empty record list. Otherwise the bytes are
    // copied into the buffer, so the stream can be released before they are parsed.
    const bool read = size == 0 || gsf_input_read(stream, size, bytes.data()) != nullptr;
    g_object_unref(stream);
    if (!read)
        throw std::runtime_error("cannot read the Workbook stream");

    std::vector<BiffRecord> records;
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        BiffRecord r;
        r.id = le16(bytes, at);
        const std::size_t length = le16(bytes, at + 2);
        r.offset = at;
        if (at + 4 + length > bytes.size())
            throw std::runtime_error("record at " + hex(at) + " runs past the stream");
        r.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
        records.push_back(std::move(r));
        // Moves on by at least the 4 header bytes, so a record without data cannot stall the loop.
        at += 4 + length;
    }
    return records;
}

WorkbookStructure inspectWorkbook(const std::filesystem::path& path)
{
    WorkbookStructure out;
    auto& problems = out.problems;
    const std::vector<BiffRecord> records = readWorkbookRecords(path);
    // BOUNDSHEET records name their sheet by stream offset; this map turns such an offset back
    // into a record index and exposes offsets that hit no record start.
    std::map<std::uint64_t, std::size_t> byOffset;
    for (std::size_t i = 0; i < records.size(); ++i) {
        byOffset[records[i].offset] = i;
        out.recordIds.push_back(records[i].id);
        if (records[i].data.size() > 8224)
            problems.push_back("record " + hex(records[i].id) + " longer than 8224 bytes");
    }
    // The emptiness test must stay first, because the other conditions read record 0.
    if (records.empty() || records[0].id != 0x0809 || le16(records[0].data, 0) != 0x0600 ||
        le16(records[0].data, 2) != 0x0005) {
        problems.push_back("stream does not start with a BIFF8 workbook BOF");
        return out;
    }

    // Globals.
    std::vector<bool> cellXf;  // per XF: usable by cells
    std::vector<std::uint32_t> sheetOffsets;
    std::vector<const BiffRecord*> sst;
    const BiffRecord* extSst = nullptr;
    std::size_t i = 1;
    for (; i < records.size() && records[i].id != 0x000A; ++i) {
        const BiffRecord& r = records[i];
        if (r.id == 0x00E0) {
            const bool style = le16(r.data, 4) & 0x0004;
            // Style XFs are stored too, as false, because cells refer to XFs by their position
            // among all of them.
            cellXf.push_back(!style);
            // A cell XF with its own number format must say so, or Excel takes the style's.
            if (!style && le16(r.data, 2) != 0 && !(r.data.at(9) & 0x04))
                problems.push_back("cell XF " + std::to_string(cellXf.size() - 1) +
                                   " does not flag its number format");
        } else if (r.id == 0x0085) {
            // The sheet's BOF offset fills the first 4 bytes; two more bytes precede the name,
            // hence position 6.
            sheetOffsets.push_back(le32(r.data, 0));
            out.sheetNames.push_back(readShortString(r.data, 6));
        } else if (r.id == 0x00FC) {
            // The CONTINUE records right behind the SST are consumed here, so the 0x003C branch
            // below sees only those that follow something else. The pointers stay valid because
            // the record vector is const.
            sst.push_back(&r);
            while (i + 1 < records.size() && records[i + 1].id == 0x003C)
                sst.push_back(&records[++i]);
        } else if (r.id == 0x00FF) {
            extSst = &r;
        } else if (r.id == 0x003C) {
            problems.push_back("CONTINUE after a record that is not SST");
        }
    }
    if (i == records.size())
        problems.push_back("globals without EOF");
    // Without shared strings the function returns here, so the sheets go unchecked.
    if (sst.empty()) {
        problems.push_back("no SST");
        return out;
    }
    std::vector<std::pair<std::uint64_t, std::uint16_t>> starts;
    parseSharedStrings(sst, out, starts);

    if (extSst == nullptr) {
        problems.push_back("no EXTSST");
    } else {
        const std::size_t perBucket = le16(extSst->data, 0);
        // A 2-byte bucket size is followed by 8-byte entries, so 26 bytes hold 3 buckets. The read
        // above throws on fewer than 2 bytes, which keeps this subtraction from wrapping.
        const std::size_t buckets = (extSst->data.size() - 2) / 8;
        if (perBucket < 8)
            problems.push_back("EXTSST bucket smaller than 8");
        // Rounds up, since the last bucket may be partly filled: 17 strings at 8 per bucket need
        // 3. A bucket size of zero must not reach the division.
        const std::size_t expected = perBucket == 0 ? 0 : (starts.size() + perBucket - 1) / perBucket;
        if (buckets != expected)
            problems.push_back("EXTSST has " + std::to_string(buckets) + " buckets, expected " +
                               std::to_string(expected));
        // Limiting b to the expected count keeps the index inside starts; with 17 strings the last
        // bucket, 2, looks at string 16.
        for (std::size_t b = 0; b < std::min(buckets, expected); ++b) {
            const auto& start = starts[b * perBucket];
            if (le32(extSst->data, 2 + 8 * b) != start.first ||
                le16(extSst->data, 6 + 8 * b) != start.second)
                problems.push_back("EXTSST bucket " + std::to_string(b) + " points elsewhere");
        }
    }

    // Sheets.
    std::uint32_t labels = 0;
    for (std::size_t s = 0; s < sheetOffsets.size(); ++s) {
        const std::string where = "sheet " + std::to_string(s) + ": ";
        const auto found = byOffset.find(sheetOffsets[s]);
        if (found == byOffset.end() || records[found->second].id != 0x0809 ||
            le16(records[found->second].data, 2) != 0x0010) {
            problems.push_back(where + "BOUNDSHEET offset does not point to a worksheet BOF");
            // The cells of a skipped sheet are not counted, so one bad offset can also show up as
            // a reference count mismatch at the end.
            continue;
        }
        bool dimensionsSeen = false;
        std::vector<std::uint32_t> dimensions;
        // Starts below the smallest key, 0 for row 0 and column 0, so that cell is accepted. If it
        // is still negative after the loop, the sheet had no cells.
        std::int64_t previous = -1;
        std::uint32_t minRow = UINT32_MAX, maxRow = 0, minCol = UINT32_MAX, maxCol = 0;
        std::size_t k = found->second + 1;
        for (; k < records.size() && records[k].id != 0x000A; ++k) {
            const BiffRecord& r = records[k];
            if (r.id == 0x0809) {
                problems.push_back(where + "BOF before EOF");
                // Leaves k below the record count, so a sheet that runs into the next one is not
                // reported a second time as lacking EOF.
                break;
            }
            if (r.id == 0x0200) {
                dimensionsSeen = true;
                dimensions = {le32(r.data, 0), le32(r.data, 4), le16(r.data, 8), le16(r.data, 10)};
                continue;
            }
            // Only these four record types count as cells in the checks below.
            if (r.id != 0x00FD && r.id != 0x0203 && r.id != 0x027E && r.id != 0x0201)
                continue;
            if (!dimensionsSeen)
                problems.push_back(where + "cell before DIMENSIONS");
            const std::uint32_t row = le16(r.data, 0), col = le16(r.data, 2);
            // The row sits above the 8 column bits, so keys grow row by row and then by column:
            // row 1, column 2 gives 258. An equal key means a duplicate cell and is rejected too.
            const std::int64_t key = static_cast<std::int64_t>(row) << 8 | col;
            if (key <= previous)
                problems.push_back(where + "cells out of order at row " + std::to_string(row) +
                                   " column " + std::to_string(col));
            previous = key;
            const std::size_t xf = le16(r.data, 4);
            if (xf >= cellXf.size() || !cellXf[xf])
                problems.push_back(where + "cell uses XF " + std::to_string(xf) +
                                   ", which is no cell XF");
            minRow = std::min(minRow, row);
            maxRow = std::max(maxRow, row);
            minCol = std::min(minCol, col);
            maxCol = std::max(maxCol, col);
            if (r.id == 0x00FD) {
                ++labels;
                if (le32(r.data, 6) >= out.sharedStrings.size())
                    problems.push_back(where + "LABELSST index beyond the SST");
            }
        }
        if (k == records.size())
            problems.push_back(where + "no EOF");
        if (!dimensionsSeen) {
            problems.push_back(where + "no DIMENSIONS");
        } else if (previous < 0) {
            // The upper bounds are exclusive. Cells in rows 2 to 6 and columns 1 to 3 need {2, 7,
            // 1, 4}, while a sheet without cells needs four zeros.
            if (dimensions != std::vector<std::uint32_t>{0, 0, 0, 0})
                problems.push_back(where + "DIMENSIONS of an empty sheet not zero");
        } else if (dimensions != std::vector<std::uint32_t>{minRow, maxRow + 1, minCol, maxCol + 1}) {
            problems.push_back(where + "DIMENSIONS do not match the cells");
        }
    }
    // The SST header counts uses, not distinct strings, so a string shown by three cells adds
    // three here.
    if (labels != out.sharedStringReferences)
        problems.push_back("SST counts " + std::to_string(out.sharedStringReferences) +
                           " references, sheets hold " + std::to_string(labels));
    return out;
}

}  // namespace zepra::excel::testing
