#include "storage/Transaction.h"

#include "storage/Connection.h"
#include "storage/ExceptionSl.h"

#include <sqlite3.h>

namespace nxsl {

namespace {

// Execute returns a failure without SQLite's message instead of throwing; a transaction must not go on then.
void Require(const Connection &connection, int result, const char *statement) {
    if (result != SQLITE_OK)
        throw connection.Failure(result, {}, statement);
}

} // namespace

Transaction::Transaction(Connection &connection, Mode mode) : connection(connection) {
    if (mode == Mode::Immediate)
        Require(connection, connection.BeginImmediate(), "BEGIN IMMEDIATE");
    else
        Require(connection, connection.Begin(), "BEGIN");
    open = true;
}

Transaction::~Transaction() {
    if (!open)
        return;
    try {
        connection.Rollback();
    } catch (const ExceptionSl &) {
        // SQLite may already have rolled back on its own (a failed COMMIT, a full disk); closing the
        // connection discards whatever is left.
    }
}

void Transaction::Commit() {
    Require(connection, connection.Commit(), "COMMIT");
    open = false;
}

} // namespace nxsl
