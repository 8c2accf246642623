/*
 * Turns the segments of an EDI file into JSON in a single pass. Walk finds where each segment
 * starts and ends and gives it to Process, whose X12 and EDIFACT handlers open and close the
 * interchange, group and message levels, writing their text to out. Segments of a message go
 * through nesting and come back to PutSegment, which leaves a hole in that text and queues a job.
 * WriteBatch has worker threads make the queued segments while the walk goes on, and FinishBatch
 * merges both texts in file order. Level flags and delimiters belong to the walking thread alone.
 */
#include "engine/json/JsonDocumentWalker.h"

#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/table/ValueDecoder.h"

#include <algorithm>
#include <cctype>
#include <thread>

namespace nxedi {

namespace {

//! Dictionary standard numbers of edid.db.
constexpr int kX12StandardNumber = 2;
constexpr int kEdifactStandardNumber = 12;
//! Segments between two progress reports.
constexpr int kProgressStep = 31;
//! Segments whose text is made at once, and the most threads that make it.
constexpr std::size_t kBatch = 8192;
constexpr unsigned kMaxWorkers = 8;
//! The most text of the walk's own (envelopes, loops, empty segments) a batch collects.
constexpr std::size_t kBatchText = std::size_t{4} << 20;
//! The text of an empty segment followed by its interchange's terminator (see SegmentJsonWriter).
constexpr std::string_view kEmptySegment = "{\"tag\":\"\",\"elements\":[]}";
//! Fewer segments than this per thread are not worth a thread.
constexpr std::size_t kLeastPerWorker = 1024;
//! The fixed layout of a service string advice: "UNA", then the component and element separators, the decimal
//! mark, the release character, the repetition separator and the segment terminator.
constexpr std::size_t kAdviceLength = 9;
//! Element positions of the X12 interchange header's repetition separator and component separator.
constexpr std::size_t kIsaRepetition = 11;
constexpr std::size_t kIsaComponent = 16;

} // namespace

JsonDocumentWalker::JsonDocumentWalker(EdiDocument &document, const TransDefinitions &dictionary,
                                       JsonWriter::Drain drain, bool lines)
    : drain(std::move(drain)), document(document), lines(lines), x12(document.GetStandard() == EdiStandard::X12),
      decoder(std::make_unique<ValueDecoders>(document)),
      segments(dictionary, x12 ? kX12StandardNumber : kEdifactStandardNumber, *decoder, document.Bytes().Data(),
               static_cast<std::size_t>(document.Bytes().GetLength()), document.HasLineBreaksInSegments()),
      facts(*decoder, document.Bytes().Data(), static_cast<std::size_t>(document.Bytes().GetLength()), x12),
      nesting(NestingWithoutStructure(document.GetStandard())) {
    firstDelimiters.segment = document.GetSegmentTerminator();
    firstDelimiters.element = document.GetElementSeparator();
    firstDelimiters.component = document.GetSubElementSeparator();
    // A zero byte stands for "no such delimiter", here because X12 has no release character.
    firstDelimiters.release = x12 ? '\0' : document.GetReleaseCharacter();
    delimiters = firstDelimiters;
    // hardware_concurrency may give 0 when the count is unknown; the clamp keeps at least one
    // worker, so WriteBatch can count on a part to run.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
    for (unsigned i = 0; i < threads; ++i) {
        auto worker = std::make_unique<Worker>();
        // Each worker gets its own copy of the decoder and its own writer, as several parts run at
        // the same time and share only what they read.
        worker->decoder = std::make_unique<ValueDecoders>(*decoder);
        worker->segments = std::make_unique<SegmentJsonWriter>(
            dictionary, x12 ? kX12StandardNumber : kEdifactStandardNumber, *worker->decoder, document.Bytes().Data(),
            static_cast<std::size_t>(document.Bytes().GetLength()), document.HasLineBreaksInSegments());
        workers.push_back(std::move(worker));
    }
}

// The threads use made and workers, so they must end before the members go; destroying a
// std::thread that is still joinable would also end the program.
JsonDocumentWalker::~JsonDocumentWalker() {
    // A walk that failed may leave threads at work on the last batch.
    for (std::thread &thread : made.threads) {
        if (thread.joinable())
            thread.join();
    }
}

// Stays one segment behind the cursor: a segment is processed only once the start of the next is
// known, because the bytes between the two are its trailer. In "ST*1~SE*2~" the first segment is 0
// to 4, the next starts at 5, and the trailer is the "~" at 4. The last segment's trailer runs to
// the end of the file.
void JsonDocumentWalker::Walk(const Progress &progress) {
    const char *bytes = document.Bytes().Data();
    const auto length = static_cast<std::size_t>(document.Bytes().GetLength());
    const auto view = [bytes](std::size_t from, std::size_t to) { return std::string_view(bytes + from, to - from); };
    SegmentCursor cursor = document.GetCursor();
    bool more = cursor.Next();
    Met next;
    if (more) {
        next.index = cursor.GetIndex();
        next.start = document.GetTokenStart(next.index);
        next.end = next.start + document.GetTokenView(next.index).size();
    }
    if (!lines) {
        out.BeginObject();
        out.Member("format", "parvolin-edi");
        out.MemberNumber("formatVersion", 1);
        out.Member("standard", x12 ? "X12" : "EDIFACT");
        out.Member("characterSet", decoder->At(0).CharacterSet());
        out.Key("leading");
        // With no segment at all the whole file counts as leading bytes. Bytes is used rather than
        // String so that each byte can be told from the JSON, whatever its encoding.
        out.Bytes(view(0, more ? next.start : length));
        out.Key("interchanges");
        out.BeginArray();
    }
    int done = 0;
    while (more) {
        // Copies are taken before the cursor moves on, since Process still reads the tag and
        // elements of this segment.
        const SegmentCursor current = cursor;
        const Met met = next;
        more = cursor.Next();
        std::size_t following = length;
        if (more) {
            next.index = cursor.GetIndex();
            if (next.index == met.index) {
                // An empty segment that repeats the one before shares its token: it starts after the next
                // terminator, before the segment that follows the run.
                int after = met.index + 1;
                while (after < document.GetTokenCount() && document.GetTokenKind(after) != EdiTokenKind::Segment)
                    ++after;
                const std::size_t bound = after < document.GetTokenCount() ? document.GetTokenStart(after) : length;
                // Looks for the terminator that ends the current empty segment. With met.end at 5
                // and the terminator at 5, the next one is the empty range at 6; where no
                // terminator comes before bound, it stays at met.end.
                std::size_t at = met.end;
                while (at < bound && bytes[at] != delimiters.segment)
                    ++at;
                next.start = next.end = at < bound ? at + 1 : met.end;
            } else {
                next.start = document.GetTokenStart(next.index);
                next.end = next.start + document.GetTokenView(next.index).size();
            }
            // Segments never overlap; should a segment be found to start inside the one before, what they share
            // stays with the one before.
            next.start = std::max(next.start, met.end);
            next.end = std::max(next.end, next.start);
            following = next.start;
        }
        Process(current, met, view(met.end, following));
        // Both limits are needed: envelope segments and plain empty segments add text but no job,
        // so a file full of them would never reach the job limit.
        if (filling.jobs.size() >= kBatch || out.View().size() >= kBatchText)
            WriteBatch(false);
        if (++done % kProgressStep == 0) {
            if (progress)
                progress(done);
            // The next round still reads tokens from next.index on, so only those before it may
            // go; after the last segment none is needed any more.
            document.ReleaseTokensBefore(more ? next.index : document.GetTokenCount());
        }
    }
    // A file that ends without its trailers still has levels open. This closes the message and
    // group too, which in JSON Lines also writes the last message's line.
    if (interchangeOpen)
        CloseInterchange(nullptr);
    if (!lines) {
        out.EndArray();
        out.EndObject();
        out.LineEnd();
    }
    // Runs even when no job is queued, as the walk's own text still has to be handed on.
    WriteBatch(true);
}

// Runs on a worker thread, or on the walking thread when none could be started. Parts are cut by
// integer division, so they leave no gap and differ by at most one job: 3073 jobs in 3 parts give
// 0 to 1024, 1024 to 2048 and 2048 to 3073. FinishBatch repeats the same formula to match jobs to
// texts and must stay in step with it.
void JsonDocumentWalker::MakePart(Batch &batch, std::size_t part) {
    try {
        Worker &worker = *workers[part];
        worker.ends.clear();
        worker.out.Forget();
        const std::size_t count = batch.jobs.size();
        SegmentView segment;
        for (std::size_t i = count * part / batch.parts; i < count * (part + 1) / batch.parts; ++i) {
            const SegmentJob &job = batch.jobs[i];
            // For a copied tag only the size of job.tag is used, because the text it was taken
            // from changes with the next segment. The batch keeps an offset instead of a view
            // since its tags string may move as it grows.
            segment.tag = job.tagAt == std::string::npos
                              ? job.tag
                              : std::string_view(batch.tags).substr(job.tagAt, job.tag.size());
            segment.elements =
                std::span<const std::string_view>(batch.elements.data() + job.firstElement, job.elementCount);
            // The worker's writer does not know what stands before the hole, so the comma noted
            // when the job was queued is written here.
            if (job.comma)
                worker.out.Comma();
            worker.segments->Write(worker.out, segment, job.written, batch.delimiters[job.delimiters], job.outOfPlace);
            worker.ends.push_back(worker.out.View().size());
        }
    } catch (...) {
        // An exception that left a thread's function would end the program; it is kept here and
        // thrown again by FinishBatch.
        batch.failures[part] = std::current_exception();
    }
}

void JsonDocumentWalker::FinishBatch() {
    if (made.parts == 0)
        return;
    for (std::size_t part = 0; part < made.parts; ++part) {
        // A thread that is not joinable was never started, so its part is made here.
        if (made.threads[part].joinable())
            made.threads[part].join();
        else
            MakePart(made, part);
    }
    made.threads.clear();
    // Failures are thrown only after every thread has been joined, so none is still at work on the
    // batch. If several parts failed, the earliest in file order is the one reported.
    for (std::exception_ptr &failure : made.failures) {
        if (failure)
            std::rethrow_exception(std::exchange(failure, nullptr));
    }
    // The text in file order: the walk's own text up to each hole, then the segment that goes there; segments that
    // follow each other directly are handed on in one piece.
    const std::string_view own = made.own;
    const std::size_t count = made.jobs.size();
    // Counts how much of the walk's own text has been handed on. With own text "[]" and two jobs
    // whose hole is 1, the drain gets "[", then both segments in one piece, then "]". Pieces may
    // be empty.
    std::size_t at = 0;
    for (std::size_t part = 0; part < made.parts; ++part) {
        const Worker &worker = *workers[part];
        const std::string_view text = worker.out.View();
        std::size_t from = 0;
        std::size_t to = 0;
        for (std::size_t i = count * part / made.parts, n = 0; i < count * (part + 1) / made.parts; ++i, ++n) {
            if (made.jobs[i].hole > at) {
                drain(text.substr(from, to - from));
                from = to;
                drain(own.substr(at, made.jobs[i].hole - at));
                at = made.jobs[i].hole;
            }
            to = worker.ends[n];
        }
        // The next part's text lies in another worker's buffer, so the rest of this one goes out
        // before moving on.
        drain(text.substr(from, to - from));
    }
    if (own.size() > at)
        drain(own.substr(at));
    // Zero parts means that no batch is waiting, which makes the next call return at once.
    made.parts = 0;
}

// Works with two batches: the walk fills one while threads make the other. The earlier batch must
// be finished before the swap, as its threads read made and write the workers' buffers, which the
// new batch uses again.
void JsonDocumentWalker::WriteBatch(bool last) {
    FinishBatch();
    std::swap(filling, made);
    filling.jobs.clear();
    filling.elements.clear();
    filling.delimiters.clear();
    filling.tags.clear();
    // The text is moved over together with its jobs, whose holes are offsets into it; out then
    // starts empty, so the holes of the next batch count from its own start.
    made.own.assign(out.View());
    out.Forget();
    // One part is the least even for a batch without jobs, because FinishBatch hands on nothing
    // when parts is 0. For example, 500 jobs give 1 part and 8192 give 8, if there are that many
    // workers.
    made.parts = std::clamp<std::size_t>(made.jobs.size() / kLeastPerWorker, 1, workers.size());
    made.threads.resize(made.parts);
    made.failures.assign(made.parts, nullptr);
    // Every part starts now, while this thread walks on; a part without a thread is made when the batch is finished.
    for (std::size_t part = 0; part < made.parts; ++part) {
        try {
            // The part number is captured by value since the loop goes on changing it; made itself
            // stays untouched until FinishBatch has joined the thread.
            made.threads[part] = std::thread([this, part] { MakePart(made, part); });
        } catch (const std::system_error &) {
            // No thread to be had: the part is made when the batch is finished.
        }
    }
    if (last)
        FinishBatch();
}

void JsonDocumentWalker::Process(const SegmentCursor &cursor, const Met &met, std::string_view trailer) {
    SegmentView segment;
    // Kept in a member because segment.tag is only a view of it and is read until the segment has
    // been handled.
    tagText = cursor.GetTag();
    segment.tag = tagText;
    elementViews.clear();
    cursor.ForEachElement(
        [this](int, int, int, const SegmentCursor::ElementText &text) { elementViews.push_back(text.Whole()); });
    segment.elements = elementViews;
    written.whole = std::string_view(document.Bytes().Data() + met.start, met.end - met.start);
    // The tag as it stands in the file, which PutSegment compares with the cursor's tag. An empty
    // segment has no tag of its own, so the token after it is not taken for one.
    written.tag = document.GetTokenKind(met.index + 1) == EdiTokenKind::Tag && met.end > met.start
                      ? document.GetTokenView(met.index + 1)
                      : std::string_view();
    written.trailer = trailer;
    // The ISA carries the component separator itself as an element, so splitting at that character
    // would tear the value apart.
    written.unsplit = x12 && segment.tag == "ISA";
    written.serviceAdvice = !x12 && segment.tag == "UNA";
    if (x12)
        ProcessX12(segment);
    else
        ProcessEdifact(segment);
}

void JsonDocumentWalker::ProcessX12(const SegmentView &segment) {
    const std::string_view tag = segment.tag;
    if (tag == "ISA") {
        // The delimiters come first, because OpenInterchange writes the header segment with them.
        ReadX12Delimiters(segment);
        OpenInterchange(&segment, false);
    } else if (tag == "IEA") {
        CloseInterchange(&segment);
    } else if (tag == "GS") {
        OpenGroup(&segment);
    } else if (tag == "GE") {
        CloseGroup(&segment);
    } else if (tag == "ST") {
        OpenMessage(&segment);
        nesting->Segment(segment, *this);
    } else {
        // A segment met outside a message opens an implicit one. SE goes to the nesting before the
        // message is closed, so it is the message's last segment; a lone SE thus makes a message
        // of its own.
        EnsureMessage();
        nesting->Segment(segment, *this);
        if (tag == "SE")
            CloseMessage();
    }
}

void JsonDocumentWalker::ProcessEdifact(const SegmentView &segment) {
    const std::string_view tag = segment.tag;
    if (tag == "UNA") {
        // UNA and UNB both lead to OpenInterchange, which joins a UNB to the interchange its UNA
        // opened.
        ReadEdifactDelimiters(segment, true);
        OpenInterchange(&segment, true);
    } else if (tag == "UNB") {
        ReadEdifactDelimiters(segment, false);
        OpenInterchange(&segment, false);
    } else if (tag == "UNZ") {
        CloseInterchange(&segment);
    } else if (tag == "UNG") {
        OpenGroup(&segment);
    } else if (tag == "UNE") {
        CloseGroup(&segment);
    } else if (tag == "UNH") {
        OpenMessage(&segment);
        nesting->Segment(segment, *this);
    } else {
        EnsureMessage();
        nesting->Segment(segment, *this);
        if (tag == "UNT")
            CloseMessage();
    }
}

// Splits the trailer of a header: "~\r\n" with terminator "~" leaves the line break as suffix.
// Needs delimiters.segment to be set already, and clears the suffix of an earlier interchange when
// there is no terminator.
void JsonDocumentWalker::TakeSuffix() {
    const std::string_view trailer = written.trailer;
    if (!trailer.empty() && trailer.front() == delimiters.segment)
        delimiters.suffix.assign(trailer.substr(1));
    else
        delimiters.suffix.clear();
}

// Takes the separators from where they stand: "ISA*00*" gives "*" as the byte after the tag, the
// component separator is the start of element 16, and the terminator is the byte just after the
// segment. Where the header is too short or ends the file, the document's first delimiters fill
// in.
void JsonDocumentWalker::ReadX12Delimiters(const SegmentView &isa) {
    const std::string_view whole = written.whole;
    const auto length = static_cast<std::size_t>(document.Bytes().GetLength());
    const std::size_t end = static_cast<std::size_t>(whole.data() + whole.size() - document.Bytes().Data());
    delimiters.element = whole.size() > 3 ? whole[3] : firstDelimiters.element;
    const std::string_view component = isa.Element(kIsaComponent);
    delimiters.component = component.empty() ? '\0' : component.front();
    const std::string_view repetition = isa.Element(kIsaRepetition);
    // Before version 00402 the position holds the standards identifier "U", never a separator.
    delimiters.repetition = repetition.size() == 1 && !std::isalnum(static_cast<unsigned char>(repetition.front())) &&
                                    repetition.front() != ' '
                                ? repetition.front()
                                : '\0';
    delimiters.release = '\0';
    delimiters.segment = end < length ? document.Bytes().Data()[end] : firstDelimiters.segment;
    TakeSuffix();
}

void JsonDocumentWalker::ReadEdifactDelimiters(const SegmentView &header, bool serviceAdvice) {
    const char *bytes = written.whole.data();
    // Counts to the end of the file, not of the segment, since the terminator may lie just past
    // the segment's own bytes.
    const std::size_t left =
        static_cast<std::size_t>(document.Bytes().Data() + document.Bytes().GetLength() - written.whole.data());
    if (serviceAdvice) {
        if (left < kAdviceLength)
            return;
        // In "UNA:+.? '" this gives ":" for components, "+" for elements, "?" for release, no
        // repetition separator because of the space, and "'" as terminator. The decimal mark at 5
        // is not kept.
        delimiters.component = bytes[3];
        delimiters.element = bytes[4];
        delimiters.release = bytes[6] == ' ' ? '\0' : bytes[6];
        delimiters.repetition = bytes[7] == ' ' ? '\0' : bytes[7];
        delimiters.segment = bytes[8];
        delimiters.suffix.clear();
        return;
    }
    // After a service string advice its delimiters stand, and the header adds only the suffix.
    if (!interchangeAwaitsHeader) {
        // Without a service string advice the syntax's defaults hold; version 4 adds the repetition separator.
        delimiters.component = ':';
        delimiters.element = written.whole.size() > 3 ? bytes[3] : '+';
        delimiters.release = '?';
        delimiters.segment = written.whole.size() < left ? bytes[written.whole.size()] : '\'';
        const std::string_view syntax = header.Element(1);
        const std::size_t colon = syntax.find(':');
        // The part after the colon is the syntax version: "UNOC:4" turns the repetition separator
        // on, "UNOA:2" leaves it off.
        delimiters.repetition = colon != std::string_view::npos && syntax.substr(colon + 1) >= "4" ? '*' : '\0';
    }
    TakeSuffix();
}

void JsonDocumentWalker::EnvelopeSegment(std::string_view key, const SegmentView &segment) {
    if (lines)
        return;
    // Written straight into out on the walking thread, not queued as a job, with whatever
    // delimiters are in force at this moment.
    out.Key(key);
    segments.Write(out, segment, written, delimiters, false);
}

// Called with a service string advice, with a header, or with null for an implicit interchange;
// serviceAdvice requires a segment. An advice opens the object but holds back the envelope facts,
// so that a header that follows can supply them in the same object.
void JsonDocumentWalker::OpenInterchange(const SegmentView *header, bool serviceAdvice) {
    if (header != nullptr && !serviceAdvice && interchangeAwaitsHeader) {
        // The header the service string advice announced.
        interchangeAwaitsHeader = false;
        EnvelopeSegment("header", *header);
        interchangeFacts = facts.Interchange(header, delimiters);
        if (!lines) {
            out.Key("envelope");
            out.Raw(interchangeFacts);
        }
        return;
    }
    if (interchangeOpen) {
        // A new header ends the interchange before; its delimiters are already this one's.
        const InterchangeDelimiters own = delimiters;
        CloseInterchange(nullptr);
        delimiters = own;
    }
    interchangeOpen = true;
    if (header == nullptr)
        delimiters = firstDelimiters;
    if (!lines)
        out.BeginObject();
    if (serviceAdvice) {
        interchangeAwaitsHeader = true;
        EnvelopeSegment("serviceStringAdvice", *header);
        // Facts made without a header serve as a stand-by: the header replaces them, or
        // EndGroupsBefore writes them if it never comes.
        interchangeFacts = facts.Interchange(nullptr, delimiters);
        return;
    }
    if (header != nullptr)
        EnvelopeSegment("header", *header);
    // The facts are kept as text in JSON Lines too, where OpenMessage repeats them for each
    // message.
    interchangeFacts = facts.Interchange(header, delimiters);
    if (!lines) {
        out.Key("envelope");
        out.Raw(interchangeFacts);
    }
}

// A trailer without an open interchange gets an implicit one through EndGroupsBefore, so it is
// still written, after an empty array of groups.
void JsonDocumentWalker::CloseInterchange(const SegmentView *trailer) {
    EndGroupsBefore();
    CloseLevel("groups", groupsOpen, trailer);
    interchangeOpen = false;
}

void JsonDocumentWalker::EnsureInterchange() {
    if (!interchangeOpen)
        OpenInterchange(nullptr, false);
}

void JsonDocumentWalker::EndGroupsBefore() {
    EnsureInterchange();
    if (groupOpen)
        CloseGroup(nullptr);
    // Has to happen before the "groups" array is opened, as the envelope is a member of the
    // interchange and not of the array.
    if (interchangeAwaitsHeader && !lines) {
        // A service string advice without a header: the interchange has no envelope facts of its own.
        out.Key("envelope");
        out.Raw(interchangeFacts);
    }
    interchangeAwaitsHeader = false;
}

void JsonDocumentWalker::OpenChildren(std::string_view key, bool &childrenOpen) {
    if (!childrenOpen && !lines) {
        out.Key(key);
        out.BeginArray();
    }
    // The flag is set in JSON Lines as well, though nothing is written there.
    childrenOpen = true;
}

void JsonDocumentWalker::CloseLevel(std::string_view key, bool &childrenOpen, const SegmentView *trailer) {
    if (!lines) {
        if (!childrenOpen) {
            out.Key(key);
            out.BeginArray();
        }
        // The array ends before the trailer is written, as the trailer stands beside the children
        // in the level's object.
        out.EndArray();
    }
    childrenOpen = false;
    if (trailer != nullptr)
        EnvelopeSegment("trailer", *trailer);
    if (!lines)
        out.EndObject();
}

void JsonDocumentWalker::OpenGroup(const SegmentView *header) {
    EndGroupsBefore();
    OpenChildren("groups", groupsOpen);
    groupOpen = true;
    groupFacts = facts.Group(header, delimiters);
    // Emptied for EDIFACT and for implicit groups, so that messages do not take over the version
    // of an earlier group.
    groupVersion = header != nullptr && x12 ? facts.GroupVersion(*header) : std::string();
    if (lines)
        return;
    out.BeginObject();
    if (header != nullptr)
        EnvelopeSegment("header", *header);
    out.Key("envelope");
    out.Raw(groupFacts);
}

void JsonDocumentWalker::CloseGroup(const SegmentView *trailer) {
    EnsureGroup();
    if (messageOpen)
        CloseMessage();
    CloseLevel("messages", messagesOpen, trailer);
    groupOpen = false;
}

void JsonDocumentWalker::EnsureGroup() {
    if (!groupOpen)
        OpenGroup(nullptr);
}

void JsonDocumentWalker::OpenMessage(const SegmentView *header) {
    EnsureGroup();
    if (messageOpen)
        CloseMessage();
    OpenChildren("messages", messagesOpen);
    messageOpen = true;
    const std::string messageFacts = facts.Message(header, delimiters, groupVersion);
    out.BeginObject();
    // In JSON Lines the message sits in an outer object next to its interchange's and group's
    // facts, so CloseMessage has two objects to end.
    if (lines) {
        out.Key("interchange");
        out.Raw(interchangeFacts);
        out.Key("group");
        out.Raw(groupFacts);
        out.Key("message");
        out.BeginObject();
    }
    out.Key("envelope");
    out.Raw(messageFacts);
    out.Key("segments");
    out.BeginArray();
    nesting->Begin(header != nullptr ? header->Element(1) : std::string_view());
}

void JsonDocumentWalker::CloseMessage() {
    // The nesting writes to this walker, so whatever it still has to put out or close must come
    // before the segments array ends.
    nesting->End(*this);
    out.EndArray();
    out.Key("structure");
    const std::string_view structure = nesting->Structure();
    if (structure.empty())
        out.Null();
    else
        out.String(structure);
    out.Member("layout", nesting->Layout());
    out.EndObject();
    if (lines) {
        out.EndObject();
        out.LineEnd();
    }
    messageOpen = false;
}

void JsonDocumentWalker::EnsureMessage() {
    if (!messageOpen)
        OpenMessage(nullptr);
}

// Leaves the object and its array open for the loop's segments and inner loops; each call needs a
// matching CloseLoop. The two flags are written only when true, so a missing one means false.
void JsonDocumentWalker::OpenLoop(const LoopOpening &opening) {
    out.BeginObject();
    out.Member("loop", opening.id);
    if (opening.hierarchical) {
        out.Member("id", opening.hierarchyId);
        out.Member("parent", opening.hierarchyParent);
        out.Member("levelCode", opening.levelCode);
    }
    if (opening.parentMissing) {
        out.Key("parentMissing");
        out.Bool(true);
    }
    if (opening.depthLimited) {
        out.Key("depthLimited");
        out.Bool(true);
    }
    out.Key("segments");
    out.BeginArray();
}

void JsonDocumentWalker::CloseLoop() {
    out.EndArray();
    out.EndObject();
}

void JsonDocumentWalker::PutSegment(const SegmentView &segment, bool outOfPlace) {
    // An empty segment followed by its terminator alone is always the same text: written here, at once. A file of
    // nothing but terminators is then no more work than its bytes.
    if (written.whole.empty() && segment.elements.empty() && !outOfPlace && delimiters.IsTrailer(written.trailer)) {
        out.Raw(kEmptySegment);
        return;
    }
    SegmentJob job;
    // Hole gives the place in out where the text belongs and sets job.comma; the text itself is
    // made later by a worker.
    job.hole = out.Hole(job.comma);
    job.firstElement = filling.elements.size();
    job.elementCount = segment.elements.size();
    // Copied into the batch because elementViews is reused for the next segment; the job keeps an
    // index, which stays right when the vector grows.
    filling.elements.insert(filling.elements.end(), segment.elements.begin(), segment.elements.end());
    // When both tags read the same, the view into the file is enough. A tag broken by a line
    // break, such as "N", newline, "1" for "N1", differs and is copied into the batch.
    if (segment.tag == written.tag) {
        job.tag = written.tag;
        job.tagAt = std::string::npos;
    } else {
        job.tag = segment.tag;
        job.tagAt = filling.tags.size();
        filling.tags += segment.tag;
    }
    job.written = written;
    // Stored only when they change, so a batch within one interchange holds one entry. Jobs need
    // this copy because the walk may have moved on to other delimiters by the time a thread writes
    // them.
    if (filling.delimiters.empty() || !(filling.delimiters.back() == delimiters))
        filling.delimiters.push_back(delimiters);
    job.delimiters = filling.delimiters.size() - 1;
    job.outOfPlace = outOfPlace;
    filling.jobs.push_back(job);
}

} // namespace nxedi
