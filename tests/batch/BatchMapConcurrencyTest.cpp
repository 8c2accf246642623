#include "BatchTestSupport.h"

#include "storage/TableMapField.h"
#include "storage/TableMappings.h"
#include "storage/TranslationOptions.h"

#include <string>
#include <vector>

namespace {

//! An X12 850 from sender `sender` whose transaction set holds a BEG segment, `lines` PO1 segments, and one
//! segment of tag `ownTag` with three elements.
std::string Interchange(const std::string &sender, int lines, const std::string &ownTag = "") {
    std::string sender15 = sender;
    sender15.resize(15, ' ');
    std::string text = "ISA*00*          *00*          *ZZ*" + sender15 +
                       "*ZZ*RECEIVER       *240315*1200*U*00401*000000001*0*P*>~\n"
                       "GS*PO*" +
                       sender + "*RECEIVER*20240315*1200*1*X*004010~\nST*850*0001~\nBEG*00*SA*PO-1**20240315~\n";
    for (int line = 1; line <= lines; ++line)
        text += "PO1*" + std::to_string(line) + "*1*EA*9.95**VP*ART-" + std::to_string(line) + "~\n";
    if (!ownTag.empty())
        text += ownTag + "*A*B*C~\n";
    const int segments = lines + 3 + (ownTag.empty() ? 0 : 1);
    text += "SE*" + std::to_string(segments) + "*0001~\nGE*1*1~\nIEA*1*000000001~\n";
    return text;
}

// A map edited while a run of that map goes on (as the desktop's map view does) keeps the edit: the run saves
// its counts and new fields but not the flags it never changed. The run is held between loading and saving by
// its own debug output, which it cannot write on while the pipe to this test is full.
TEST(BatchMapConcurrency, EditDuringARunSurvives) {
    BatchHome home;
    const std::string input = home.Path() + "/po.edi";
    std::ofstream(input, std::ios::binary) << Interchange("HERON", 6000);
    ASSERT_EQ(home.Run({"-input=" + input, "-output=" + (home / "first.csv")}).exitCode, 0);
    const int fields = home.ConfigInt("SELECT COUNT(*) FROM mappings");

    BatchProcess run = home.Start({"-input=" + input, "-output=" + (home / "second.csv"), "-debug"});
    ASSERT_TRUE(run.ReadUntil("After load map."));
    {
        // The desktop's edit: load the map, switch a field off, save.
        nxedi::TranslationOptions options;
        nxedi::TableMappings desktop(home.ConfigDatabase(), options);
        desktop.LoadByName("850 - HERON");
        nxedi::TableMapField *field = desktop.FindField("BEG_33");
        ASSERT_NE(field, nullptr);
        field->SetUsage(0);
        desktop.Save();
    }
    const BatchResult result = run.Finish();
    EXPECT_EQ(result.exitCode, 0) << result.console.substr(result.console.size() - 300);
    EXPECT_EQ(home.ConfigInt("SELECT usageflag FROM mappings WHERE fieldname = 'BEG_33'"), 0);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mappings"), fields);
    EXPECT_EQ(home.ConfigInt("SELECT currentcount FROM mappings WHERE fieldname = 'PO1_11'"), 6000);

    // The next run leaves the field out.
    ASSERT_EQ(home.Run({"-input=" + input, "-output=" + (home / "third.csv")}).exitCode, 0);
    EXPECT_EQ(TempFolder::Read(home / "third.csv").find("BEG_33"), std::string::npos);
}

// A rename and deletes made while a run of that map goes on stay: the run writes the map's name only when it
// changed it itself, a deleted field it took no value of stays deleted, and one it took values of comes back as
// a new field, with a new field's flags.
TEST(BatchMapConcurrency, RenameAndDeletesDuringARunStay) {
    BatchHome home;
    const std::string first = home / "first.edi";
    std::ofstream(first, std::ios::binary) << Interchange("HERON", 1, "ZAX");
    ASSERT_EQ(home.Run({"-input=" + first, "-output=" + (home / "first.csv")}).exitCode, 0);
    home.ExecuteOnConfig("UPDATE mappings SET repeatflag = 0 WHERE fieldname = 'BEG_33'");
    const int zaxFields = home.ConfigInt("SELECT COUNT(*) FROM mappings WHERE segmName = 'ZAX'");
    ASSERT_EQ(zaxFields, 3);

    const std::string second = home / "second.edi";
    std::ofstream(second, std::ios::binary) << Interchange("HERON", 6000);
    BatchProcess run = home.Start({"-input=" + second, "-output=" + (home / "second.csv"), "-debug"});
    ASSERT_TRUE(run.ReadUntil("After load map."));
    {
        // The desktop's rename, then a delete by hand of a field each file has and of one only the first has.
        nxedi::TranslationOptions options;
        nxedi::TableMappings desktop(home.ConfigDatabase(), options);
        desktop.LoadByName("850 - HERON");
        desktop.Save("Renamed by hand");
        home.ExecuteOnConfig("DELETE FROM mappings WHERE fieldname = 'BEG_33' OR rowid = (SELECT min(rowid) FROM "
                             "mappings WHERE segmName = 'ZAX')");
    }
    const BatchResult result = run.Finish();
    EXPECT_EQ(result.exitCode, 0) << result.console.substr(result.console.size() - 300);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames WHERE mapname = 'Renamed by hand'"), 1);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames"), 1);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mappings WHERE segmName = 'ZAX'"), zaxFields - 1);
    EXPECT_EQ(home.ConfigInt("SELECT repeatflag FROM mappings WHERE fieldname = 'BEG_33'"), 1);
}

// Runs of one named map at the same time, each on a file with a segment of its own, end with the union of their
// fields: every save keeps the fields that the others stored meanwhile.
TEST(BatchMapConcurrency, ParallelRunsOfOneNamedMapKeepEveryField) {
    constexpr int Runs = 16;
    BatchHome home;
    std::vector<BatchProcess> runs;
    for (int r = 0; r < Runs; ++r) {
        const std::string tag = std::string("Z") + static_cast<char>('A' + r) + "X";
        const std::string input = home / (tag + ".edi");
        std::ofstream(input, std::ios::binary) << Interchange("SENDER" + std::to_string(r), 2, tag);
        runs.push_back(home.Start({"-input=" + input, "-output=" + (home / (tag + ".csv")), "-map=SHARED"}));
    }
    for (BatchProcess &run : runs) {
        const BatchResult result = run.Finish();
        EXPECT_EQ(result.exitCode, 0) << result.console;
    }
    // BEG gives 4 fields and PO1 6; each run adds the 3 fields of its own segment.
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mapnames"), 1);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(*) FROM mappings"), 4 + 6 + 3 * Runs);
    EXPECT_EQ(home.ConfigInt("SELECT COUNT(DISTINCT fieldname) FROM mappings"), 4 + 6 + 3 * Runs);
}

} // namespace
