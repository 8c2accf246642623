#pragma once

#include <string>

namespace nxedi {

//! One field of a translation map: a column name as the table transfer builds it, and its flags.
class TableMapField {
public:
    TableMapField(std::string segmName, std::string fieldName, int usage, int loop, int repeat, int currentCount);
    virtual ~TableMapField() = default;

    //! Name of the segment the field belongs to.
    const std::string &SegmName() const { return segmName; }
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

    void SetUsage(int value) { usage = value; }
    void SetLoop(int value) { loop = value; }
    void SetRepeat(int value) { repeat = value; }
    void IncrementCount() { ++currentCount; }
    void ResetCount() { currentCount = 0; }

private:
    std::string segmName;
    std::string fieldName;
    int usage;
    int loop;
    int repeat;
    int currentCount;
    //! The flags as last read or written by the store; a new field counts its first flags as saved.
    int savedUsage;
    int savedLoop;
    int savedRepeat;
    bool stored = false;
};

} // namespace nxedi
