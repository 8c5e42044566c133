/*
 * Rewrites named binds as numbered placeholders in one left-to-right pass over the statement. At
 * each position the scanner first checks for text in which a colon means nothing (literals, quoted
 * identifiers, comments, dollar-quoted bodies) and copies that stretch whole. Only then does it
 * look at colons, and whatever is left goes through one character at a time. A stretch with no
 * closing delimiter runs to the end of the statement, so nothing is lost or raised.
 */
#include "named_params.h"

#include <cctype>

namespace zepra::db {
namespace {

// Bytes from 0x80 up count as name characters, so an accented UTF-8 letter doesn't end a name.
bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Length of a dollar-quote tag ("$$" or "$tag$") starting at i, or 0 when there is none.
size_t dollarTagLength(std::string_view s, size_t i) {
    if (s[i] != '$') return 0;
    if (i > 0 && isIdentChar(s[i - 1])) return 0;  // "$1"-like or part of an identifier
    size_t j = i + 1;
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) return 0;
    while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
    // The returned length covers both dollar signs: "$fn$" gives 4, "$$" gives 2.
    if (j < s.size() && s[j] == '$') return j - i + 1;
    return 0;
}

} // namespace

TranslatedSql translateNamedParams(std::string_view sql) {
    TranslatedSql out;
    out.text.reserve(sql.size() + 8);
    const size_t n = sql.size();
    size_t i = 0;
    auto copyUntil = [&](size_t end) {
        out.text.append(sql.substr(i, end - i));
        i = end;
    };
    while (i < n) {
        const char c = sql[i];
        if (c == '\'') {
            // E'..' strings allow backslash escapes; plain ones only the doubled quote
            const bool escapes = i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                 (i < 2 || !isIdentChar(sql[i - 2]));
            size_t j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == '\\') { j += 2; continue; }
                if (sql[j] == '\'') {
                    if (j + 1 < n && sql[j + 1] == '\'') { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // The scan stops on the closing quote, or at n or just past it after a two-character
            // skip, hence the clamp.
            copyUntil(std::min(j + 1, n));
        } else if (c == '"') {
            // A doubled quote needs no special case: "a""b" is copied as two adjacent quoted
            // stretches.
            size_t j = sql.find('"', i + 1);
            copyUntil(j == std::string_view::npos ? n : j + 1);
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t j = sql.find('\n', i);
            copyUntil(j == std::string_view::npos ? n : j);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = sql.find("*/", i + 2);
            copyUntil(j == std::string_view::npos ? n : j + 2);
        } else if (size_t tag = dollarTagLength(sql, i)) {
            std::string_view delim = sql.substr(i, tag);
            size_t j = sql.find(delim, i + tag);
            copyUntil(j == std::string_view::npos ? n : j + tag);
        } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            // Both colons go together; otherwise the second would be examined on its own.
            copyUntil(i + 2);
        } else if (c == ':' && i + 1 < n && isIdentChar(sql[i + 1]) &&
                   !(i > 0 && (sql[i - 1] == ':' || isIdentChar(sql[i - 1]) || sql[i - 1] == ']' ||
                               sql[i - 1] == ')'))) {
            // a colon right after a name, number or bracket is an array slice, not a bind
            size_t j = i + 1;
            while (j < n && isIdentChar(sql[j])) ++j;
            std::string name(sql.substr(i + 1, j - i - 1));
            for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            // A repeated name reuses its slot: ":a = :b OR :A" becomes "$1 = $2 OR $1", with names
            // A and B.
            size_t index = 0;
            while (index < out.names.size() && out.names[index] != name) ++index;
            if (index == out.names.size()) out.names.push_back(name);
            out.text += '$';
            out.text += std::to_string(index + 1);
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

} // namespace zepra::db
