// Differential: the same bytes translate the same way however the work is shared out. One thread splits and
// walks the file and formats its lines; then the file is split in parts at once (from wherever the input's first
// bytes say) and the pass walks it on a second thread, or on two or three walkers in ranges of 7 tokens, letting
// go of the walked tokens as a run does, with three threads formatting lines. Each run starts from an empty
// config.db; the CSV written, the sink's messages, the failure and the stored map must all be those of one thread.
//
// And each later interchange that opens with its own header (an EDIFACT service string advice or an X12
// interchange header) reads its values as it does alone: its release character and character set are its own,
// whatever the interchanges before it declare.
#include "FuzzDocument.h"
#include "engine/output/CSVOutputAdapter.h"
#include "engine/sink/EventSink.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"
#include "engine/table/ResultTable.h"
#include "engine/table/TableTransfer.h"
#include "engine/table/ValueDecoder.h"
#include "storage/Connection.h"
#include "storage/ExceptionEdi.h"
#include "storage/ExceptionSl.h"
#include "storage/Provisioning.h"
#include "storage/Query.h"
#include "storage/TableMappings.h"
#include "storage/TransDefinitions.h"
#include "storage/TranslationOptions.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class RecordingSink : public nxedi::EventSink {
public:
    RecordingSink() : EventSink(true) {}
    void OnMessage(const std::string &text) override { messages += text + "\n"; }
    void OnDebugMessage(const std::string &text) override { messages += "debug: " + text + "\n"; }
    void OnProgress(int) override {}
    void OnProgressStart(int) override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    std::string messages;
};

const std::string &Folder() {
    static const std::string folder = [] {
        // Shared memory where there is some: every run writes its map.
        char shared[] = "/dev/shm/parvolin-differential-XXXXXX";
        char temporary[] = "/tmp/parvolin-differential-XXXXXX";
        const char *made = mkdtemp(shared);
        return std::string(made != nullptr ? made : mkdtemp(temporary));
    }();
    return folder;
}

//! A config.db with its tables and nothing in them.
void FreshConfig(const std::string &path) {
    static bool made = false;
    nxsl::Connection config(path);
    if (!std::exchange(made, true)) {
        const auto schema = nxsl::ConfigSchemaSql();
        config.Execute("%.*s", static_cast<int>(schema.size()), schema.data());
    }
    config.Execute("DELETE FROM mappings; DELETE FROM mapnames");
}

//! Every row of a table of config.db, every column as text.
std::string Rows(const std::string &path, const char *table) {
    nxsl::Connection config(path);
    nxsl::Query query(config);
    query.Prepare("SELECT * FROM %s ORDER BY rowid", table);
    std::string rows;
    while (query.Step()) {
        for (int c = 0; c < query.ColumnCount(); ++c)
            rows += std::string(query.GetTextOrEmpty(c)) + "|";
        rows += "\n";
    }
    return rows;
}

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

//! How the work of one translation is shared out.
struct Sharing {
    std::vector<std::size_t> partStarts; //!< where the split's later parts start; none: one thread splits
    unsigned passThreads;
    int rangeTokens;
    unsigned lineThreads;
    bool releaseWalked; //!< the walked tokens are let go, as in a run
};

//! What a translation leaves behind.
struct Outcome {
    std::string failure;
    std::string messages;
    std::string output;
    std::string maps;
    bool operator==(const Outcome &) const = default;
};

Outcome Translate(const std::uint8_t *data, std::size_t size, const Sharing &sharing,
                  const nxedi::TranslationOptions &options, int layout) {
    Outcome outcome;
    nxedi::EdiDocument document;
    for (std::size_t i = 0; i < size; ++i)
        document.AppendByte(static_cast<char>(data[i]));
    const std::string &folder = Folder();
    const std::string config = folder + "/config.db";
    const std::string output = folder + "/out.csv";
    std::remove(output.c_str());
    FreshConfig(config);
    nxedi::TransDefinitions dictionary;
    RecordingSink sink;
    try {
        document.Parse(sharing.partStarts);
        nxedi::TableMappings mappings(config, options);
        nxedi::ResultTable table;
        table.SetLineThreads(sharing.lineThreads);
        nxedi::TableTransfer transfer(folder + "/edid.db", dictionary,
                                      document.GetStandard() == nxedi::EdiStandard::X12 ? 2 : 12);
        transfer.SetPassThreads(sharing.passThreads);
        transfer.SetRangeTokens(sharing.rangeTokens);
        transfer.DetectLoops(document, table, mappings, sink, "");
        table.BuildColumns(mappings, sink);
        if (sharing.releaseWalked)
            transfer.SetWalkedTokens([&document](int index) { document.ReleaseTokensBefore(index); });
        transfer.Transfer(document, table, mappings, sink, "");
        nxedi::CSVOutputAdapter csv(output.c_str(), layout == 2, layout == 0);
        table.Write(csv, sink);
        csv.Close();
    } catch (const nxedi::ExceptionEdi &e) {
        outcome.failure = e.GetString();
    } catch (const nxsl::ExceptionSl &e) {
        outcome.failure = "storage: " + std::string(e.GetString());
    }
    outcome.messages = sink.messages;
    outcome.output = ReadFile(output);
    outcome.maps = Rows(config, "mapnames") + Rows(config, "mappings");
    return outcome;
}

void Differs(const char *what, const Outcome &one, const Outcome &other) {
    std::fprintf(stderr, "%s differs from one thread\n", what);
    const auto show = [](const char *name, const std::string &a, const std::string &b) {
        if (a != b)
            std::fprintf(stderr, "-- %s, one thread:\n%s\n-- shared out:\n%s\n", name, a.c_str(), b.c_str());
    };
    show("failure", one.failure, other.failure);
    show("messages", one.messages, other.messages);
    show("output", one.output, other.output);
    show("maps", one.maps, other.maps);
    std::abort();
}

//! Each value of each segment from `from` on, decoded, one line per segment.
std::vector<std::string> DecodedValues(const nxedi::EdiDocument &document, std::size_t from) {
    const nxedi::ValueDecoders decoders(document);
    std::vector<std::string> lines;
    std::string scratch;
    nxedi::SegmentCursor cursor = document.GetCursor();
    while (cursor.Next()) {
        const std::size_t start = document.GetTokenStart(cursor.GetIndex());
        if (start < from)
            continue;
        const nxedi::ValueDecoder &values = decoders.At(start);
        std::string line = cursor.GetTag();
        for (int n = 0; n < cursor.GetElementCount(); ++n) {
            const int components = cursor.GetSubElementCount(n);
            if (components == 0)
                line += "|" + std::string(values.Decode(cursor.GetElement(n), scratch));
            for (int m = 0; m < components; ++m)
                line += (m ? ":" : "|") + std::string(values.Decode(cursor.GetSubElement(n, m), scratch));
        }
        lines.push_back(line);
    }
    return lines;
}

//! The later interchanges that open with their own header read their values as they do alone.
void CheckLaterInterchanges(const std::uint8_t *data, std::size_t size) {
    nxedi::EdiDocument whole;
    if (!LoadFuzzDocument(whole, data, size))
        return;
    const bool x12 = whole.GetStandard() == nxedi::EdiStandard::X12;
    const char *opening = x12 ? "ISA" : "UNA";
    nxedi::SegmentCursor cursor = whole.GetCursor();
    bool first = true;
    while (cursor.Next()) {
        const std::size_t start = whole.GetTokenStart(cursor.GetIndex());
        if (std::exchange(first, false) || start == 0 || size - start < 3 || std::memcmp(data + start, opening, 3) != 0)
            continue;
        nxedi::EdiDocument alone;
        if (!LoadFuzzDocument(alone, data + start, size - start) || alone.GetStandard() != whole.GetStandard())
            continue;
        // Alone, the interchange may be recognised differently (its header need not lie within the first bytes
        // of a file): only the same tokens, moved, make the same values.
        if (alone.GetTokenCount() != whole.GetTokenCount() - cursor.GetIndex())
            continue;
        bool same = true;
        for (int i = 0; same && i < alone.GetTokenCount(); ++i) {
            const nxedi::EdiToken a = alone.GetToken(i);
            const nxedi::EdiToken w = whole.GetToken(cursor.GetIndex() + i);
            same = a.kind == w.kind && a.start + static_cast<int>(start) == w.start &&
                   a.end + static_cast<int>(start) == w.end;
        }
        // A document with line breaks inside a segment reads its texts without them, like a document without.
        if (!same)
            continue;
        const std::vector<std::string> inFile = DecodedValues(whole, start);
        const std::vector<std::string> byItself = DecodedValues(alone, 0);
        if (inFile != byItself) {
            std::fprintf(stderr, "the interchange at byte %zu reads otherwise alone\n", start);
            for (std::size_t k = 0; k < std::min(inFile.size(), byItself.size()); ++k) {
                if (inFile[k] != byItself[k])
                    std::fprintf(stderr, "in the file: %s\nalone:       %s\n", inFile[k].c_str(), byItself[k].c_str());
            }
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    {
        nxedi::EdiDocument probe;
        if (!LoadFuzzDocument(probe, data, size))
            return 0;
    }
    CheckLaterInterchanges(data, size);

    nxedi::TranslationOptions options;
    options.SetEnvelope(size % 2 == 0);
    options.SetQualifiers(size % 3 == 0);
    options.SetRepeats(size % 5 < 2);
    const int layout = static_cast<int>((size >> 3) % 3);
    std::vector<std::size_t> starts;
    for (std::size_t b = 0; b < std::min<std::size_t>(size, 3); ++b)
        starts.push_back(static_cast<std::size_t>(data[b]) * size / 256 + 1);
    std::sort(starts.begin(), starts.end());

    const Outcome one = Translate(data, size, {{}, 1, 0, 1, false}, options, layout);
    const struct {
        const char *name;
        Sharing sharing;
    } others[] = {
        {"a walk beside the table", {starts, 2, 0, 3, true}},
        {"two walkers in ranges", {starts, 3, 7, 3, true}},
        {"three walkers in ranges", {starts, 4, 7, 3, true}},
    };
    for (const auto &other : others) {
        const Outcome outcome = Translate(data, size, other.sharing, options, layout);
        if (!(outcome == one))
            Differs(other.name, one, outcome);
    }
    return 0;
}
