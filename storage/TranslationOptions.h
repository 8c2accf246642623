#pragma once

#include <string>

namespace nxedi {

//! The switches of one translation run. Owned by the front end; the map store keeps a reference to it,
//! so it must outlive the store and the run.
class TranslationOptions {
public:
    //! All switches off.
    TranslationOptions() = default;

    void SetValidate(bool value) { validate = value; }
    void SetQualifiers(bool value) { qualifiers = value; }
    void SetEnvelope(bool value) { envelope = value; }
    void SetRepeats(bool value) { repeats = value; }
    void SetMaxOutputFactor(int factor) { maxOutputFactor = factor; }
    void SetStructure(bool value) { structure = value; }
    void SetFindingsPath(std::string path) { findingsPath = std::move(path); }

    //! The run checks each message against its structure before translating and reports the findings.
    bool GetStructure() const { return structure; }
    //! Where the run writes every finding as CSV; empty: nowhere.
    const std::string &GetFindingsPath() const { return findingsPath; }
    void SetSaveMaps(bool value) { saveMaps = value; }

    //! The run validates the interchange envelopes before translating and reports the findings.
    bool GetValidate() const { return validate; }
    //! Fields whose names contain "Qualifier" or "Identifier" are written too.
    bool GetQualifiers() const { return qualifiers; }
    //! The X12 envelope segments (ISA, GS, ST, SE, GE, IEA) are translated too.
    bool GetEnvelope() const { return envelope; }
    //! A value that meets a column already holding a different value in its record goes to the column's next
    //! occurrence column ("name (2)", "name (3)", ...) instead of being left out.
    bool GetRepeats() const { return repeats; }
    //! The most bytes a run writes, as a multiple of its input file's size, above a fixed allowance for small files
    //! (ReportRun::kOutputAllowance); 0 or less: no limit. Real interchanges write up to about 16 times their size
    //! as CSV and 100 times as XML, whose every cell carries its column's name twice; a malformed one of a megabyte
    //! could write many gigabytes (a key repeated in many rows, each showing the values of many columns).
    int GetMaxOutputFactor() const { return maxOutputFactor; }

    //! Whether a run saves its map (its new fields and counts) into the map store; when not, the store is only
    //! read, and what the run added stays in memory (TableMapField::IsStored gives false for it).
    bool GetSaveMaps() const { return saveMaps; }

    //! The factor of a new options record.
    static constexpr int kDefaultMaxOutputFactor = 256;

private:
    bool validate = false;
    bool qualifiers = false;
    bool envelope = false;
    bool repeats = false;
    int maxOutputFactor = kDefaultMaxOutputFactor;
    bool structure = false;
    std::string findingsPath;
    bool saveMaps = true;
};

} // namespace nxedi
