#pragma once

#include <cstdint>
#include <string>

namespace nxedi {

//! What the dictionary says of a field's element (or component): it has codes, it holds free text, or the
//! dictionary does not know it. Not stored: the table transfer tells it, from the dictionary of its run.
enum class FieldCoding : std::int8_t { Unknown, Coded, FreeText };

//! One field of a translation map: a column name as the table transfer builds it, and its flags.
//!
//! A map may hold very many fields, so a field is small: its segment name is one text shared by the fields of a
//! segment, and its flags are kept in a byte each (a flag outside -128..127, which only a hand-edited database
//! holds, reads as 0: not written, not the key).
class TableMapField {
public:
    //! `segmName` is kept by reference and must outlive the field (a store keeps one copy of each segment name).
    TableMapField(const std::string &segmName, std::string fieldName, int usage, int loop, int repeat,
                  int currentCount);
    //! A temporary segment name would not outlive the field.
    TableMapField(std::string &&segmName, std::string fieldName, int usage, int loop, int repeat,
                  int currentCount) = delete;
    virtual ~TableMapField() = default;
    TableMapField(const TableMapField &) = delete;
    TableMapField &operator=(const TableMapField &) = delete;

    //! Name of the segment the field belongs to.
    const std::string &SegmName() const { return *segmName; }
    //! The field's full name; its key within a map.
    const std::string &FieldName() const { return fieldName; }
    //! 1: the field's values are written to the output; any other value: not written.
    int Usage() const { return usage; }
    //! 1: the map's key (loop) field, a repetition of whose value starts a new output row.
    int Loop() const { return loop; }
    //! 1: the column repeats the nearest available value into rows that have none of their own.
    int Repeat() const { return repeat; }
    //! Number of values of this field taken in the current run.
    int CurrentCount() const { return currentCount; }

    //! Whether a flag differs from what the store last read or wrote, that is whether it was edited since.
    bool UsageChanged() const { return usage != savedUsage; }
    bool LoopChanged() const { return loop != savedLoop; }
    bool RepeatChanged() const { return repeat != savedRepeat; }
    //! The flags now are what the store has read or written, and the field is stored.
    void MarkSaved() {
        savedUsage = usage;
        savedLoop = loop;
        savedRepeat = repeat;
        stored = true;
    }
    //! Whether the field was read from the database or written to it by its store; a field a run added is not,
    //! until the run saves.
    bool IsStored() const { return stored; }

    void SetUsage(int value) { usage = Flag(value); }
    void SetLoop(int value) { loop = Flag(value); }
    void SetRepeat(int value) { repeat = Flag(value); }
    void IncrementCount() { ++currentCount; }
    void ResetCount() { currentCount = 0; }

    //! Whether the field's element has codes, as far as a run has told (Unknown until then).
    FieldCoding Coding() const { return coding; }
    void SetCoding(FieldCoding value) { coding = value; }

private:
    static std::int8_t Flag(int value) {
        return value >= INT8_MIN && value <= INT8_MAX ? static_cast<std::int8_t>(value) : 0;
    }

    const std::string *segmName;
    std::string fieldName;
    int currentCount;
    std::int8_t usage;
    std::int8_t loop;
    std::int8_t repeat;
    //! The flags as last read or written by the store; a new field counts its first flags as saved.
    std::int8_t savedUsage;
    std::int8_t savedLoop;
    std::int8_t savedRepeat;
    bool stored = false;
    FieldCoding coding = FieldCoding::Unknown;
};

} // namespace nxedi
