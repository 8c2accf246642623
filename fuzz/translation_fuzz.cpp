// Any bytes that load as an interchange translate into a table and a written output without a crash: both
// passes (the translation pass on one thread or two), the map store on a scratch config.db, the table and the CSV
// and XML writers.
#include "FuzzDocument.h"
#include "engine/output/CSVOutputAdapter.h"
#include "engine/output/XMLOutputAdapter.h"
#include "engine/run/EventSink.h"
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
#include <cstdlib>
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
        nxedi::CSVOutputAdapter csv((folder + "/out.csv").c_str(), size % 5 == 0, true);
        table.Write(csv, sink);
        csv.Close();
        nxedi::XMLOutputAdapter xml((folder + "/out.xml").c_str());
        table.Write(xml, sink);
        xml.Close();
    } catch (const nxedi::ExceptionEdi &) {
        // An empty identity has no map: the run reports it.
    } catch (const nxsl::ExceptionSl &) {
    }
    return 0;
}
