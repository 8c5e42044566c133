/*
 * Drives the rewriting of :name placeholders into numbered $1, $2 markers through a table of
 * cases. Each case gives the SQL, the expected text and the expected names in number order,
 * upper-cased and without repeats, so :Emp and :EMP share $1. Most of the table covers colons that
 * bind nothing, in literals, comments, casts, slices and dollar quotes, which must come through
 * unchanged.
 */
#include "common/db/named_params.h"

#include <gtest/gtest.h>

using zepra::db::translateNamedParams;

struct ParamCase {
    const char* label;
    const char* sql;
    const char* expected;
    // The name at index i belongs to marker i + 1; the list is empty when the statement binds
    // nothing.
    std::vector<std::string> names;
};

class NamedParams : public ::testing::TestWithParam<ParamCase> {};

TEST_P(NamedParams, Translates) {
    const auto& c = GetParam();
    auto t = translateNamedParams(c.sql);
    EXPECT_EQ(t.text, c.expected) << c.label;
    EXPECT_EQ(t.names, c.names) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedParams,
    ::testing::Values(
        ParamCase{"plain", "select * from t where a = :A and b = :b", "select * from t where a = $1 and b = $2", {"A", "B"}},
        ParamCase{"repeated name reuses number", "x = :Emp or y = :EMP or z = :emp2", "x = $1 or y = $1 or z = $2", {"EMP", "EMP2"}},
        ParamCase{"numeric name", "where k = :1", "where k = $1", {"1"}},
        ParamCase{"cast is not a bind", "select :a::date, x::text", "select $1::date, x::text", {"A"}},
        ParamCase{"colon inside literal", "select 'a:b :c' || :d", "select 'a:b :c' || $1", {"D"}},
        ParamCase{"doubled quote inside literal", "select 'it''s :x' , :y", "select 'it''s :x' , $1", {"Y"}},
        ParamCase{"escape string", "select E'\\' :x' , :y", "select E'\\' :x' , $1", {"Y"}},
        ParamCase{"quoted identifier", "select \"a:b\" from t where c = :c", "select \"a:b\" from t where c = $1", {"C"}},
        ParamCase{"line comment", "select 1 -- :nope\n, :yes", "select 1 -- :nope\n, $1", {"YES"}},
        ParamCase{"block comment", "select /* :nope */ :yes", "select /* :nope */ $1", {"YES"}},
        ParamCase{"dollar quoted body", "do $$ begin perform :x; end $$; select :y", "do $$ begin perform :x; end $$; select $1", {"Y"}},
        ParamCase{"tagged dollar quote", "select $f$ :x $f$, :y", "select $f$ :x $f$, $1", {"Y"}},
        ParamCase{"to_char mask with colons", "select to_char(d, 'HH24:MI:SS') from t where d > :d", "select to_char(d, 'HH24:MI:SS') from t where d > $1", {"D"}},
        ParamCase{"array slice is not a bind", "select a[1:2] from t", "select a[1:2] from t", {}},
        ParamCase{"unterminated literal kept", "select ':x", "select ':x", {}}),
    [](const auto& info) {
        // GoogleTest wants letters, digits and underscores in case names, so "numeric name" runs
        // as numeric_name. Two labels must not become equal this way, since case names have to be
        // unique.
        std::string n = info.param.label;
        for (auto& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });
