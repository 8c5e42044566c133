/*
 * Sends the transaction and savepoint commands for guards whose flags, set at construction, decide
 * whether any later call does anything.
 */
#include "transaction.h"

namespace zepra::db {

Transaction::Transaction(const Connection& conn) : conn_(conn) {
    if (!conn_.inTransaction()) {
        conn_.executeScript("BEGIN");
        owner_ = true;
    }
}

Transaction::~Transaction() {
    if (owner_ && !done_) {
        // An exception leaving a destructor would terminate the program.
        try {
            if (conn_.isOpen()) conn_.executeScript("ROLLBACK");
        } catch (...) {
            // a lost connection has rolled back already
        }
    }
}

void Transaction::commit() {
    if (owner_ && !done_) {
        // Marked before the command runs, so a COMMIT that throws isn't followed by a ROLLBACK
        // from the destructor.
        done_ = true;
        conn_.executeScript("COMMIT");
    }
}

void Transaction::rollback() {
    if (owner_ && !done_) {
        done_ = true;
        conn_.executeScript("ROLLBACK");
    }
}

Savepoint::Savepoint(const Connection& conn, std::string name) : conn_(conn), name_(std::move(name)) {
    // PostgreSQL rejects SAVEPOINT outside a transaction block, so the guard stays inactive there.
    if (conn_.inTransaction()) {
        conn_.executeScript("SAVEPOINT " + name_);
        active_ = true;
    }
}

Savepoint::~Savepoint() {
    if (active_) {
        try {
            // Rolling back to a savepoint leaves it defined; the RELEASE then removes it.
            conn_.executeScript("ROLLBACK TO SAVEPOINT " + name_);
            conn_.executeScript("RELEASE SAVEPOINT " + name_);
        } catch (...) {
        }
    }
}

void Savepoint::release() {
    if (active_) {
        active_ = false;
        conn_.executeScript("RELEASE SAVEPOINT " + name_);
    }
}

} // namespace zepra::db
