#include "storage/TableMappings.h"

#include "storage/Connection.h"
#include "storage/ExceptionEdi.h"
#include "storage/Query.h"
#include "storage/Transaction.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

namespace nxedi {

namespace {

//! The stores of one process (a folder of files translated on several threads) take turns here, loads side by
//! side, a save alone, rather than in SQLite's busy handler, which polls with growing sleeps: each one starts as
//! soon as what stands in its way ends. Stores of other processes still wait for each other in the database.
std::shared_mutex &StoreAccess() {
    static std::shared_mutex access;
    return access;
}

const char *const KeyNotDefined = "Identity or map name is not defined.";

//! A map that would grow past TableMappings::kMaxFields.
[[noreturn]] void ThrowMapTooLarge() {
    const std::string most = std::to_string(TableMappings::kMaxFields);
    throw ExceptionEdi("The translation map would hold more than " + most + " fields: a map holds at most " + most +
                       ", counting the fields of every file that added to it.");
}

} // namespace

std::string TableMappings::NameInUseText(const std::string &mapName) {
    return "Another translation map is named \"" + mapName + "\"; choose another name.";
}

TableMappings::TableMappings(std::string configPath, const TranslationOptions &options)
    : configPath(std::move(configPath)), options(options) {}

TableMappings::~TableMappings() = default;

void TableMappings::LoadByIdentity(const std::string &key) {
    Load("SELECT * FROM mapnames WHERE identity = '%q'", key);
}

void TableMappings::LoadByName(const std::string &key) {
    Load("SELECT * FROM mapnames WHERE mapname = '%q'", key);
}

void TableMappings::Load(const char *selectMap, const std::string &key) {
    if (key.empty())
        throw ExceptionEdi(KeyNotDefined);
    const std::shared_lock reading(StoreAccess());

    fieldIndex.Clear();
    storage.clear();
    std::vector<std::uint32_t>().swap(order);
    reordered = false;
    segmentNames.clear();
    addedFields = 0;
    hasLoop = false;
    loopFieldName.clear();

    nxsl::Connection connection(configPath);
    // One read transaction, so the name row and the field rows come from the same state of the database.
    nxsl::Transaction snapshot(connection, nxsl::Transaction::Mode::Deferred);

    nxsl::Query mapRow(connection);
    mapRow.Prepare(selectMap, key.c_str());
    if (mapRow.Step()) {
        const int mapId = mapRow.GetInt("mapid");
        identity = mapRow.GetTextOrEmpty("identity");
        mapName = mapRow.GetTextOrEmpty("mapname");
        mapRow.Finalize();

        // Rows of one segment keep the order in which they were saved.
        nxsl::Query fieldRows(connection);
        fieldRows.Prepare("SELECT * FROM mappings WHERE mapid = %i ORDER BY segmname, rowid", mapId);
        while (fieldRows.Step()) {
            TableMapField &field =
                AppendField(fieldRows.GetTextOrEmpty("segmName"), fieldRows.GetTextOrEmpty("fieldName"),
                            fieldRows.GetInt("usageFlag"), fieldRows.GetInt("loopFlag"),
                            fieldRows.GetInt("repeatflag") == 1 ? 1 : 0, fieldRows.GetInt("currentcount"));
            if (field.Loop() == 1) {
                hasLoop = true;
                loopFieldName = field.FieldName();
            }
            field.MarkSaved();
        }
        rowStored = true;
    } else {
        // A map named by the user but not found takes its name as identity too.
        mapName = key;
        identity = key;
        rowStored = false;
    }
    snapshot.Commit();
    storedName = mapName;
    countsTaken = false;
    modified = false;
}

void TableMappings::Save(const std::string &name) {
    // A store that is only read (a prepared store that several machines share) keeps what a run added to itself.
    if (!options.GetSaveMaps())
        return;
    const std::unique_lock queued(StoreAccess());
    nxsl::Connection connection(configPath);
    nxsl::Transaction transaction(connection, nxsl::Transaction::Mode::Immediate);

    // 1) Find the map's row by identity. Others may have changed the map since this store loaded it: a rename
    //    in the desktop, a delete, the new fields of another run of the same map.
    int mapId = 0;
    std::string savedName = name;
    std::string rowName;
    {
        nxsl::Query existing(connection);
        existing.Prepare("SELECT * FROM mapnames WHERE identity = '%q'", identity.c_str());
        if (existing.Step()) {
            mapId = existing.GetInt("mapid");
            rowName = existing.GetTextOrEmpty("mapname");
            // The name is written only when this store changed it; otherwise a rename made meanwhile stays.
            if (name == storedName)
                savedName = rowName;
        }
    }

    // A map is found by its name as well (a named run, the desktop's Load and Delete), so a name given to a map
    // must not be another map's: a rename to a name in use is refused, and a new map whose own name (its
    // identity, or the name it was asked for by) another map has taken meanwhile gets the first free "name (k)".
    // The test runs under the write lock of the save, so two programs cannot both take one name. A name that
    // two maps already share stays as it is.
    const bool existsAsRow = mapId != 0;
    const auto nameTaken = [&](const std::string &candidate) {
        nxsl::Query other(connection);
        return existsAsRow
                   ? other.Exists("SELECT mapid FROM mapnames WHERE mapname = '%q' AND mapid <> %i", candidate.c_str(),
                                  mapId)
                   : other.Exists("SELECT mapid FROM mapnames WHERE mapname = '%q'", candidate.c_str());
    };
    const bool renamed = existsAsRow ? savedName != rowName : name != storedName;
    if ((renamed || !existsAsRow) && nameTaken(savedName)) {
        if (renamed)
            throw ExceptionEdi(NameInUseText(savedName));
        const std::string own = savedName;
        for (int k = 2; nameTaken(savedName); ++k)
            savedName = own + " (" + std::to_string(k) + ")";
    }

    // 2) Merge with the stored fields. Stored fields keep their order and their flags, except the flags this
    //    store changed itself; fields this store does not know stay as stored; this store's new fields follow,
    //    in the order they were added; counts are this store's. A field this store read or wrote that is no
    //    longer stored was deleted meanwhile and stays deleted, unless this run took values of it: then it is a
    //    new field once more, with a new field's flags.
    //    The stored rows are read into memory before they are replaced; this store's new fields are written from
    //    the fields themselves.
    struct Row {
        std::string segmName;
        std::string fieldName;
        int usage, loop, repeat, count;
    };
    std::vector<Row> rows;
    const std::size_t count = Count();
    std::vector<bool> stored(count, false);
    std::unordered_map<std::string, std::size_t> after;
    if (mapId != 0) {
        nxsl::Query storedRows(connection);
        storedRows.Prepare("SELECT * FROM mappings WHERE mapid = %i ORDER BY rowid", mapId);
        while (storedRows.Step()) {
            Row row{storedRows.GetTextOrEmpty("segmName"), storedRows.GetTextOrEmpty("fieldName"),
                    storedRows.GetInt("usageFlag"),        storedRows.GetInt("loopFlag"),
                    storedRows.GetInt("repeatflag"),       storedRows.GetInt("currentcount")};
            const std::size_t mine = NextOfName(row.fieldName, stored, after);
            if (mine != count) {
                stored[mine] = true;
                TableMapField &field = At(mine);
                if (field.UsageChanged())
                    row.usage = field.Usage();
                if (field.LoopChanged())
                    row.loop = field.Loop();
                if (field.RepeatChanged())
                    row.repeat = field.Repeat();
                row.count = field.CurrentCount();
                // The store now holds what it saved.
                field.SetUsage(row.usage);
                field.SetLoop(row.loop);
                field.SetRepeat(row.repeat == 1 ? 1 : 0);
            }
            rows.push_back(std::move(row));
        }
    }
    std::vector<bool> kept(count, true);
    std::size_t appended = 0;
    for (std::size_t i = 0; i < count; ++i) {
        TableMapField &field = At(i);
        if (stored[i])
            continue;
        if (field.IsStored()) {
            // A run counts the values it takes from the moment it resets the counts.
            if (!countsTaken || field.CurrentCount() == 0) {
                kept[i] = false;
                continue;
            }
            field.SetUsage(1);
            field.SetLoop(0);
            field.SetRepeat(1);
        }
        ++appended;
    }
    // Runs of one map at the same time each stay below the limit; together they must too. A map stored with more
    // fields than that (from an earlier version) is still saved when this store adds nothing to it.
    if (appended > 0 && rows.size() + appended > static_cast<std::size_t>(kMaxFields))
        ThrowMapTooLarge();

    // 3) Write the name row and replace the field rows. A map deleted meanwhile stays deleted when this store
    //    has nothing of its own to put back.
    const bool deletedMeanwhile = mapId == 0 && rowStored && rows.empty() && appended == 0;
    if (mapId != 0) {
        connection.Execute("UPDATE mapnames SET mapname = '%q', identity = '%q' WHERE mapid = %i", savedName.c_str(),
                           identity.c_str(), mapId);
        connection.Execute("DELETE FROM mappings WHERE mapid = %i", mapId);
    } else if (!deletedMeanwhile) {
        // A new map is numbered after the largest existing number.
        nxsl::Query largest(connection);
        largest.Prepare("SELECT max(mapid) as maxid FROM mapnames");
        mapId = largest.Step() ? largest.GetInt("maxid") + 1 : 1; // an empty table gives NULL, read as 0
        largest.Finalize();
        connection.Execute("INSERT INTO mapnames(mapid, mapname, identity) VALUES(%i, '%q', '%q')", mapId,
                           savedName.c_str(), identity.c_str());
    }
    const auto insert = [&](const std::string &segmName, const std::string &fieldName, int usage, int loop, int repeat,
                            int currentCount) {
        connection.Execute("INSERT INTO mappings(mapid, segmName, fieldname, usageflag, loopflag, repeatflag, "
                           "currentcount) VALUES(%i, '%q', '%q', %i, %i, %i, %i)",
                           mapId, segmName.c_str(), fieldName.c_str(), usage, loop, repeat, currentCount);
    };
    // A new occurrence field ("name (k)") is written right after its first field and that field's other
    // occurrences, so that the stored order, which the next load reads, keeps them together.
    const auto group = [](const std::string &fieldName) {
        std::string_view first = fieldName;
        OccurrenceOf(fieldName, &first);
        return first;
    };
    std::unordered_set<std::string_view> written;
    for (const Row &row : rows)
        written.insert(row.fieldName);
    for (std::size_t i = 0; i < count; ++i) {
        if (!stored[i] && kept[i])
            written.insert(At(i).FieldName());
    }
    std::unordered_map<std::string_view, std::vector<std::size_t>> pending;
    std::vector<bool> placed(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view first;
        if (stored[i] || !kept[i] || OccurrenceOf(At(i).FieldName(), &first) == 0 || !written.contains(first))
            continue;
        pending[first].push_back(i);
        placed[i] = true;
    }
    const auto insertField = [&](std::size_t i) {
        const TableMapField &field = At(i);
        insert(field.SegmName(), field.FieldName(), field.Usage(), field.Loop(), field.Repeat(), field.CurrentCount());
    };
    const auto flush = [&](std::string_view first) {
        auto found = pending.find(first);
        if (found == pending.end())
            return;
        std::vector<std::size_t> &fields = found->second;
        std::sort(fields.begin(), fields.end(), [&](std::size_t a, std::size_t b) {
            const int left = OccurrenceOf(At(a).FieldName());
            const int right = OccurrenceOf(At(b).FieldName());
            return left != right ? left < right : a < b;
        });
        for (std::size_t i : fields)
            insertField(i);
        pending.erase(found);
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        insert(row.segmName, row.fieldName, row.usage, row.loop, row.repeat, row.count);
        const std::string_view first = group(row.fieldName);
        if (r + 1 == rows.size() || group(rows[r + 1].fieldName) != first)
            flush(first);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (stored[i] || !kept[i] || placed[i])
            continue;
        insertField(i);
        flush(group(At(i).FieldName()));
    }
    transaction.Commit();

    // The store now holds what is stored: fields deleted meanwhile leave the map (their memory stays until the
    // next load, so that no field moves).
    if (std::find(kept.begin(), kept.end(), false) != kept.end()) {
        std::vector<std::uint32_t> remaining;
        for (std::size_t i = 0; i < count; ++i) {
            if (kept[i])
                remaining.push_back(reordered ? order[i] : static_cast<std::uint32_t>(i));
        }
        order = std::move(remaining);
        reordered = true;
        fieldIndex.Clear();
        for (std::size_t i = 0; i < order.size(); ++i)
            IndexField(i);
    }
    for (std::size_t i = 0; i < Count(); ++i)
        At(i).MarkSaved();
    rowStored = !deletedMeanwhile;
    mapName = savedName;
    storedName = savedName;
    modified = false;
    addedFields = 0;
}

std::size_t TableMappings::NextOfName(const std::string &fieldName, const std::vector<bool> &taken,
                                      std::unordered_map<std::string, std::size_t> &after) const {
    const std::size_t count = Count();
    const std::size_t first = FindPosition(fieldName);
    if (first == NameIndex::NotFound)
        return count;
    if (!taken[first])
        return first;
    // A name stored more than once (a hand-edited database): its later fields in order, from the one matched last.
    auto [from, added] = after.try_emplace(fieldName, first);
    for (std::size_t i = from->second + 1; i < count; ++i) {
        if (!taken[i] && At(i).FieldName() == fieldName) {
            from->second = i;
            return i;
        }
    }
    from->second = count;
    return count;
}

void TableMappings::Save() {
    const std::string name = mapName;
    Save(name);
}

bool TableMappings::IsQualifierName(const std::string &fieldName) const {
    return !options.GetQualifiers() &&
           (fieldName.find("Qualifier") != std::string::npos || fieldName.find("Identifier") != std::string::npos);
}

bool TableMappings::IsFieldUsed(const std::string &segmName, const std::string &fieldName, FieldCoding coding) {
    TableMapField *field = FindField(fieldName);
    if (field != nullptr && coding != FieldCoding::Unknown)
        field->SetCoding(coding);
    if (IsQualifierName(fieldName)) {
        const FieldCoding known = coding != FieldCoding::Unknown ? coding
                                  : field != nullptr             ? field->Coding()
                                                                 : FieldCoding::Unknown;
        if (known != FieldCoding::FreeText)
            return false;
    }
    if (field != nullptr)
        return field->Usage() == 1;
    AddNewField(segmName, fieldName, 1).SetCoding(coding);
    return true;
}

TableMapField &TableMappings::FieldFor(const std::string &segmName, const std::string &fieldName, int repeat) {
    if (TableMapField *field = FindField(fieldName))
        return *field;
    return AddNewField(segmName, fieldName, repeat);
}

TableMapField &TableMappings::AddNewField(const std::string &segmName, const std::string &fieldName, int repeat) {
    if (Count() >= static_cast<std::size_t>(kMaxFields)) {
        DropAddedFields();
        ThrowMapTooLarge();
    }
    if (addedFields++ == 0)
        modifiedBeforeAdd = modified;
    TableMapField &field = AppendField(segmName, fieldName, 1, 0, repeat, 0);
    modified = true;
    return field;
}

int TableMappings::OccurrenceOf(std::string_view fieldName, std::string_view *first) {
    // "first name (k)": a blank, "(", the decimal k without leading zeros, ")".
    if (fieldName.size() < 5 || fieldName.back() != ')')
        return 0;
    const std::size_t open = fieldName.rfind(" (");
    if (open == std::string_view::npos || open == 0)
        return 0;
    const std::string_view digits = fieldName.substr(open + 2, fieldName.size() - open - 3);
    if (digits.empty() || digits.size() > 9 || digits.front() == '0')
        return 0;
    int occurrence = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        occurrence = occurrence * 10 + (c - '0');
    }
    if (occurrence < 2)
        return 0;
    if (first != nullptr)
        *first = fieldName.substr(0, open);
    return occurrence;
}

std::string TableMappings::OccurrenceName(std::string_view first, int occurrence) {
    std::string name(first);
    name += " (";
    name += std::to_string(occurrence);
    name += ')';
    return name;
}

void TableMappings::DropAddedFields() {
    // The added fields are the last ones made, at the end of the storage as of the map.
    const std::size_t kept = Count() - static_cast<std::size_t>(addedFields);
    for (int i = 0; i < addedFields; ++i)
        storage.pop_back();
    if (reordered)
        order.resize(kept);
    fieldIndex.Clear();
    for (std::size_t i = 0; i < kept; ++i)
        IndexField(i);
    addedFields = 0;
    modified = modifiedBeforeAdd;
}

void TableMappings::IncrementCurrentCount(const std::string &fieldName) {
    if (TableMapField *field = FindField(fieldName))
        field->IncrementCount();
}

void TableMappings::ResetCurrentCounts() {
    for (TableMapField &field : storage)
        field.ResetCount();
    countsTaken = true;
}

void TableMappings::ClearLoopFlags() {
    for (TableMapField &field : storage)
        field.SetLoop(0);
    modified = true;
}

void TableMappings::SetLoopField(const std::string &fieldName) {
    ClearLoopFlags();
    if (TableMapField *field = FindField(fieldName))
        field->SetLoop(1);
}

void TableMappings::SetLoopFieldByCount(int count) {
    ClearLoopFlags();
    for (std::size_t i = 0; i < Count(); ++i) {
        if (At(i).CurrentCount() == count) {
            At(i).SetLoop(1);
            break;
        }
    }
}

void TableMappings::SetFieldUsage(const std::string &fieldName, int usage) {
    if (TableMapField *field = FindField(fieldName))
        field->SetUsage(usage);
    modified = true;
}

TableMapField *TableMappings::Field(int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= Count())
        return nullptr;
    return &At(static_cast<std::size_t>(position));
}

TableMapField &TableMappings::AppendField(const std::string &segmName, std::string fieldName, int usage, int loop,
                                          int repeat, int currentCount) {
    const std::string &segment = *segmentNames.insert(segmName).first;
    TableMapField &field = storage.emplace_back(segment, std::move(fieldName), usage, loop, repeat, currentCount);
    if (reordered)
        order.push_back(static_cast<std::uint32_t>(storage.size() - 1));
    IndexField(Count() - 1);
    return field;
}

void TableMappings::IndexField(std::size_t position) {
    // The first position of a name that occurs twice keeps answering.
    fieldIndex.AddIfFirst(position, [&](std::size_t i) -> const std::string & { return At(i).FieldName(); });
}

std::size_t TableMappings::FindPosition(std::string_view fieldName) const {
    return fieldIndex.Find(fieldName, [&](std::size_t i) -> const std::string & { return At(i).FieldName(); });
}

TableMapField *TableMappings::FindField(const std::string &fieldName) const {
    const std::size_t found = FindPosition(fieldName);
    return found == NameIndex::NotFound ? nullptr : &At(found);
}

} // namespace nxedi
