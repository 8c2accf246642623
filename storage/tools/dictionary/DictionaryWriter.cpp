/*
 * Creates the dictionary database through SQLite and fills it with prepared INSERT statements. The
 * constructor applies the schema, opens a transaction and prepares one statement per table; the
 * row methods bind their values and run Step. Finish writes the header marks and commits, so it is
 * called once, after the last row. If the writer is destroyed before that, closing the connection
 * rolls the rows back.
 */
#include "storage/tools/dictionary/DictionaryWriter.h"

#include "storage/Provisioning.h"
#include "storage/ProvisioningFiles.h"

#include <sqlite3.h>

#include <stdexcept>

namespace nxdict {

namespace {

// Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the text, so the caller's
// string need not outlive the call. An empty string is stored as empty text, not as NULL.
void Bind(sqlite3_stmt *statement, int index, const std::string &text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

void DictionaryWriter::CloseDatabase::operator()(sqlite3 *handle) const noexcept {
    sqlite3_close(handle);
}

void DictionaryWriter::FinalizeStatement::operator()(sqlite3_stmt *statement) const noexcept {
    sqlite3_finalize(statement);
}

DictionaryWriter::DictionaryWriter(const std::filesystem::path &path) {
    sqlite3 *handle = nullptr;
    const std::string text = nxsl::PathText(path);
    const int opened = sqlite3_open_v2(text.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands out a handle even when opening fails, and it must be closed too, so
    // `db` takes it before the result is checked.
    db.reset(handle);
    if (opened != SQLITE_OK) {
        std::string message = "cannot create ";
        message += text;
        throw std::runtime_error(message);
    }
    // Freed space is zeroed, whatever the SQLite library's default, so that the same rows give the same bytes on
    // every platform.
    Execute("PRAGMA secure_delete = ON");
    // The tables must exist before the INSERT statements below can be prepared.
    Execute(std::string(nxsl::DictionarySchemaSql()).c_str());
    Execute("BEGIN");
    segment = Prepare("INSERT INTO ediSegments (segmName, segmId, stdid) VALUES (?, ?, ?)");
    element = Prepare("INSERT INTO ediElements (elemId, elemName, segmId, countId, stdid) VALUES (?, ?, ?, ?, ?)");
    subElement = Prepare("INSERT INTO ediSubelements (elemId, subelemId, countId) VALUES (?, ?, ?)");
    definition = Prepare("INSERT INTO ediDefinitions (elemId, definition, code) VALUES (?, ?, ?)");
}

// Members are destroyed in reverse order of declaration, so the statements are finalized before
// `db` closes. sqlite3_close refuses a connection that still has open statements, so `db` has to
// stay declared first.
DictionaryWriter::~DictionaryWriter() = default;

void DictionaryWriter::Segment(const std::string &name, const std::string &tag, int standard) {
    Bind(segment.get(), 1, name);
    Bind(segment.get(), 2, tag);
    sqlite3_bind_int(segment.get(), 3, standard);
    Step(segment.get());
}

void DictionaryWriter::Element(const std::string &id, const std::string &name, const std::string &tag, int position,
                               std::optional<int> standard) {
    Bind(element.get(), 1, id);
    Bind(element.get(), 2, name);
    Bind(element.get(), 3, tag);
    sqlite3_bind_int(element.get(), 4, position);
    if (standard)
        sqlite3_bind_int(element.get(), 5, *standard);
    else
        sqlite3_bind_null(element.get(), 5);
    Step(element.get());
}

void DictionaryWriter::SubElement(const std::string &compositeId, const std::string &componentId, int position) {
    Bind(subElement.get(), 1, compositeId);
    Bind(subElement.get(), 2, componentId);
    sqlite3_bind_int(subElement.get(), 3, position);
    Step(subElement.get());
}

// The meaning comes before the code; both are strings, so the compiler does not notice a swap.
void DictionaryWriter::Definition(const std::string &elementId, const std::string &meaning, const std::string &code) {
    Bind(definition.get(), 1, elementId);
    Bind(definition.get(), 2, meaning);
    Bind(definition.get(), 3, code);
    Step(definition.get());
}

void DictionaryWriter::Finish(std::uint32_t stamp) {
    // The header tells the programs' dictionaries from others, and which sources made this one.
    const std::string header =
        "PRAGMA application_id = " + std::to_string(static_cast<std::int32_t>(nxsl::kDictionaryMark)) +
        "; PRAGMA user_version = " + std::to_string(static_cast<std::int32_t>(stamp));
    // Set inside the transaction, the marks reach the file together with the rows or not at all.
    Execute(header.c_str());
    Execute("COMMIT");
}

void DictionaryWriter::Execute(const char *sql) {
    char *error = nullptr;
    if (sqlite3_exec(db.get(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text belongs to SQLite, so it is copied before being freed.
        std::string message = error ? error : "SQL failure";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

DictionaryWriter::Statement DictionaryWriter::Prepare(const char *sql) {
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.get()));
    return Statement(statement);
}

void DictionaryWriter::Step(sqlite3_stmt *statement) {
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db.get()));
    // A statement must be reset before it can be bound again. Resetting keeps the old values, so
    // they are cleared separately and cannot slip into the next row.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

} // namespace nxdict
