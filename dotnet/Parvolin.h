#pragma once

#include "engine/run/ReportRun.h"
#include "storage/TranslationOptions.h"

#include <array>
#include <optional>
#include <string>

namespace nxnet {

//! The translator of the .NET component: a host sets the inputs as properties, calls Execute once per file and
//! reads the outcome from its result and from the ErrorMessage property. It adds no translation logic of its own:
//! each Execute builds the options, a silent sink, a map store and a run, makes one ReportRun::Run and turns a
//! failure into text. The managed class quorvane_edi.Parvolin reaches this class through the C interface of
//! ParvolinRuntime.h.
//!
//! One object is used by one thread at a time; separate objects share nothing and may run at the same time.
class Parvolin {
public:
    //! The string properties. Each starts null, which is not the same as empty; Execute reads null as empty.
    enum class Text : int {
        InputFile,    //!< path of the interchange file to translate
        OutputFile,   //!< path of the output file, written by the run and put in place when complete
        ReportType,   //!< output format: "csv2", "csv3", "xml", "json", "jsonl", anything else CSV with a line of column names
        MapName,      //!< translation map; empty: the map of the file's interchange identity
        ConfigDBFile, //!< path of the map database (config.db)
        EDIDBFile,    //!< path of the dictionary database (edid.db); empty: no dictionary
        ErrorMessage, //!< failure text of the last failed Execute; never cleared by the class
        FolderReport, //!< the lines of the last ExecuteFolder: one per file and the totals
        FindingsFile, //!< path of the findings file, every finding as a line of CSV; empty: none
    };
    static constexpr int TextCount = 9;

    //! The switches. Each starts false.
    enum class Flag : int {
        Validate,      //!< validate the interchange envelopes
        Qualifiers,    //!< also output qualifier and identifier fields
        Envelope,      //!< also translate the envelope segments
        Debug,         //!< print the run's detail messages to standard output
        Repeats,       //!< put repeated values of a record in numbered columns
        Structure = 8, //!< check each message against its structure (5 to 7 are no switch)
    };
    static constexpr int FlagCount = 9;
    //! Whether a number names a switch.
    static constexpr bool IsFlag(int property) {
        return (property >= 0 && property <= static_cast<int>(Flag::Repeats)) ||
               property == static_cast<int>(Flag::Structure);
    }

    //! The number properties.
    enum class Number : int {
        //! The most output a run writes, as a multiple of the input's size above a fixed allowance (see
        //! nxedi::TranslationOptions::GetMaxOutputFactor); 0: no limit. Starts at the options' default.
        MaxOutputFactor,
    };
    static constexpr int NumberCount = 1;

    //! Every string property null, every switch false, every number at its default.
    Parvolin() = default;

    //! A string property; null when it was never set or was set to null.
    const std::optional<std::string> &Get(Text property) const { return texts[Index(property)]; }
    //! Sets a string property; nothing else happens.
    void Set(Text property, std::optional<std::string> value) { texts[Index(property)] = std::move(value); }
    bool Get(Flag property) const { return flags[Index(property)]; }
    void Set(Flag property, bool value) { flags[Index(property)] = value; }
    int Get(Number property) const { return numbers[Index(property)]; }
    void Set(Number property, int value) { numbers[Index(property)] = value; }

    //! The options record of a run, from the switches Validate, Qualifiers, Envelope, Repeats and Structure, the
    //! number MaxOutputFactor and the text FindingsFile.
    nxedi::TranslationOptions Options() const;

    //! Translates InputFile into OutputFile. Gives 0 when the run completed and 1 when it did not; then
    //! ErrorMessage holds the reason: "ERROR: Input file parameter is missing" or "ERROR: Output file parameter is
    //! missing" (the input is checked first), the text of the engine's or the storage layer's failure, or
    //! "ERROR: unexpected error". When EDIDBFile is not empty, the dictionary is loaded from it before the run,
    //! and a dictionary that cannot be loaded is a failure. The map name given to the run is never copied back
    //! to MapName. Never throws.
    int Execute() noexcept;

    //! Translates every interchange file of the folder InputFile into the folder OutputFile, as the batch runner's
    //! folder call does: in name order, on one thread per core, each file with its own run, each output named
    //! after its input with the format's extension, files that are no interchange skipped. FolderReport then holds
    //! the batch runner's lines (one per file, then the totals). Gives 0 when no file failed, 1 when a file failed
    //! or the call was refused, and then ErrorMessage holds the lines of the failed files and their failures (or
    //! the refusal). The dictionary is that of EDIDBFile as with Execute. Never throws.
    int ExecuteFolder() noexcept;

    //! The output format of a ReportType text: exact, case-sensitive matches of "csv2", "csv3", "xml", "json" and "jsonl";
    //! anything else, empty included, is CSV with a line of column names. No text selects the empty output.
    static nxedi::ReportRun::ReportType FormatOf(const std::string &reportType);

private:
    template <typename E> static constexpr std::size_t Index(E property) { return static_cast<std::size_t>(property); }
    //! A string property as Execute reads it: null is empty.
    const std::string &TextOf(Text property) const;
    //! Records a failure text and gives Execute's failure result.
    int Fail(std::string text) noexcept;

    std::array<std::optional<std::string>, TextCount> texts;
    std::array<bool, FlagCount> flags{};
    std::array<int, NumberCount> numbers{nxedi::TranslationOptions::kDefaultMaxOutputFactor};
};

} // namespace nxnet
