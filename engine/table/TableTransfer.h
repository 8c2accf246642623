#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nxedi {

class EdiDocument;
class EventSink;
class ResultTable;
class SegmentCursor;
class TableMapField;
enum class FieldCoding : std::int8_t;
class TableMappings;
class TransDefinitions;
class ValueDecoder;
class ValueDecoders;

//! Turns the segments of a parsed interchange into the rows and columns of a ResultTable under a translation
//! map. A run calls DetectLoops (which loads the map and counts field occurrences over the first 350
//! segments), then the table's BuildColumns, then Transfer (which fills the table and saves the map).
//!
//! Column names are a stored format: label + "_" + element name + position + position again (+ "_" +
//! component position), cleaned of , / % \ > < " ( ) ' and control characters. Without a dictionary entry the element
//! name is left out, so element 3 of BEG is "BEG_33".
class TableTransfer {
public:
    //! The element positions CodingOf tries: more than any segment of either standard has.
    static constexpr int maxElementPositions = 99;

    TableTransfer(std::string dictionaryPath, const TransDefinitions &dictionary, int standardNumber);
    virtual ~TableTransfer();
    TableTransfer(const TableTransfer &) = delete;
    TableTransfer &operator=(const TableTransfer &) = delete;

    //! Loads the map (by name, or by the document's identity when the name is empty) and counts each used
    //! field's occurrences over the first 350 segments as the table's key candidates.
    void DetectLoops(const EdiDocument &document, ResultTable &table, TableMappings &mappings, EventSink &sink,
                     const std::string &mapName);
    //! Walks every segment, counts each field in the map, fills the table, then saves the map and reports the
    //! summary line, unless a stop was requested.
    void Transfer(const EdiDocument &document, ResultTable &table, TableMappings &mappings, EventSink &sink,
                  const std::string &mapName);

    //! Called during Transfer, every few thousand tokens, with the token index of the segment reached: the
    //! pass reads no token before it again, and the table keeps none (a run lets go of their memory).
    void SetWalkedTokens(std::function<void(int)> handler) { walkedTokens = std::move(handler); }
    //! Threads of a Transfer: 1 walks the segments and fills the table on the calling thread; 2 walks them on a
    //! thread of its own while the calling thread fills the table; more walk ranges of the segments on that many
    //! threads less one, each range whole on one of them, while the calling thread fills the table from the ranges
    //! in file order; 0 (the default) takes one thread per core for a large document, up to five. The table, the
    //! map and the sink's calls are the same either way, and the sink is only called on the calling thread.
    void SetPassThreads(unsigned threads) { passThreads = threads; }
    //! Tokens of a range of a walk in ranges, about (a range starts at a segment); 0 (the default) takes the size
    //! that suits a large document. Small ranges let a test or a fuzzer walk a small document in many ranges.
    void SetRangeTokens(int tokens) { rangeTokens = tokens; }

    //! Whether the segment's fields are translated: X12 envelope segments only with the envelope switch.
    bool IsSegmentIncluded(const TableMappings &mappings, std::string_view tag) const;

    //! The segment's own label: the meaning of the code in its first non-empty element among the first three
    //! (the whole element, else, for a composite, its first component), else that code itself where the
    //! dictionary defines other codes for it (NationalCodeLabel), else the dictionary's segment name for this
    //! standard, else the tag. The walk puts a party's label in front of its group members' labels.
    std::string SegmentLabel(const SegmentCursor &cursor) const;
    //! The meaning of `text` as a code of element `position` (1-based) of the segment; false when there is none
    //! or the segment is an X12 envelope segment.
    bool QualifierLabel(const std::string &tag, int position, const std::string &text, std::string &label) const;
    //! The meaning of `text` as a code of the first component of composite element `position` (1-based), where
    //! nearly every EDIFACT qualifier sits (DTM C507, QTY C186, RFF C506); false as QualifierLabel.
    bool ComponentQualifierLabel(const std::string &tag, int position, const std::string &text,
                                 std::string &label) const;
    //! A code the dictionary does not define (a national or private code list's) as the label of a segment
    //! whose element `position` (1-based; for `component`, that element's first component) has codes: the code
    //! as written, when it is no longer than the element's longest code; false otherwise or for an X12
    //! envelope segment.
    bool NationalCodeLabel(const std::string &tag, int position, std::string_view code, bool component,
                           std::string &label) const;
    //! Appends the element's dictionary name (when known, also setting elementId) and its position to prefix.
    void AppendElementName(const std::string &tag, int position, std::string &prefix, std::string &elementId) const;
    //! The name without , / % \ > < " ( ) ' and control characters, made valid UTF-8 (nxco::Utf8).
    static std::string CleanName(std::string name);
    //! Whether the element (or component) a column name of the tag's segment comes from has codes in the
    //! dictionary, holds free text, or is not known to it; read from the name's end, which is the element's
    //! dictionary name and position twice (and "_" and the component's position).
    FieldCoding CodingOf(std::string_view tag, std::string_view name) const;
    //! Tells the map's fields named with "Qualifier" or "Identifier" whose coding is not known yet what
    //! CodingOf says of them, so that the map decides their use as for the fields the walk meets. DetectLoops
    //! does it right after loading the map, before the table's columns are made from it.
    void TellCodings(TableMappings &mappings) const;
    //! The definition of the value as a code of the element, or the value unchanged.
    std::string TranslateValue(const std::string &elementId, const std::string &value) const;
    //! The definition of the value as a code of component `position` (1-based) of the element, or the value.
    std::string TranslateComponent(const std::string &elementId, int position, const std::string &value) const;

private:
    struct FieldSlot;
    struct DetailedSlot;
    struct SegmentShape;
    struct TagInfo;
    //! Hashes text and text views alike, so that tags are looked up without building a string.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    //! Walks the fields of the cursor's segment, calling visit(slot, raw, inDocument) for each field the map may
    //! use, with the value as written (line breaks removed).
    template <typename Visit> void WalkFields(const SegmentCursor &cursor, TableMappings &mappings, Visit &&visit);
    TagInfo &InfoFor(std::string_view tag);
    TagInfo &LookUpTag(std::string_view tag);
    //! The slot of a field position of a kind of segment, worked out the first time it is asked for; `width` is
    //! how many positions the element has (its components + 1, or 1).
    FieldSlot &Slot(SegmentShape &shape, const TagInfo &info, const std::string &label, int element, int component,
                    int width, TableMappings &mappings);
    FieldSlot &ResolveSlot(SegmentShape &shape, const TagInfo &info, const std::string &label, int element,
                           int component, int width, TableMappings &mappings);
    void CheckProgress(int &ticks, int position, EventSink &sink) const;
    //! Calls the walked-tokens handler with the index of the cursor's segment, when the walk has come some
    //! thousands of tokens past `walkedUpTo` (the index it was last called with, which it sets).
    void LetGoOfWalked(int &walkedUpTo, const SegmentCursor &cursor) const;
    //! The text of a field's value as written: release characters removed, decoded to UTF-8 with `values` (in
    //! `decoded` where that changes it), and a code of the field's element replaced by its meaning. `asWritten`
    //! tells whether the text is the raw bytes themselves and those are the document's own (`inDocument`).
    std::string_view FieldText(FieldSlot &slot, std::string_view raw, bool inDocument, const ValueDecoder &values,
                               std::string &decoded, bool &asWritten);
    //! Whether the map uses the slot's field, asking it first where the slot has not yet.
    static bool IsUsed(FieldSlot &slot, TableMappings &mappings);
    [[gnu::noinline]] static bool AskUse(FieldSlot &slot, TableMappings &mappings);
    //! Asks the map whether the field of that name is used, and keeps the answer and the map's field in the slot.
    static bool TakeUse(FieldSlot &slot, TableMappings &mappings, const std::string &segmentName,
                        const std::string &name, FieldCoding coding);
    //! Fills a value a walk on another thread found for the field slot `slot` into the table, as one thread would.
    void FillFound(void *slot, std::string_view raw, bool inDocument, const EdiDocument &document,
                   const ValueDecoder &values, std::string &decoded, ResultTable &table, TableMappings &mappings,
                   EventSink &sink);
    //! What a value given to FillField is: text to copy, the document's own bytes as written, or such bytes that
    //! the table may refer to (ResultTable::IsReference).
    enum class ValueForm { Copy, AsWritten, Reference };
    //! Counts a value of a used field and puts it into the field's column.
    void FillField(FieldSlot &slot, const EdiDocument &document, std::string_view value, ValueForm form,
                   ResultTable &table, TableMappings &mappings, EventSink &sink);
    //! Looks up the map field and the table column of a slot that does not have them yet.
    [[gnu::noinline]] static void FindFieldAndColumn(FieldSlot &slot, ResultTable &table, TableMappings &mappings);
    //! The translation pass on the calling thread; gives the number of segments walked.
    int WalkIntoTable(const EdiDocument &document, ResultTable &table, TableMappings &mappings, EventSink &sink);
    //! The translation pass with the walk on a second thread; gives the number of segments walked.
    int WalkBesideTable(const EdiDocument &document, ResultTable &table, TableMappings &mappings, EventSink &sink);
    //! The translation pass with ranges of the segments walked on `walkers` threads; gives the number of segments.
    int WalkInRanges(const EdiDocument &document, ResultTable &table, TableMappings &mappings, EventSink &sink,
                     unsigned walkers);
    //! The segment a range of the walk on several threads may start at: the first one among the tokens [from, to)
    //! whose fields depend on no segment before it (one with elements that is no member of a party group); -1
    //! when there is none.
    int RangeStart(const EdiDocument &document, int from, int to) const;
    //! Forgets what a walk worked out: tags, their names and slots, the open party group.
    void ForgetWalk();
    //! Readies a pass over `document`: its value decoder, and no party group open yet.
    void StartPass(const EdiDocument &document);

    std::string dictionaryPath;
    int standardNumber;
    std::function<void(int)> walkedTokens; //!< see SetWalkedTokens
    unsigned passThreads = 0;              //!< see SetPassThreads
    int rangeTokens = 0;                   //!< see SetRangeTokens
    //! Slots leave asking the map whether their field is used to the thread that fills the table.
    bool fieldUseLater = false;
    const EdiDocument *cursorDocument = nullptr; //!< the document the current pass walks
    std::unique_ptr<ValueDecoders> decoder;      //!< turns that document's values into UTF-8 text
    const std::string *partyLabel = nullptr;     //!< the label of the open party group, or null
    const TransDefinitions &dictionary;
    //! What the dictionary says of each segment tag, and the names and map decisions per tag and label, so
    //! that each field's name is built once per run.
    std::unordered_map<std::string, std::unique_ptr<TagInfo>, TextHash, std::equal_to<>> tags;
    //! Short tags (up to three bytes, as nearly all are) packed into a number, for a lookup without hashing text.
    struct ShortTag {
        std::uint32_t key = 0;
        TagInfo *info = nullptr;
    };
    std::array<ShortTag, 256> shortTags{};
    //! Every field slot of the map just loaded, in blocks: a slot never moves, so the walk hands slots to the
    //! thread that fills the table by address.
    std::deque<FieldSlot> slotStore;
    std::deque<DetailedSlot> detailedSlotStore;
};

} // namespace nxedi
