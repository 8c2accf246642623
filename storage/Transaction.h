#pragma once

namespace nxsl {

class Connection;

//! A transaction on a Connection that is rolled back when the guard is destroyed without Commit, so an
//! exception part way through a group of statements leaves the database as it was.
class Transaction {
public:
    enum class Mode {
        Deferred,  //!< "BEGIN": locks are taken by the first read or write.
        Immediate, //!< "BEGIN IMMEDIATE": the write lock is taken at once, before anything is read.
    };

    //! Begins the transaction; throws ExceptionSl when it cannot (after the connection's busy timeout).
    explicit Transaction(Connection &connection, Mode mode = Mode::Immediate);
    //! Rolls back unless committed.
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    //! Commits; throws ExceptionSl when SQLite refuses, and the destructor then rolls back.
    void Commit();

private:
    Connection &connection;
    bool open = false;
};

} // namespace nxsl
