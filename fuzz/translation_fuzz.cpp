// Any bytes that load as an interchange translate into a table and a written output without a crash: both
// passes (the translation pass on one thread or two), the map store on a scratch config.db, the table and the CSV
// (in its three layouts) and XML writers. Every file written is valid UTF-8, whatever bytes the input holds.
#include "FuzzDocument.h"
#include "engine/output/CSVOutputAdapter.h"
#include "engine/output/XMLOutputAdapter.h"
#include "engine/sink/EventSink.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/table/ResultTable.h"
#include "engine/table/TableTransfer.h"
#include "storage/Connection.h"
#include "storage/ExceptionEdi.h"
#include "storage/ExceptionSl.h"
#include "storage/Provisioning.h"
#include "storage/TableMappings.h"
#include "storage/TransDefinitions.h"
#include "storage/TranslationOptions.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

class QuietSink : public nxedi::EventSink {
public:
    QuietSink() : EventSink(true) {}
    void OnMessage(const std::string &) override {}
    void OnDebugMessage(const std::string &) override {}
    void OnProgress(int) override {}
    void OnProgressStart(int) override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
};

const std::string &Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/parvolin-fuzz-XXXXXX";
        std::string made = mkdtemp(pattern);
        nxsl::Connection config(made + "/config.db");
        const auto schema = nxsl::ConfigSchemaSql();
        config.Execute("%.*s", static_cast<int>(schema.size()), schema.data());
        config.Execute("PRAGMA journal_mode=MEMORY");
        return made;
    }();
    return folder;
}

//! Whether `bytes` are valid UTF-8, worked out from the code point each sequence encodes (shortest form, no
//! surrogate, at most U+10FFFF), independently of the rule the writers use.
bool IsValidUtf8(const std::string &bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        std::uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        static constexpr std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < shortest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

//! Stops the run (a crash the fuzzer reports) when the file at `path` is not valid UTF-8.
void RequireUtf8(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!IsValidUtf8(bytes)) {
        std::fprintf(stderr, "%s is not valid UTF-8\n", path.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    nxedi::EdiDocument document;
    if (!LoadFuzzDocument(document, data, size))
        return 0;
    const std::string &folder = Folder();
    nxedi::TranslationOptions options;
    options.SetEnvelope(size % 2 == 0);
    options.SetQualifiers(size % 3 == 0);
    nxedi::TransDefinitions dictionary;
    QuietSink sink;
    try {
        nxedi::TableMappings mappings(folder + "/config.db", options);
        nxedi::ResultTable table;
        nxedi::TableTransfer transfer(folder + "/edid.db", dictionary,
                                      document.GetStandard() == nxedi::EdiStandard::X12 ? 2 : 12);
        transfer.SetPassThreads(size % 4 < 2 ? 1 : 2);
        transfer.DetectLoops(document, table, mappings, sink, "");
        table.BuildColumns(mappings, sink);
        transfer.Transfer(document, table, mappings, sink, "");
        // Horizontal with and without the line of names, or vertical.
        const int layout = static_cast<int>((size >> 3) % 3);
        nxedi::CSVOutputAdapter csv((folder + "/out.csv").c_str(), layout == 2, layout == 0);
        table.Write(csv, sink);
        csv.Close();
        RequireUtf8(folder + "/out.csv");
        nxedi::XMLOutputAdapter xml((folder + "/out.xml").c_str());
        table.Write(xml, sink);
        xml.Close();
        RequireUtf8(folder + "/out.xml");
    } catch (const nxedi::ExceptionEdi &) {
        // An empty identity has no map: the run reports it.
    } catch (const nxsl::ExceptionSl &) {
    }
    return 0;
}
