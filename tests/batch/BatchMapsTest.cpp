#include "BatchTestSupport.h"

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A file of a new kind gets a map under its interchange identity; a later file of the same identity reuses that
// map and adds the fields it has never seen, and from then on every file of that kind gets the grown map's
// columns (empty where it has no values).
TEST(BatchMaps, CreatedByIdentityThenReusedAndGrown) {
    BatchHome home;
    const auto translate = [&](const char *input, const char *output) {
        const BatchResult result = home.Run({"-input=" + Fixture(input), "-output=" + (home / output)});
        EXPECT_EQ(result.exitCode, 0) << result.console;
        return result;
    };

    translate("x12/batch/po850.edi", "first.csv");
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames WHERE identity = '850 - BLUEHERON' AND mapname = "
                             "'850 - BLUEHERON'"),
              1);
    const int firstFields = home.ConfigInt("SELECT COUNT(*) FROM mappings");
    ExpectGolden("x12-format1.csv", TempFolder::Read(home / "first.csv"));

    const BatchResult grown = translate("x12/batch/po850-grown.edi", "grown.csv");
    EXPECT_NE(grown.console.find("Map: [ 850 - BLUEHERON ]. Total  segments: [ 12 ]."), std::string::npos);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames"), 1);
    EXPECT_GT(home.ConfigInt("SELECT COUNT(*) FROM mappings"), firstFields);
    ExpectGolden("x12-grown.csv", TempFolder::Read(home / "grown.csv"));

    translate("x12/batch/po850.edi", "again.csv");
    ExpectGolden("x12-after-growth.csv", TempFolder::Read(home / "again.csv"));
}

// A map name that config.db does not hold starts an empty map under that name, which is saved with the name as
// its identity; the file's own identity still has no map, so a run without -map makes a second one.
TEST(BatchMaps, NamedMapThatDoesNotExist) {
    BatchHome home;
    const std::string input = "-input=" + Fixture("x12/batch/po850.edi");
    const BatchResult named = home.Run({input, "-output=" + (home / "named.csv"), "-map=Heron orders"});
    EXPECT_EQ(named.exitCode, 0);
    EXPECT_NE(
        named.console.find("Map: [ Heron orders ]. Total  segments: [ 11 ]. Total output blocks or lines: [ 2 ]."),
        std::string::npos)
        << named.console;
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames WHERE mapname = 'Heron orders' AND identity = 'Heron "
                             "orders'"),
              1);
    ExpectGolden("x12-format1.csv", TempFolder::Read(home / "named.csv"));

    const BatchResult byIdentity = home.Run({input, "-output=" + (home / "identity.csv")});
    EXPECT_EQ(byIdentity.exitCode, 0);
    EXPECT_NE(byIdentity.console.find("Map: [ 850 - BLUEHERON ]"), std::string::npos);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames"), 2);
}

// Map names are unique. A file whose identity another map already carries as its name (a map renamed to it in
// the desktop) gets a new map named "identity (2)": a run by identity uses the file's own map, a run by that name
// the renamed one. Two maps that shared a name before keep it, and a run by that name uses the first of them.
TEST(BatchMaps, NamesStayUniqueAndNamesSharedBeforeStillWork) {
    BatchHome home;
    home.ExecuteOnConfig("INSERT INTO mapnames VALUES(1, '850 - BLUEHERON', '810 - BLUEHERON');"
                         "INSERT INTO mappings VALUES(1, 'BIG', 'BIG-1', 1, 0, 1, 0);"
                         "INSERT INTO mapnames VALUES(2, 'Shared', 'first');"
                         "INSERT INTO mapnames VALUES(3, 'Shared', 'second');");
    const std::string input = "-input=" + Fixture("x12/batch/po850.edi");
    const auto fields = [&](int mapId) {
        return home.ConfigInt("SELECT COUNT(*) FROM mappings WHERE mapid = " + std::to_string(mapId));
    };

    const BatchResult byIdentity = home.Run({input, "-output=" + (home / "identity.csv")});
    EXPECT_EQ(byIdentity.exitCode, 0) << byIdentity.console;
    EXPECT_NE(byIdentity.console.find("Map: [ 850 - BLUEHERON (2) ]"), std::string::npos) << byIdentity.console;
    EXPECT_EQ(home.ConfigInt("SELECT mapid FROM mapnames WHERE identity = '850 - BLUEHERON' AND mapname = "
                             "'850 - BLUEHERON (2)'"),
              4);
    ExpectGolden("x12-format1.csv", TempFolder::Read(home / "identity.csv"));
    const int ownFields = fields(4);
    EXPECT_EQ(fields(1), 1);

    const BatchResult byName = home.Run({input, "-output=" + (home / "name.csv"), "-map=850 - BLUEHERON"});
    EXPECT_EQ(byName.exitCode, 0) << byName.console;
    EXPECT_NE(byName.console.find("Map: [ 850 - BLUEHERON ]"), std::string::npos) << byName.console;
    EXPECT_GT(fields(1), 1);
    EXPECT_EQ(fields(4), ownFields);

    const BatchResult shared = home.Run({input, "-output=" + (home / "shared.csv"), "-map=Shared"});
    EXPECT_EQ(shared.exitCode, 0) << shared.console;
    EXPECT_NE(shared.console.find("Map: [ Shared ]"), std::string::npos) << shared.console;
    EXPECT_EQ(fields(2), ownFields);
    EXPECT_EQ(fields(3), 0);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames"), 4);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames WHERE mapname = 'Shared'"), 2);
}

// Every run of a map writes its columns in one order, the first run too: by segment name, then in the order the
// fields were first met, fields first met after the 350 segments of loop detection included. Without a line of
// column names (-csv2) the same file therefore gives the same bytes on every run, for both standards.
TEST(BatchMaps, FirstRunWritesTheColumnsOfEveryLaterRun) {
    std::string x12 = "ISA*00*          *00*          *ZZ*ORDERSENDER    *ZZ*RECEIVER       *240315*1200*U*00401*"
                      "000000001*0*P*>~\nGS*PO*ORDERSENDER*RECEIVER*20240315*1200*1*X*004010~\nST*850*0001~\n"
                      "BEG*00*SA*PO-1**20240315~\nN1*ST*Store~\n";
    std::string edifact = "UNB+UNOC:3+ORDERSENDER:14+RECEIVER:14+240315:1200+1'\nUNH+1+ORDERS:D:01B:UN'\n"
                          "BGM+220+PO-1+9'\nNAD+BY+Buyer'\n";
    for (int line = 1; line <= 400; ++line) {
        x12 += "PO1*" + std::to_string(line) + "*1*EA*9.95~\n";
        edifact += "LIN+" + std::to_string(line) + "'\nQTY+21:" + std::to_string(line) + "'\n";
    }
    // Segments met only after loop detection; AMT and ALI sort first, CTT and CNT between the others.
    x12 += "AMT*TT*3980~\nCTT*400~\nSE*405*0001~\nGE*1*1~\nIEA*1*000000001~\n";
    edifact += "ALI+XX'\nUNS+S'\nCNT+2:400'\nUNT+805+1'\nUNZ+1+1'\n";

    for (const auto &[name, text, firstColumns] :
         {std::tuple<std::string, std::string, std::string>{"x12", x12, "\"TT\",\"3980\",\"00\",\"SA\""},
          std::tuple<std::string, std::string, std::string>{"edifact", edifact, "\"XX\",\"220\",\"PO-1\""}}) {
        SCOPED_TRACE(name);
        BatchHome home;
        const std::string input = home / "in.edi";
        std::ofstream(input, std::ios::binary) << text;
        std::vector<std::string> outputs;
        for (int run = 0; run < 3; ++run) {
            const std::string output = home / ("run" + std::to_string(run) + ".csv");
            const BatchResult result = home.Run({"-input=" + input, "-output=" + output, "-csv2"});
            EXPECT_EQ(result.exitCode, 0) << result.console;
            outputs.push_back(TempFolder::Read(output));
        }
        EXPECT_EQ(outputs[0].rfind(firstColumns, 0), 0u) << outputs[0].substr(0, 200);
        EXPECT_EQ(outputs[1], outputs[0]);
        EXPECT_EQ(outputs[2], outputs[0]);
    }
}

// A NUL byte in a segment tag does not make the map grow: column names (and the segment names the map records)
// hold no control characters, so every run finds the fields the first one stored. A NUL byte inside a value
// keeps the rest of the value and is written as U+FFFD.
TEST(BatchMaps, NulBytesInTagsAndValues) {
    std::string text = TempFolder::Read(Fixture("x12/batch/po850.edi"));
    text.replace(text.find("BEG*"), 3, std::string("BEG\0", 4));
    text.replace(text.find("Heron"), 5, std::string("He\0ron", 6));
    BatchHome home;
    const std::string input = home / "nul-bytes.edi"; // not "nul.edi": Windows reads that name as its NUL device
    std::ofstream(input, std::ios::binary) << text;

    std::vector<std::string> outputs;
    std::vector<int> fields;
    for (int run = 0; run < 3; ++run) {
        const std::string output = home / ("run" + std::to_string(run) + ".csv");
        const BatchResult result = home.Run({"-input=" + input, "-output=" + output});
        EXPECT_EQ(result.exitCode, 0) << result.console;
        outputs.push_back(TempFolder::Read(output));
        fields.push_back(home.ConfigInt("SELECT COUNT(*) FROM mappings"));
    }
    EXPECT_EQ(fields, (std::vector<int>{fields[0], fields[0], fields[0]}));
    EXPECT_EQ(outputs[1], outputs[0]);
    EXPECT_EQ(outputs[2], outputs[0]);
    // X12 reads a NUL as releasing the byte after it, so the tag runs on to the next separator: "BEG\0*00".
    const std::string header = outputs[0].substr(0, outputs[0].find('\r'));
    EXPECT_EQ(header.rfind("\"BEG*00_11\",\"BEG*00_22\",\"BEG*00_44\",\"CTT_11\",", 0), 0u) << header;
    EXPECT_EQ(header.find('\0'), std::string::npos);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mappings WHERE segmName = 'BEG*00' AND fieldname LIKE 'BEG*00_%'"),
              3);
    EXPECT_NE(outputs[0].find("\"He\xEF\xBF\xBDron \"\"North\"\" Store & Cafe <Pier 4\""), std::string::npos)
        << outputs[0];
}

} // namespace

namespace {

//! An X12 interchange whose one segment holds composite elements of `components` components in all, each "1": a
//! file that adds that many fields to a fresh map.
std::string WideInterchange(int components) {
    std::string text = "ISA*00*          *00*          *ZZ*WIDESENDER     *ZZ*WIDERECEIVER   *240315*1200*U*00401*"
                       "000000001*0*P*>~ZZZ*1";
    // An element holds at most 100,000 components: past 50,000 they go on in a second element.
    for (int i = 1; i < components; ++i)
        text += i == 50000 ? "*1" : ">1";
    return text + "~";
}

//! Every stored map and field row, in storage order, as one text.
std::string StoredMaps(const BatchHome &home) {
    nxsl::Connection connection(home.ConfigDatabase());
    std::string rows;
    for (const char *sql : {"SELECT mapid || '|' || mapname || '|' || identity FROM mapnames ORDER BY rowid",
                            "SELECT mapid || '|' || segmName || '|' || fieldname || '|' || usageflag || '|' || "
                            "loopflag || '|' || repeatflag || '|' || currentcount FROM mappings ORDER BY rowid"}) {
        nxsl::Query query(connection);
        query.Prepare("%s", sql);
        while (query.Step())
            rows.append(query.GetTextOrEmpty(0)).append("\n");
    }
    return rows;
}

} // namespace

// A map holds at most 100,000 fields, however many runs added them. A file that would make it hold more fails
// with one sentence that names the limit and says that it counts the whole map, and the stored map keeps every row
// as it was, also when that file alone adds far fewer than the limit; a file that fills the map to the limit is
// translated.
TEST(BatchMaps, FieldsOfAMapAreBoundedAcrossRuns) {
    BatchHome home;
    const auto run = [&](int components, const char *name) {
        const std::string input = home / name;
        std::ofstream(input, std::ios::binary) << WideInterchange(components);
        return home.Run({"-input=" + input, "-output=" + (home / "out.csv")});
    };
    ASSERT_EQ(run(3, "narrow.edi").exitCode, 0);
    ASSERT_EQ(run(60000, "wide.edi").exitCode, 0);
    const std::string before = StoredMaps(home);
    ASSERT_NE(before.find("|ZZZ|ZZZ_22_10000|"), std::string::npos) << before.substr(0, 2000);

    // The map holds 60,000 fields: 40,001 more make one more than the limit.
    const BatchResult refused = run(100000 + 1, "too-wide.edi");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.console.find("ERROR: The translation map would hold more than 100000 fields: a map holds at "
                                   "most 100000, counting the fields of every file that added to it.\n"),
              std::string::npos)
        << refused.console.substr(0, 2000);
    EXPECT_TRUE(StoredMaps(home) == before) << "the stored map changed";

    const BatchResult widest = run(100000, "widest.edi");
    EXPECT_EQ(widest.exitCode, 0) << widest.console.substr(0, 2000);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mappings"), 100000);
}
