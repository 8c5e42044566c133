#pragma once
// Oracle-style ":NAME" binds turned into PostgreSQL "$n" placeholders.
#include <string>
#include <string_view>
#include <vector>

namespace zepra::db {

struct TranslatedSql {
    std::string text;                ///< the statement with $1, $2… in place of :NAME
    std::vector<std::string> names;  ///< parameter names in $n order, upper case
};

/// Replaces every ":NAME" bind (letters, digits, underscore) with "$n"; the same name always
/// gets the same number. Colons inside string literals, quoted identifiers, dollar-quoted
/// bodies and comments, and the "::" cast operator, are left alone.
TranslatedSql translateNamedParams(std::string_view sql);

} // namespace zepra::db
