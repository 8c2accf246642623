#include "BatchTestSupport.h"

#include "batch/InterchangeSplitter.h"
#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/EdiFileReader.h"

#include <string>
#include <vector>

namespace {

using nxbatch::InterchangeSplitter;
using nxbatch::SplitLevel;

std::vector<std::string> Parts(const std::string &fixture, SplitLevel level) {
    const auto document = nxedi::EdiFileReader().Read(Fixture(fixture).c_str());
    return InterchangeSplitter::Split(*document, level);
}

const std::string kIsa1 =
    "ISA*00*          *00*          *ZZ*BLUEHERON      *ZZ*KESTRELFOODS   *240102*1130*U*00401*000000601*0*P*>~\n";
const std::string kGsPo = "GS*PO*BLUEHERON*KESTRELFOODS*20240102*1130*601*X*004010~\n";
const std::string kGsIn = "GS*IN*BLUEHERON*KESTRELFOODS*20240102*1130*602*X*004010~\n";
const std::string kSt1 = "ST*850*0001~\nBEG*00*SA*PO-1**20240102~\nPO1*1*10*EA*9.95**VP*ABC-123~\nSE*4*0001~\n";
const std::string kSt2 = "ST*850*0002~\nBEG*00*SA*PO-2**20240102~\nPO1*1*5*CA*1.50**VP*XYZ-9~\nSE*4*0002~\n";
const std::string kSt3 = "ST*810*0003~\nBIG*20240102*INV-1~\nSE*3*0003~\n";
const std::string kInterchange2 =
    "ISA*00*          *00*          *ZZ*BLUEHERON      *ZZ*KESTRELFOODS   *240103*1130*U*00401*000000602*0*P*>~\n"
    "GS*PO*BLUEHERON*KESTRELFOODS*20240103*1130*603*X*004010~\nST*850*0004~\nBEG*00*SA*PO-3**20240103~\n"
    "SE*3*0004~\nGE*1*603~\nIEA*1*000000602~\n";

// Each part is an interchange of its own: a group or message keeps the headers around it and the trailers after
// it, whose counts say 1 where the part holds one of several; a part that is a whole interchange keeps its bytes.
TEST(InterchangeSplitter, X12PartsAtEachLevel) {
    const std::string fixture = "x12/batch/two-interchanges-three-groups.edi";
    const std::string interchange1 =
        kIsa1 + kGsPo + kSt1 + kSt2 + "GE*2*601~\n" + kGsIn + kSt3 + "GE*1*602~\n" + "IEA*2*000000601~\n";
    EXPECT_EQ(Parts(fixture, SplitLevel::Interchange), (std::vector<std::string>{interchange1, kInterchange2}));
    EXPECT_EQ(Parts(fixture, SplitLevel::Group),
              (std::vector<std::string>{kIsa1 + kGsPo + kSt1 + kSt2 + "GE*2*601~\nIEA*1*000000601~\n",
                                        kIsa1 + kGsIn + kSt3 + "GE*1*602~\nIEA*1*000000601~\n", kInterchange2}));
    EXPECT_EQ(Parts(fixture, SplitLevel::Message),
              (std::vector<std::string>{kIsa1 + kGsPo + kSt1 + "GE*1*601~\nIEA*1*000000601~\n",
                                        kIsa1 + kGsPo + kSt2 + "GE*1*601~\nIEA*1*000000601~\n",
                                        kIsa1 + kGsIn + kSt3 + "GE*1*602~\nIEA*1*000000601~\n", kInterchange2}));
}

// EDIFACT messages outside any group: each message part keeps the service string advice and the interchange
// header, and its UNZ counts one message.
TEST(InterchangeSplitter, EdifactMessagesWithoutGroups) {
    const std::string header = "UNA:+.? '\nUNB+UNOC:3+5412345000013:14+8712345000011:14+240102:1130+R502'\n";
    EXPECT_EQ(
        Parts("edifact/batch/orders-two-messages.edi", SplitLevel::Message),
        (std::vector<std::string>{header + "UNH+1+ORDERS:D:96A:UN'\nBGM+220+PO?+7781+9'\nUNT+3+1'\nUNZ+1+R502'\n",
                                  header + "UNH+2+ORDERS:D:96A:UN'\nBGM+220+PO?+7782+9'\nUNT+3+2'\nUNZ+1+R502'\n"}));
    // One group of two messages: the interchange as it is.
    EXPECT_EQ(Parts("edifact/batch/orders-two-messages.edi", SplitLevel::Group).size(), 1u);
}

TEST(InterchangeSplitter, LevelNames) {
    EXPECT_EQ(InterchangeSplitter::LevelOf("interchange"), SplitLevel::Interchange);
    EXPECT_EQ(InterchangeSplitter::LevelOf("group"), SplitLevel::Group);
    EXPECT_EQ(InterchangeSplitter::LevelOf("message"), SplitLevel::Message);
    for (const char *text : {"", "Message", "messages", "transaction"})
        EXPECT_FALSE(InterchangeSplitter::LevelOf(text)) << text;
}

} // namespace
