#pragma once
// Database errors: the server's message and SQLSTATE travel together so the error window can
// translate the text and callers can react to a kind of failure by type.
#include <stdexcept>
#include <string>

namespace zepra::db {

class DbError : public std::runtime_error {
public:
    DbError(const std::string& message, std::string sqlstate, std::string detail = {},
            std::string hint = {});

    /// Five-character SQLSTATE, empty when the failure came from the client side.
    const std::string& sqlstate() const noexcept { return sqlstate_; }
    /// The server's primary message, without the "ERROR:" prefix.
    std::string serverMessage() const { return what(); }
    const std::string& detail() const noexcept { return detail_; }
    const std::string& hint() const noexcept { return hint_; }

private:
    std::string sqlstate_;
    std::string detail_;
    std::string hint_;
};

/// Connection missing, refused or lost (SQLSTATE class 08, or no server answer at all).
class ConnectionError : public DbError {
public:
    using DbError::DbError;
};

/// Integrity constraint violations (SQLSTATE class 23).
class ConstraintViolation : public DbError {
public:
    using DbError::DbError;
};

class UniqueViolation : public ConstraintViolation {
public:
    using ConstraintViolation::ConstraintViolation;
};

class ForeignKeyViolation : public ConstraintViolation {
public:
    using ConstraintViolation::ConstraintViolation;
};

/// A statement that names an unknown table, column, function or sequence (42P01, 42703, 42883…).
class UndefinedObject : public DbError {
public:
    using DbError::DbError;
};

/// Misuse of the data layer itself (unknown field, missing parameter, no current row).
class UsageError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// Throws the DbError subclass that matches the SQLSTATE.
[[noreturn]] void throwDbError(const std::string& message, const std::string& sqlstate,
                               const std::string& detail = {}, const std::string& hint = {});

} // namespace zepra::db
