/*
 * Wraps the SQLite C API in move-only owners: Connection owns the database handle, Statement a
 * prepared statement beside its connection's raw handle, and Transaction an open BEGIN IMMEDIATE
 * on a Connection it points to. Step, Prepare, Execute and Open turn SQLite's result codes into
 * this program's Error through ErrorOf, with the head of the SQL text as context. Statements are
 * reused: Run and ForEachRow reset them when they finish, and Run also clears their bindings. A
 * Transaction holds the address of its Connection object, so that object must stay in place while
 * the transaction lives.
 */
#include "core/catalogue/sqlitedatabase.h"

#include <sqlite3.h>

#include <utility>

namespace sqlite {

Statement::~Statement() {
    // Finalizing a null handle, as a move leaves, does nothing.
    sqlite3_finalize(statement_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held before is finalized before the other's is taken.
        sqlite3_finalize(statement_);
        db_ = other.db_;
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

// Binding fails only for an index outside the statement or out of memory; both are faults of
// the program that the next Step reports.
Statement& Statement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    sqlite3_bind_double(statement_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may point at a temporary that dies
    // right after the call.
    sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::BindBytes(int index, std::string_view bytes) {
    // Stored as a blob, byte for byte, unlike Bind's UTF-8 text; SQLite never finds a blob equal
    // to a text value of the same bytes.
    sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindNull(int index) {
    sqlite3_bind_null(statement_, index);
    return *this;
}

Statement& Statement::Bind(int index, const std::optional<double>& value) {
    return value ? Bind(index, *value) : BindNull(index);
}

Expected<bool> Statement::Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    // The text is copied before the reset. Cutting at the first parenthesis turns "INSERT INTO
    // fixes (offset, ..." into "INSERT INTO fixes "; text without one is kept whole.
    const std::string sql = sqlite3_sql(statement_) ? sqlite3_sql(statement_) : "";
    sqlite3_reset(statement_);
    return Connection::ErrorOf(db_, result, sql.substr(0, sql.find('(')));
}

// Steps until done, discarding any rows, then resets and clears the bindings, so the next run must
// bind every parameter again. After a failure, Step has reset the statement but its bindings
// remain.
Expected<void> Statement::Run() {
    while (true) {
        const Expected<bool> row = Step();
        if (!row) {
            return row.error();
        }
        if (!*row) {
            Reset();
            return {};
        }
    }
}

Expected<void> Statement::ForEachRow(const std::function<bool(const Statement&)>& visit) {
    while (true) {
        const Expected<bool> row = Step();
        if (!row) {
            return row.error();
        }
        // Stops when the rows run out or `visit` returns false; either way the statement is reset
        // but keeps its bindings, so it can be stepped again with the same parameters.
        if (!*row || !visit(*this)) {
            sqlite3_reset(statement_);
            return {};
        }
    }
}

void Statement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

// A NULL column reads as 0 here and as 0.0 in Real; only OptionalReal and IsNull tell NULL apart.
std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double Statement::Real(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::optional<double> Statement::OptionalReal(int column) const {
    return IsNull(column) ? std::nullopt : std::optional<double>(Real(column));
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string Statement::Bytes(int column) const {
    const void* bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    // SQLite gives a null pointer for an empty blob as well as for NULL, so both read as an empty
    // string.
    return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), size);
}

Expected<Connection> Connection::Open(const std::filesystem::path& path, Access access,
                                      int busyMilliseconds) {
    sqlite3* db = nullptr;
    // With NOMUTEX the connection does no locking of its own, so only one thread at a time may use
    // it.
    const int flags = (access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                                  : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    const int result = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // The handle is owned at once, because sqlite3_open_v2 can return one even when it fails; it
    // is closed when `connection` goes away, after ErrorOf has read its message.
    Connection connection(db);
    if (result != SQLITE_OK) {
        return ErrorOf(db, result, path.string());
    }
    // ErrorOf masks the extended codes turned on here back to their primary code.
    sqlite3_extended_result_codes(db, 1);
    // A lock held by another connection is waited on for up to busyMilliseconds before SQLITE_BUSY
    // comes back, which ErrorOf reports as Busy.
    sqlite3_busy_timeout(db, busyMilliseconds);
    return connection;
}

Connection::~Connection() {
    // sqlite3_close_v2 accepts a null handle, and with statements still unfinalized it closes only
    // once the last of them is finalized.
    sqlite3_close_v2(db_);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Expected<Statement> Connection::Prepare(std::string_view sql) const {
    sqlite3_stmt* statement = nullptr;
    // Passing the length lets `sql` be a view without a terminator; PERSISTENT tells SQLite the
    // statement will be kept and reused.
    const int result = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (result != SQLITE_OK) {
        return ErrorOf(db_, result, std::string(sql.substr(0, sql.find('('))));
    }
    return Statement(db_, statement);
}

Expected<void> Connection::Execute(const std::string& sql) const {
    // sqlite3_exec runs each statement of the text in turn and stops at the first failure, so one
    // call runs a migration's several statements.
    const int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        return ErrorOf(db_, result, sql.substr(0, sql.find_first_of("(;")));
    }
    return {};
}

std::int64_t Connection::LastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

Expected<std::int64_t> Connection::QueryInt(const std::string& sql) const {
    Expected<Statement> statement = Prepare(sql);
    if (!statement) {
        return statement.error();
    }
    const Expected<bool> row = statement->Step();
    if (!row) {
        return row.error();
    }
    // A query without rows reads as 0, the same as a row holding 0 or NULL.
    return *row ? statement->Int(0) : 0;
}

Error Connection::ErrorOf(sqlite3* db, int result, const std::string& what) {
    // Without a handle SQLite's generic text for the code is used.
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    // The mask drops the extended part, so SQLITE_BUSY_SNAPSHOT (517) maps like SQLITE_BUSY (5).
    switch (result & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {ErrorCode::Busy, "locked by another writer (" + message + ")"};
        case SQLITE_NOTADB:
            return {ErrorCode::Unsupported, "not an SQLite database"};
        case SQLITE_CORRUPT:
            return {ErrorCode::Damaged, "the database is damaged (" + message + ")"};
        case SQLITE_CANTOPEN:
            return {ErrorCode::NotReadable, "cannot open it (" + message + ")"};
        case SQLITE_FULL:
            return {ErrorCode::NoSpace, message};
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_PERM:
            return {ErrorCode::WriteFailed, message};
        // Any other code, a syntax error among them, is reported with the head of the SQL text.
        default:
            return {ErrorCode::InvalidArgument, what + ": " + message};
    }
}

Expected<Transaction> Transaction::Begin(const Connection& connection) {
    // IMMEDIATE takes the write lock now, so a second writer fails here after the busy timeout
    // rather than at its first write.
    if (Expected<void> begun = connection.Execute("BEGIN IMMEDIATE"); !begun) {
        return begun.error();
    }
    return Transaction(&connection);
}

Transaction::~Transaction() {
    // A transaction neither committed nor rolled back is rolled back when it goes away, and a
    // failing ROLLBACK is ignored.
    Rollback();
}

void Transaction::Rollback() {
    if (connection_ != nullptr) {
        (void)std::exchange(connection_, nullptr)->Execute("ROLLBACK");
    }
}

Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        // Assigning over a live transaction rolls it back first.
        Rollback();
        connection_ = std::exchange(other.connection_, nullptr);
    }
    return *this;
}

Expected<void> Transaction::Commit() {
    // connection_ is cleared first so the destructor does not roll back after the COMMIT; a failed
    // COMMIT is rolled back here instead.
    const Connection* connection = std::exchange(connection_, nullptr);
    if (Expected<void> committed = connection->Execute("COMMIT"); !committed) {
        (void)connection->Execute("ROLLBACK");
        return committed;
    }
    return {};
}

}  // namespace sqlite
