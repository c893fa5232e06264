#pragma once

#include "core/base/expected.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// Small owners over SQLite's C API: a connection, a prepared statement and a transaction, each
// released when it goes, and every failure an Error that names what failed. One thread uses a
// connection and its statements at a time.
namespace sqlite {

enum class Access { ReadOnly, ReadWrite };

// A prepared statement: Bind the parameters (1-based), then Step through the rows, reading the
// columns (0-based) of the current one. Reset makes it ready to run again with new values.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::string_view text);  // as text
    Statement& BindBytes(int index,
                         std::string_view bytes);  // as a blob: any bytes, kept as they are
    Statement& BindNull(int index);
    Statement& Bind(int index, const std::optional<double>& value);

    // True with a row to read, false when done; an Error when the statement failed.
    Expected<bool> Step();
    // Runs the statement to its end, ignoring rows.
    Expected<void> Run();
    // Steps through the rows, handing each to `visit` (false stops early), then resets the
    // statement, keeping its bindings.
    Expected<void> ForEachRow(const std::function<bool(const Statement&)>& visit);
    void Reset();

    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::optional<double> OptionalReal(int column) const;
    bool IsNull(int column) const;
    // Text or blob, as the bytes stored.
    std::string Bytes(int column) const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

class Connection {
public:
    // Opens the database file at `path`; ReadWrite creates it when it is missing. A connection
    // waits at most `busyMilliseconds` for another connection's lock.
    static Expected<Connection> Open(const std::filesystem::path& path, Access access,
                                     int busyMilliseconds);

    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Expected<Statement> Prepare(std::string_view sql) const;
    // Runs one or more statements that return no rows.
    Expected<void> Execute(const std::string& sql) const;
    // The row id of the last row inserted through this connection.
    std::int64_t LastInsertId() const;
    // The first column of the first row of `sql` as a number.
    Expected<std::int64_t> QueryInt(const std::string& sql) const;

    // The failure `result` of a call on `db` as an Error: a busy or locked database is Busy, a
    // file that is no database Unsupported, a damaged one Damaged; others name `what` failed.
    static Error ErrorOf(sqlite3* db, int result, const std::string& what);

    sqlite3* Handle() const { return db_; }

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

// A transaction that rolls back unless committed. Begin takes the write lock at once
// (BEGIN IMMEDIATE), so a second writer is refused before it reads anything.
class Transaction {
public:
    static Expected<Transaction> Begin(const Connection& connection);

    Transaction() = default;
    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;

    Expected<void> Commit();

private:
    void Rollback();
    explicit Transaction(const Connection* connection) : connection_(connection) {}
    const Connection* connection_ = nullptr;  // null once committed or rolled back
};

}  // namespace sqlite
