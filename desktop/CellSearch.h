#pragma once

#include "desktop/CellStore.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nxgui {

//! Which cells of a CellStore contain a search text, for Find and Find And Bookmark. Every distinct stored value
//! is tested once, by scanning the store's value bytes (a fast substring search over each arena chunk and each
//! long value); the references of the values that contain the text are kept in a set, and a cell matches when its
//! reference is in that set. A text that no value contains is thus known at once, without looking at any cell.
//!
//! Cells hold text that the grid shows by the rule of ToWx (nxco::Utf8): valid UTF-8 as it is, any other byte as
//! its ISO-8859-1 character. The typed text, as UTF-8, is found in the stored bytes; a value that is not valid
//! UTF-8 is also tested in the form the grid shows, so that what is found is what the grid shows. A text of ASCII
//! only needs no second look: such bytes are shown as they are. Letter case counts unless the search ignores it;
//! then the letters A to Z match either case (other letters only as typed).
//!
//! The store must not change while a search uses it.
class CellSearch {
public:
    //! Called between slices of the work with the share done (0 to 1); gives false to stop.
    using Pace = std::function<bool(double done)>;

    //! The marks of Find And Bookmark: a flag per cell by record, then field, and how many are set.
    struct Marks {
        std::vector<bool> cells;
        std::size_t count = 0;
    };

    //! A search for `text` as typed, letter case counting when `matchCase` is set. An empty text is contained in
    //! no value.
    CellSearch(const CellStore &store, const wxString &text, bool matchCase = true);

    //! Finds the stored values that contain the text. False when `pace` stopped it; the search then matches
    //! nothing.
    bool ScanValues(const Pace &pace = {});
    //! No stored value contains the text (after ScanValues), so no cell does.
    bool NothingMatches() const { return values.empty(); }
    //! Distinct stored values that contain the text.
    std::size_t MatchingValues() const { return values.size(); }

    //! Whether the cell (record, field), inside the store, contains the text (after ScanValues).
    bool Matches(int record, int field) const { return Contains(store.CellRef(record, field)); }

    //! Sets `marks` to every matching cell of the store. False when `pace` stopped it; `marks` is then unchanged.
    bool MarkAll(Marks &marks, const Pace &pace = {}) const;

private:
    using Ref = CellStore::Ref;
    //! Up to this many matching values are compared one by one; more are looked up in bitmaps.
    static constexpr std::size_t kFewValues = 8;

    bool Contains(Ref ref) const {
        if (values.size() <= kFewValues) {
            for (Ref value : values)
                if (value == ref)
                    return true;
            return false;
        }
        if (ref & CellStore::kLongValue)
            return longBits[ref & ~CellStore::kLongValue];
        return (arenaBits[ref >> 6] >> (ref & 63)) & 1;
    }
    //! Where in [at, end) of an arena chunk the next candidate byte lies, or null when there is none.
    using CandidateFinder = std::function<const char *(const char *at, const char *end)>;
    //! Whether a value (of a chunk holding a candidate byte, or a long value) is one to keep.
    using ValueTest = std::function<bool(std::string_view value)>;
    //! The walk both scans share: through each arena chunk from candidate to candidate, keeping the value around
    //! each candidate that `keepChunkValue` accepts, then through the long values that `keepLongValue` accepts;
    //! `pace` is asked after each chunk and each long value, from `from` to `to`.
    bool Walk(std::vector<Ref> &found, const Pace &pace, double from, double to, const CandidateFinder &candidate,
              const ValueTest &keepChunkValue, const ValueTest &keepLongValue) const;
    //! Appends to `found` the reference of every value whose bytes contain the text.
    bool ScanBytes(std::vector<Ref> &found, const Pace &pace, double from, double to) const;
    //! Appends to `found` the reference of every value that is not valid UTF-8 and whose shown form contains the
    //! text.
    bool ScanShown(std::vector<Ref> &found, const Pace &pace, double from, double to) const;

    const CellStore &store;
    //! The text as UTF-8; with case ignored, its letters A to Z in lower case.
    std::string utf8;
    bool matchCase;
    //! References of the values that contain the text, in ascending order.
    std::vector<Ref> values;
    //! The same set as bits, when it holds more than kFewValues: by arena reference, and by long value.
    std::vector<std::uint64_t> arenaBits;
    std::vector<bool> longBits;
};

} // namespace nxgui
