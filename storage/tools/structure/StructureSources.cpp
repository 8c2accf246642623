/*
 * Fills the four structure tables from EDIFACT directories, a table of service segments and the
 * pyx12 maps. WriteTo creates the tables first, because Writers prepares its INSERT statements
 * against them, then hands that one set of writers to WriteRelease, WriteService and WriteX12 in
 * turn. Each source is optional and is recognised by one file; Inputs uses the same tests. A row
 * is built by chained Text and Number calls in column order and ended by Insert. EDIFACT rows
 * carry useId 0, while in X12 rows it joins a message line to its elements and codes.
 */
#include "storage/tools/structure/StructureSources.h"

#include "storage/ProvisioningFiles.h"
#include "storage/tools/dictionary/SourceFile.h"
#include "storage/tools/dictionary/UntdidDirectory.h"
#include "storage/tools/structure/Pyx12Structure.h"
#include "storage/tools/structure/UntdidStructure.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

namespace nxdict {

namespace {

namespace fs = std::filesystem;

constexpr int kEdifact = 12;
constexpr int kX12 = 2;
const char *const kX12Folder = "x12/pyx12";

// The INSERT statements in Writers name no columns, so a column added or moved here also changes
// the placeholders there and the order of the calls that bind them. Plain CREATE TABLE fails on a
// database that already has these tables.
const char *const kSchema = R"sql(
CREATE TABLE structMessages (
    stdid       INTEGER,
    directory   TEXT,
    messageType TEXT,
    countId     INTEGER,
    depth       INTEGER,
    segmId      TEXT,
    groupNumber INTEGER,
    status      TEXT,
    maxUse      INTEGER,
    position    TEXT,
    loopId      TEXT,
    useId       INTEGER
);
CREATE TABLE structSegments (
    stdid     INTEGER,
    directory TEXT,
    segmId    TEXT,
    countId   INTEGER,
    elemId    TEXT,
    status    TEXT,
    repeats   INTEGER,
    type      TEXT,
    minLength INTEGER,
    maxLength INTEGER,
    useId     INTEGER,
    name      TEXT
);
CREATE TABLE structComponents (
    stdid     INTEGER,
    directory TEXT,
    elemId    TEXT,
    countId   INTEGER,
    subelemId TEXT,
    status    TEXT,
    type      TEXT,
    minLength INTEGER,
    maxLength INTEGER,
    useId     INTEGER,
    name      TEXT
);
CREATE TABLE structCodes (
    stdid     INTEGER,
    directory TEXT,
    elemId    TEXT,
    code      TEXT,
    useId     INTEGER
);
)sql";

//! The service segments hold for every EDIFACT directory; their rows carry this directory name.
const char *const kServiceDirectory = "service";
const char *const kServiceFile = "edifact/service-structure.tsv";

// One EDIFACT directory, with file names relative to `folder`. Code lists come in one of two ways:
// D.96A names two files in `oldCodeLists` and has a null `release`; D.01B has no old lists and
// passes "01B" to UntdidDirectory.
struct Release {
    const char *directory; //!< "D.96A", as UNH names it (version "D", release "96A")
    const char *folder;
    const char *segmentFile;
    const char *messageFolder;
    std::vector<const char *> oldCodeLists; //!< code lists in the layout before D.99A
    const char *release;                    //!< for the dictionary's reader of the later layout
};

const Release kReleases[] = {
    {"D.96A", "untdid-d96a", "TRSD.96A", "TRMD", {"UNCL-1.96A", "UNCL-2.96A"}, nullptr},
    {"D.01B", "untdid-d01b", "EDSD.01B", "EDMD", {}, "01B"},
};

struct CloseStatement {
    void operator()(sqlite3_stmt *statement) const noexcept { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, CloseStatement>;

// One prepared INSERT used for many rows. `index` counts the parameters bound so far, so calls
// must follow the column order, and Insert must close a row before the next begins.
class Rows {
public:
    Rows(sqlite3 *db, const char *sql) : db(db) {
        sqlite3_stmt *handle = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &handle, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        statement.reset(handle);
    }
    Rows &Text(const std::string &text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Callers pass temporaries, such as
        // the one-letter usage string in WriteX12, that are gone by the time Insert runs in a
        // later statement.
        sqlite3_bind_text(statement.get(), ++index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Rows &Number(long long number) {
        sqlite3_bind_int64(statement.get(), ++index, number);
        return *this;
    }
    // An INSERT returns no rows, so success is SQLITE_DONE. The reset is needed before new values
    // can be bound; clearing the bindings makes a parameter left out of the next row NULL instead
    // of a repeat of this row's value.
    void Insert() {
        if (sqlite3_step(statement.get()) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(statement.get());
        sqlite3_clear_bindings(statement.get());
        index = 0;
    }

private:
    sqlite3 *db;
    Statement statement;
    int index = 0;
};

//! The message files of a folder, sorted by name so that the rows do not depend on the file system's order.
std::vector<fs::path> MessageFiles(const fs::path &folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The segment file stands for the whole release: once it is there, the release's other files are
// read without a test of their own.
bool Present(const fs::path &folder, const Release &release) {
    return nxsl::IsRegularFile(folder / release.folder / release.segmentFile);
}

struct Writers {
    Rows message, segment, component, code;
    explicit Writers(sqlite3 *db)
        : message(db, "INSERT INTO structMessages VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          segment(db, "INSERT INTO structSegments VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          component(db, "INSERT INTO structComponents VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          code(db, "INSERT INTO structCodes VALUES (?, ?, ?, ?, ?)") {}
};

void WriteRelease(Writers &out, const fs::path &folder, const Release &release) {
    const fs::path base = folder / release.folder;
    UntdidStructure structure;
    structure.ReadSegments(base / release.segmentFile);
    for (const fs::path &file : MessageFiles(base / release.messageFolder))
        structure.ReadMessage(file);
    for (const char *name : release.oldCodeLists)
        structure.ReadOldCodeLists(base / name);

    const std::string directory = release.directory;
    for (const auto &message : structure.Messages()) {
        int count = 0;
        for (const auto &line : message.table) {
            out.message.Number(kEdifact).Text(directory).Text(message.type).Number(++count).Number(line.depth);
            // Group 0 marks a segment line. The unused field of the pair gets an empty string, not
            // NULL or 0, and SQLite keeps that as text even in the INTEGER column groupNumber, so
            // queries must compare with ''.
            if (line.group == 0)
                out.message.Text(line.tag).Text("");
            else
                out.message.Text("").Number(line.group);
            out.message.Text(line.mandatory ? "M" : "C").Number(line.maxUse).Text(line.position).Text("").Number(0);
            out.message.Insert();
        }
    }
    // Ids of composites whose components are already written. Several segments can use one
    // composite, and structComponents has no segment column, so writing it again would only repeat
    // its rows.
    std::set<std::string> composites;
    for (const auto &segment : structure.Segments()) {
        int count = 0;
        for (const auto &use : segment.positions) {
            out.segment.Number(kEdifact).Text(directory).Text(segment.tag).Number(++count).Text(use.id);
            out.segment.Text(use.mandatory ? "M" : "C").Number(use.repeats).Text(use.format.type);
            out.segment.Number(use.format.minLength).Number(use.format.maxLength).Number(0).Text("").Insert();
            if (use.components.empty() || !composites.insert(use.id).second)
                continue;
            int position = 0;
            for (const auto &component : use.components) {
                out.component.Number(kEdifact).Text(directory).Text(use.id).Number(++position).Text(component.id);
                out.component.Text(component.mandatory ? "M" : "C").Text(component.format.type);
                out.component.Number(component.format.minLength).Number(component.format.maxLength).Number(0);
                out.component.Text("").Insert();
            }
        }
    }
    const auto writeCodes = [&](const std::string &id, const auto &codes) {
        for (const auto &code : codes)
            out.code.Number(kEdifact).Text(directory).Text(id).Text(code).Number(0).Insert();
    };
    for (const auto &list : structure.CodeLists())
        writeCodes(list.elementId, list.codes);
    // UntdidDirectory reads the segment, composite, element and code files of the release and
    // throws if one is missing, although just the code lists are used here. The meanings are
    // dropped, as structCodes has no column for them.
    if (release.release != nullptr) {
        UntdidDirectory later;
        later.Read(base, release.release);
        for (const auto &list : later.CodeLists()) {
            std::vector<std::string> codes;
            for (const auto &code : list.codes)
                codes.push_back(code.code);
            writeCodes(list.elementId, codes);
        }
    }
}

//! The service segments: "UNH 2 1 0065 M 1 an..6" (segment, position, component or 0 for the element itself,
//! id, status, repeats, format).
void WriteService(Writers &out, const fs::path &file) {
    std::ifstream in = OpenSource(file);
    std::string line;
    std::getline(in, line); // header
    std::set<std::string> composites;
    // Id of the last element row. A component row does not name its composite, so it must follow
    // the row that does: "UNH 2 1 0065" belongs to the id given by the row for UNH, position 2,
    // component 0.
    std::string composite;
    for (int number = 2; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::vector<std::string> f;
        // Splits at tabs and keeps empty fields, so a line ending in a tab still has its last,
        // empty one. The count of 7 below depends on this: a row without a format is valid and
        // keeps the default Format.
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        UntdidStructure::Format format;
        if (f.size() != 7 || (!f[6].empty() && !UntdidStructure::ParseFormat(f[6], format)))
            throw std::runtime_error(nxsl::PathText(file) + ":" + std::to_string(number) + ": unreadable line");
        if (f[2] == "0") {
            out.segment.Number(kEdifact).Text(kServiceDirectory).Text(f[0]).Number(std::stoi(f[1])).Text(f[3]);
            out.segment.Text(f[4]).Number(std::stoi(f[5])).Text(format.type).Number(format.minLength);
            out.segment.Number(format.maxLength).Number(0).Text("").Insert();
            composite = f[3];
        } else if (composites.insert(composite + "/" + f[2]).second) {
            // Reached once for each composite and component number, such as "S009/1", however many
            // segments use the composite. The segment, its position and the repeats are not
            // stored, as structComponents has no column for them.
            out.component.Number(kEdifact).Text(kServiceDirectory).Text(composite).Number(std::stoi(f[2]));
            out.component.Text(f[3]).Text(f[4]).Text(format.type).Number(format.minLength);
            out.component.Number(format.maxLength).Number(0).Text("").Insert();
        }
    }
}

//! The X12 transaction sets of the pyx12 maps. Every segment use has definitions of its own (a guide gives each
//! use its own element usage and codes): its number in the directory, `useId`, ties the structMessages line to
//! its structSegments, structComponents and structCodes rows. A loop's line carries a number of its own in
//! `groupNumber` (1, 2, ... in the set) and its id in `loopId`; codes are stored under the element's position
//! label ("NM101", "CLM05-01"), composites' components under the composite's label ("CLM05").
void WriteX12(Writers &out, const fs::path &folder) {
    Pyx12Structure structure;
    structure.Read(folder);
    std::map<std::string, long> uses; // the last use number of each directory
    for (const auto &set : structure.Transactions()) {
        int count = 0, loops = 0;
        for (const auto &line : set.lines) {
            // Numbers run on through all sets of a directory, because structSegments names the
            // directory but not the set: if the first set has 40 segment lines, the next set's
            // first segment gets 41. Loop lines have no elements and get 0.
            const long use = line.tag.empty() ? 0 : ++uses[set.directory];
            out.message.Number(kX12).Text(set.directory).Text(set.type).Number(++count).Number(line.depth);
            if (line.tag.empty())
                out.message.Text("").Number(++loops);
            else
                out.message.Text(line.tag).Text("");
            // Message lines reduce the usage to M or C, while the element and component rows below
            // keep its letter R, S or N, so the status columns differ for X12.
            out.message.Text(line.required ? "M" : "C").Number(line.maxUse).Text(line.position).Text(line.loop);
            out.message.Number(use).Insert();
            int position = 0;
            for (const auto &element : line.elements) {
                out.segment.Number(kX12).Text(set.directory).Text(line.tag).Number(++position).Text(element.id);
                out.segment.Text(std::string(1, element.usage)).Number(1).Text(element.type);
                out.segment.Number(element.minLength).Number(element.maxLength).Number(use).Text(element.name);
                out.segment.Insert();
                // Built from the tag and the place in the list: NM1 at position 1 gives "NM101",
                // at position 10 "NM110".
                const std::string label = line.tag + (position < 10 ? "0" : "") + std::to_string(position);
                for (const auto &code : element.codes)
                    out.code.Number(kX12).Text(set.directory).Text(label).Text(code).Number(use).Insert();
                int part = 0;
                for (const auto &component : element.components) {
                    // elemId holds the label, not the composite's id, which is already in the
                    // structSegments row. Two positions of one segment that use the same composite
                    // thus stay apart.
                    out.component.Number(kX12).Text(set.directory).Text(label).Number(++part);
                    out.component.Text(component.id).Text(std::string(1, component.usage)).Text(component.type);
                    out.component.Number(component.minLength).Number(component.maxLength).Number(use);
                    out.component.Text(component.name).Insert();
                    // For the fifth element of CLM the label is "CLM05", and its first component
                    // gives "CLM05-01".
                    const std::string partLabel = label + (part < 10 ? "-0" : "-") + std::to_string(part);
                    for (const auto &code : component.codes) {
                        out.code.Number(kX12).Text(set.directory).Text(partLabel).Text(code).Number(use);
                        out.code.Insert();
                    }
                }
            }
        }
    }
}

} // namespace

// Follows the order of WriteTo, so a release or other source that is skipped there adds nothing
// here.
std::vector<fs::path> StructureSources::Inputs() const {
    std::vector<fs::path> inputs;
    for (const Release &release : kReleases) {
        if (!Present(folder, release))
            continue;
        const fs::path base = folder / release.folder;
        inputs.push_back(base / release.segmentFile);
        for (const fs::path &file : MessageFiles(base / release.messageFolder))
            inputs.push_back(file);
        for (const char *name : release.oldCodeLists)
            inputs.push_back(base / name);
    }
    if (nxsl::IsRegularFile(folder / kServiceFile))
        inputs.push_back(folder / kServiceFile);
    // Finding the map files means parsing maps.xml, so even this listing throws when that file is
    // unreadable.
    if (nxsl::IsRegularFile(folder / kX12Folder / "maps.xml")) {
        for (const fs::path &file : Pyx12Structure::Inputs(folder / kX12Folder))
            inputs.push_back(file);
    }
    return inputs;
}

// Opens no transaction of its own. With no source present the four tables are still created and
// stay empty.
void StructureSources::WriteTo(sqlite3 *db) const {
    char *error = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text belongs to SQLite, so it is copied before sqlite3_free releases it.
        const std::string message = error ? error : "SQL failure";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
    Writers out(db);
    for (const Release &release : kReleases) {
        if (Present(folder, release))
            WriteRelease(out, folder, release);
    }
    if (nxsl::IsRegularFile(folder / kServiceFile))
        WriteService(out, folder / kServiceFile);
    if (nxsl::IsRegularFile(folder / kX12Folder / "maps.xml"))
        WriteX12(out, folder / kX12Folder);
}

} // namespace nxdict
