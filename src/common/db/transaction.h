#pragma once
// Scoped transactions. A guard starts a transaction unless one is already active on the
// connection; only the guard that started it commits or rolls it back, so an operation can
// run on its own or inside a caller's transaction without knowing which.
#include "connection.h"

namespace zepra::db {

class Transaction {
public:
    /// Starts a transaction unless the connection already has one open.
    explicit Transaction(const Connection& conn);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    /// Rolls back a transaction this guard started and did not commit.
    ~Transaction();

    /// Commits when this guard started the transaction; otherwise leaves it to its owner.
    void commit();
    /// Rolls back now when this guard started the transaction.
    void rollback();
    /// Whether this guard began the transaction (and so ends it).
    bool owner() const noexcept { return owner_; }

private:
    const Connection& conn_;
    bool owner_ = false;
    bool done_ = false;
};

/// A savepoint inside the current transaction, for a step whose failure the caller catches
/// and survives (PostgreSQL otherwise aborts the whole transaction on the first error).
class Savepoint {
public:
    explicit Savepoint(const Connection& conn, std::string name = "zepra_sp");
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    /// Rolls back to the savepoint unless released.
    ~Savepoint();
    void release();

private:
    const Connection& conn_;
    std::string name_;
    bool active_ = false;
};

} // namespace zepra::db
