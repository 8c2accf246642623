#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace nxdict {

//! Writes the four tables of a new edid.db: creates the database with the program's dictionary schema and
//! appends rows in the order they are given, in one transaction. Element ids are written as given, so callers
//! pass them with their standard's prefix ("X12:98", "UN:3035").
class DictionaryWriter {
public:
    //! Creates `path` (which must not exist, or be empty) with the dictionary tables. Throws std::runtime_error.
    explicit DictionaryWriter(const std::filesystem::path &path);
    ~DictionaryWriter();

    DictionaryWriter(const DictionaryWriter &) = delete;
    DictionaryWriter &operator=(const DictionaryWriter &) = delete;

    void Segment(const std::string &name, const std::string &tag, int standard);
    //! `standard` empty: the row holds for both standards.
    void Element(const std::string &id, const std::string &name, const std::string &tag, int position,
                 std::optional<int> standard);
    void SubElement(const std::string &compositeId, const std::string &componentId, int position);
    void Definition(const std::string &elementId, const std::string &meaning, const std::string &code);
    //! Marks the database as a dictionary of the programs' own (nxsl::kDictionaryMark) made from the sources of
    //! `stamp`, and commits the rows; without it the destructor leaves the tables empty.
    void Finish(std::uint32_t stamp);
    //! The database being written, for the tables that other conversions add in the same transaction.
    sqlite3 *Database() const { return db.get(); }

private:
    struct CloseDatabase {
        void operator()(sqlite3 *db) const noexcept;
    };
    struct FinalizeStatement {
        void operator()(sqlite3_stmt *statement) const noexcept;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

    void Execute(const char *sql);
    Statement Prepare(const char *sql);
    void Step(sqlite3_stmt *statement);

    std::unique_ptr<sqlite3, CloseDatabase> db;
    Statement segment, element, subElement, definition;
};

} // namespace nxdict
