#include "BatchTestSupport.h"

#include <string>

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

} // namespace
