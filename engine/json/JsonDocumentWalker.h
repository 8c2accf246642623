#pragma once

#include "engine/json/EnvelopeFacts.h"
#include "engine/json/InterchangeDelimiters.h"
#include "engine/json/JsonWriter.h"
#include "engine/json/MessageNesting.h"
#include "engine/json/SegmentJsonWriter.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace nxedi {

class EdiDocument;
class SegmentCursor;
class TransDefinitions;
class ValueDecoder;
class ValueDecoders;

//! Walks an interchange file once, front to back, and writes it as JSON while it walks: the file as one document
//! (interchanges, their groups, their messages, each message's segments, with every envelope segment, every
//! segment outside a message and the bytes between segments, so that the file can be written back byte for byte),
//! or as JSON Lines (one object per message, with its interchange's and group's envelope facts).
//!
//! A message's segments are laid out by a MessageNesting (see NestingWithoutStructure); a segment outside every
//! message goes into a message of its own marked implicit, a message outside every group into an implicit group,
//! a group outside every interchange into an implicit interchange: nothing is left out and the shape is the same
//! for every file. The tokens of the segments walked are let go as the walk goes on, and the text is handed on in
//! pieces: memory is that of the bytes, the tokens ahead and one batch of text.
//!
//! The walk itself (envelopes, nesting, the places of segments) runs on the caller's thread; the text of the
//! segments of each batch is made on several threads at once and put into place in file order, so the output is
//! the same whatever the number of threads.
class JsonDocumentWalker : private LoopOutput {
public:
    //! Told every 31 segments how many are done; may throw to end the walk.
    using Progress = std::function<void(int)>;

    //! `drain` takes the JSON text piece by piece; `lines`: JSON Lines instead of one document.
    JsonDocumentWalker(EdiDocument &document, const TransDefinitions &dictionary, JsonWriter::Drain drain, bool lines);
    ~JsonDocumentWalker() override;

    //! Walks the whole document and hands on the last piece of text.
    void Walk(const Progress &progress);

private:
    //! One segment as the walk met it.
    struct Met {
        int index = -1;
        std::size_t start = 0;
        std::size_t end = 0;
    };

    void Process(const SegmentCursor &cursor, const Met &met, std::string_view trailer);
    void ProcessX12(const SegmentView &segment);
    void ProcessEdifact(const SegmentView &segment);

    // What the levels of the document do as their headers, trailers and contents are met.
    void OpenInterchange(const SegmentView *header, bool serviceAdvice);
    void CloseInterchange(const SegmentView *trailer);
    void OpenGroup(const SegmentView *header);
    void CloseGroup(const SegmentView *trailer);
    void OpenMessage(const SegmentView *header);
    void CloseMessage();
    void EnsureInterchange();
    void EnsureGroup();
    void EnsureMessage();
    //! Opens the interchange where none is, closes its open group, and writes the interchange's envelope facts
    //! where they still wait for its header.
    void EndGroupsBefore();
    //! Opens a level's array of children (`key`: "groups", "messages") where it is not open yet.
    void OpenChildren(std::string_view key, bool &childrenOpen);
    //! Ends a level: its array of children (an empty one where none was opened), its trailer and its object.
    void CloseLevel(std::string_view key, bool &childrenOpen, const SegmentView *trailer);
    //! A segment of an envelope written under `key`; in JSON Lines nothing.
    void EnvelopeSegment(std::string_view key, const SegmentView &segment);

    //! The delimiters an X12 interchange header or an EDIFACT service string advice or header declares.
    void ReadX12Delimiters(const SegmentView &isa);
    void ReadEdifactDelimiters(const SegmentView &header, bool serviceAdvice);
    //! The layout after a header's terminator, which its interchange's segments are taken to end with.
    void TakeSuffix();

    //! Hands on the text of the batch whose segments are being made, once they are, then has the threads make the
    //! segments put since (they work while the walk goes on); with `last`, waits for those too and hands them on.
    void WriteBatch(bool last);
    //! Waits for the threads of the batch being made and hands its text on.
    void FinishBatch();

    // LoopOutput
    void OpenLoop(const LoopOpening &opening) override;
    void CloseLoop() override;
    void PutSegment(const SegmentView &segment, bool outOfPlace) override;

    //! A segment whose text a worker makes, and the place in `out` where it goes.
    struct SegmentJob {
        std::size_t hole;
        std::size_t firstElement;
        std::size_t elementCount;
        //! The tag: in the file's bytes (`tag`), or where line breaks had to go, in the batch's tags from tagAt.
        std::string_view tag;
        std::size_t tagAt;
        SegmentJsonWriter::Written written;
        std::size_t delimiters;
        bool outOfPlace;
        //! A comma is due before the segment.
        bool comma;
    };
    //! What one thread needs to make segment text: its own decoder, dictionary caches and text.
    struct Worker {
        std::unique_ptr<ValueDecoders> decoder;
        std::unique_ptr<SegmentJsonWriter> segments;
        JsonWriter out;
        //! Where each of its jobs' text ends in `out`.
        std::vector<std::size_t> ends;
    };

    //! The segments of one batch and the walk's own text around them.
    struct Batch {
        std::vector<SegmentJob> jobs;
        std::vector<std::string_view> elements;
        std::vector<InterchangeDelimiters> delimiters;
        std::string tags;
        std::string own;
        //! The threads that make its segments' text, one per part.
        std::vector<std::thread> threads;
        std::size_t parts = 0;
        //! What each part's thread failed with, to be thrown on this thread.
        std::vector<std::exception_ptr> failures;
    };
    //! Makes the text of part `part` of `batch`'s segments with worker `part`.
    void MakePart(Batch &batch, std::size_t part);

    JsonWriter::Drain drain;
    //! The batch the walk fills, and the one whose segments threads are making.
    Batch filling;
    Batch made;
    std::vector<std::unique_ptr<Worker>> workers;
    //! The elements of the segment being processed.
    std::vector<std::string_view> elementViews;

    EdiDocument &document;
    bool lines;
    bool x12;
    std::unique_ptr<ValueDecoders> decoder;
    JsonWriter out;
    SegmentJsonWriter segments;
    EnvelopeFacts facts;
    std::unique_ptr<MessageNesting> nesting;

    //! The delimiters of the document's first interchange, for segments before any header.
    InterchangeDelimiters firstDelimiters;
    InterchangeDelimiters delimiters;
    //! The segment being processed, as written.
    SegmentJsonWriter::Written written;
    std::string tagText;

    // The open levels.
    bool interchangeOpen = false;
    bool interchangeAwaitsHeader = false; //!< opened by a service string advice, its header still to come
    bool groupsOpen = false;
    bool groupOpen = false;
    bool messagesOpen = false;
    bool messageOpen = false;
    std::string interchangeFacts;
    std::string groupFacts;
    std::string groupVersion;
    std::string messageType;
};

} // namespace nxedi
