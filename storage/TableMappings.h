#pragma once

#include "storage/NameIndex.h"
#include "storage/TableMapField.h"
#include "storage/TranslationOptions.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace nxedi {

//! The in-memory copy of one translation map, loaded from and saved to config.db (tables `mapnames` and
//! `mappings`). Fields keep the order in which they were read or added; lookups by field name give the first
//! field of that name, through an index beside the ordered list.
//!
//! A map may have very many fields: they are kept by value in blocks, each segment name once, and never move, so
//! a field's address stays valid until the next load (a field that a save finds deleted by others leaves the map
//! but keeps its place in memory until then). Only the fields a refused file added go at once.
//!
//! Every load and save opens its own connection and closes it before returning, also on failure. Database
//! failures reach the caller as nxsl::ExceptionSl.
class TableMappings {
public:
    //! A store on the database at `configPath`, not yet loaded. `options` must outlive the store.
    TableMappings(std::string configPath, const TranslationOptions &options);
    virtual ~TableMappings();

    TableMappings(const TableMappings &) = delete;
    TableMappings &operator=(const TableMappings &) = delete;

    //! Loads the map stored under `identity`; a map that does not exist leaves the store empty with map name
    //! and identity both set to the key. Throws ExceptionEdi("Identity or map name is not defined.") for an
    //! empty key, before the database is opened.
    void LoadByIdentity(const std::string &identity);
    //! As LoadByIdentity, finding the map by its name.
    void LoadByName(const std::string &mapName);

    //! Stores the map under `mapName`. The map's row is found by identity, so saving under another name renames
    //! the map of that identity. The whole save is one transaction that takes the write lock before it reads:
    //! on failure the stored map is left exactly as it was, and concurrent saves never interleave.
    //!
    //! The save merges with what is stored, so that stores working on one map at the same time lose nothing of
    //! each other: a stored field this store does not know is kept; a stored field it knows keeps its stored
    //! flags except those this store changed since it loaded or last saved (these are written, and the store
    //! takes the others over); this store's new fields are appended; counts are this store's. What others
    //! removed or renamed stays so: the name is written only when it differs from the one this store loaded or
    //! last saved (else the stored name is kept and taken over), and a field that was stored but is gone stays
    //! gone and leaves the store, unless a run took values of it (counted them since ResetCurrentCounts): it is
    //! then added again with a new field's flags. A map deleted meanwhile is written again only when there are fields
    //! to write. A merge that would make the map hold more than kMaxFields fields, with fields of this store
    //! (runs of one map at the same time), throws the ExceptionEdi of IsFieldUsed and stores nothing.
    //!
    //! Map names are kept unique: a save that gives the map a name another map has throws ExceptionEdi
    //! (NameInUseText) before anything is written; a new map whose own name another map has taken is stored as
    //! "name (2)", "name (3)", ... (the first that is free). Names that two maps shared before are kept.
    //! With the options' GetSaveMaps false, nothing is written and the store stays as it is.
    void Save(const std::string &mapName);
    //! Save under the current map name.
    void Save();
    //! The text of the failure of a save that would give the map a name another map has.
    static std::string NameInUseText(const std::string &mapName);

    //! The most fields a map holds, however many files added them: far more than any real interchange adds to a
    //! map, few enough that malformed files cannot make a map of millions of fields, run by run.
    static constexpr int kMaxFields = 100000;

    //! Whether values of the field go to the output. Unless the options' qualifiers switch is on, a field named
    //! with "Qualifier" or "Identifier" is refused, and never added, when its element has codes or its coding is
    //! not known (see FieldCoding): a coded qualifier's meaning already labels its segment, while a free-text
    //! identifier (a claim number, a trace number) is data. The coding is `coding` when known, else what the
    //! map's field of that name was told. A field never seen before is added (with its coding), used, and marks
    //! the map modified. Adding a field to a map that holds kMaxFields already (a map stored with more than that
    //! loads whole, and takes no new field) throws ExceptionEdi ("The translation map would hold more than N
    //! fields: ...") and first takes every field added since the last load or save back out, so the store holds
    //! what it held then and a later save stores nothing of the refused file.
    bool IsFieldUsed(const std::string &segmName, const std::string &fieldName,
                     FieldCoding coding = FieldCoding::Unknown);
    //! Whether the qualifiers switch would refuse a field of that name whose coding is not free text.
    bool IsQualifierName(const std::string &fieldName) const;
    //! The field of that name, added (used, repeat flag `repeat`) when the map has none; its use is the caller's
    //! to decide. For the occurrence fields of repeated values, whose first field was already let through. May
    //! throw as IsFieldUsed when adding.
    TableMapField &FieldFor(const std::string &segmName, const std::string &fieldName, int repeat);

    //! The occurrence number of an occurrence field's name, "first name (k)" with k of 2 or more, and its first
    //! field's name in `first`; 0 for any other name. The table transfer's names never end with ")".
    static int OccurrenceOf(std::string_view fieldName, std::string_view *first = nullptr);
    //! The name of occurrence `occurrence` (2 or more) of the field named `first`.
    static std::string OccurrenceName(std::string_view first, int occurrence);
    //! Adds 1 to the current count of the first field named `fieldName`; nothing when there is none.
    void IncrementCurrentCount(const std::string &fieldName);
    //! Every current count = 0.
    void ResetCurrentCounts();
    //! Every loop flag = 0; modified.
    void ClearLoopFlags();
    //! Clears the loop flags, then sets it on the first field named `fieldName`; modified.
    void SetLoopField(const std::string &fieldName);
    //! Clears the loop flags, then sets it on the first field whose current count equals `count`; modified.
    void SetLoopFieldByCount(int count);
    //! Usage of the first field named `fieldName` = `usage`; modified.
    void SetFieldUsage(const std::string &fieldName, int usage);

    //! A field with loop flag 1 was read by the last load.
    bool HasLoopField() const { return hasLoop; }
    //! Name of the (last) field read with loop flag 1 by the last load.
    const std::string &LoopFieldName() const { return loopFieldName; }
    const std::string &MapName() const { return mapName; }
    const std::string &Identity() const { return identity; }
    //! Path of the database the map is loaded from and saved to.
    const std::string &ConfigPath() const { return configPath; }
    //! The map has changed since it was last loaded or saved.
    bool IsModified() const { return modified; }

    int FieldCount() const { return static_cast<int>(Count()); }
    //! The field at `position` (owned by the store, valid until the next load), or null outside
    //! 0..FieldCount()-1.
    TableMapField *Field(int position) const;

    //! The first field named `fieldName` (owned by the store, valid until the next load), or null.
    TableMapField *FindField(const std::string &fieldName) const;
    bool IsValidate() const { return options.GetValidate(); }
    bool IsStructure() const { return options.GetStructure(); }
    const std::string &FindingsPath() const { return options.GetFindingsPath(); }
    bool IsEnvelope() const { return options.GetEnvelope(); }
    //! Values that meet a column already holding another value in their record go to occurrence columns.
    bool IsRepeats() const { return options.GetRepeats(); }
    //! The most a run writes, as a multiple of its input's size (TranslationOptions::GetMaxOutputFactor).
    int MaxOutputFactor() const { return options.GetMaxOutputFactor(); }

private:
    void Load(const char *selectMap, const std::string &key);
    std::size_t Count() const { return reordered ? order.size() : storage.size(); }
    //! The field at a map position.
    TableMapField &At(std::size_t position) const {
        // Fields are the store's own; const only guards the list.
        auto &fields = const_cast<std::deque<TableMapField> &>(storage);
        return reordered ? fields[order[position]] : fields[position];
    }
    //! Appends a field to the map, sharing the store's copy of its segment name.
    TableMapField &AppendField(const std::string &segmName, std::string fieldName, int usage, int loop, int repeat,
                               int currentCount);
    //! Indexes the field at `position` (after every indexed one) by its name, unless a field of that name is.
    void IndexField(std::size_t position);
    //! Position of the first field named `fieldName`, or NameIndex::NotFound.
    std::size_t FindPosition(std::string_view fieldName) const;
    //! The next field named `fieldName` that no stored row has taken yet, in order; FieldCount() when none is
    //! left. `after` keeps, per name met twice, the field taken last.
    std::size_t NextOfName(const std::string &fieldName, const std::vector<bool> &taken,
                           std::unordered_map<std::string, std::size_t> &after) const;
    //! Takes the fields added since the last load or save back out, with the modified flag they found.
    void DropAddedFields();
    //! Appends a field met for the first time (usage 1, loop 0), unless the map holds kMaxFields already.
    TableMapField &AddNewField(const std::string &segmName, const std::string &fieldName, int repeat);

    std::string configPath;
    //! Every field made since the load, in the order made.
    std::deque<TableMapField> storage;
    //! Once a save has taken fields out: the storage positions of the map's fields, in map order.
    std::vector<std::uint32_t> order;
    bool reordered = false;
    //! One copy of each segment name, which the fields point to.
    std::unordered_set<std::string> segmentNames;
    //! Field name -> map position of the first field of that name.
    NameIndex fieldIndex;
    bool modified = false;
    int addedFields = 0;            //!< fields added since the last load or save
    bool modifiedBeforeAdd = false; //!< the modified flag before the first of them
    bool hasLoop = false;
    std::string loopFieldName;
    std::string mapName;
    //! The name as last read or written, to tell a rename by this store from one made by others.
    std::string storedName;
    //! The map's row existed when this store last loaded or saved.
    bool rowStored = false;
    //! The current counts are a run's, reset since the load (the loaded counts are an earlier run's).
    bool countsTaken = false;
    std::string identity;
    const TranslationOptions &options;
};

} // namespace nxedi
