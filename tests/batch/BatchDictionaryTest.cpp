#include "BatchTestSupport.h"

#include <algorithm>
#include <sstream>

namespace {

//! A first start with the dictionary the build converts from data/: provisioning copies it into the per-user
//! folder, and ParvolinBatch names columns and translates codes from it.
class BatchWithDictionary : public ::testing::Test {
protected:
    void SetUp() override {
        const nxsl::ProvisionReport report =
            nxsl::ProvisionUserFolder(home.UserFolder(), std::string(PARVOLIN_BUILT_DICTIONARY));
        ASSERT_TRUE(report.dictionaryCopied);
    }

    //! The lines of the vertical CSV (one line per column: its name, then its values) of a fixture, without their
    //! CR LF.
    std::vector<std::string> Columns(const std::string &fixture) {
        const std::string output = home / "out.csv";
        const BatchResult result = home.Run({"-input=" + Fixture(fixture), "-output=" + output, "-csv3"});
        EXPECT_EQ(result.exitCode, 0) << result.console;
        std::ifstream in(output, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    static std::string ReadFile(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static bool Has(const std::vector<std::string> &lines, const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    BatchHome home{false};
};

// An X12 850: party segments are labelled by their N1 code, coded values read as their meanings, and the DTM
// takes its names from the X12 rows. A line item is named by its segment: the unit code after its quantity
// does not label it.
TEST_F(BatchWithDictionary, X12PurchaseOrder) {
    const auto lines = Columns("x12/dictionary/po850.edi");
    for (const char *expected : {
             R"("Ship_To_Name22","Riverside Warehouse")",
             R"("Ship_To_Identification_Code44","RW01")",
             R"("Buying_Party_Purchaser_Name22","Lakeside Stores")",
             R"("Original_Transaction_Set_Purpose_Code11","Original")",
             R"("Original_Purchase_Order_Type_Code22","Stand Alone")",
             R"("Delivery_Requested_Date22","20240415")",
             R"("Baseline_Item_Data_Unit_or_Basis_for_Measurement_Code33","Each")",
         })
        EXPECT_TRUE(Has(lines, expected)) << expected;
}

// An EDIFACT ORDERS: NAD codes label the parties, BGM 220 (a composite sent with its first component only) reads
// "Order", the DTM and the QTY are labelled by the qualifier in their composite's first component, their names
// come from the EDIFACT directory (never from the X12 DTM rows), and the service segments have names.
TEST_F(BatchWithDictionary, EdifactOrders) {
    const auto lines = Columns("edifact/dictionary/orders.edi");
    for (const char *expected : {
             R"("Order_DOCUMENTMESSAGE_NAME11","Order")",
             R"("Order_Message_function_code33","Original")",
             R"("Buyer_Party_function_code_qualifier11","Buyer")",
             R"("Buyer_PARTY_IDENTIFICATION_DETAILS22_1","5790000000005")",
             R"("Supplier_PARTY_IDENTIFICATION_DETAILS22_1","5410000000008")",
             R"("Documentmessage_datetime_DATETIMEPERIOD11_1","Document/message date/time")",
             R"("Documentmessage_datetime_DATETIMEPERIOD11_3","CCYYMMDD")",
             R"("Ordered_quantity_QUANTITY_DETAILS11_1","Ordered quantity")",
             R"("Message_Header_MESSAGE_IDENTIFIER22_1","ORDERS")",
         })
        EXPECT_TRUE(Has(lines, expected)) << expected;
    for (const std::string &line : lines)
        EXPECT_EQ(line.find("Qualifier"), std::string::npos) << "an X12 name in " << line;
}

// The bundled example keeps both of its dates: each DTM qualifier labels its own columns.
TEST_F(BatchWithDictionary, BundledExampleKeepsBothDates) {
    const std::string output = home / "out.csv";
    const BatchResult result = home.Run(
        {"-input=" + std::string(PARVOLIN_SOURCE_DIR) + "/examples/edifact-orders.edi", "-output=" + output, "-csv3"});
    ASSERT_EQ(result.exitCode, 0) << result.console;
    const std::string csv = ReadFile(output);
    EXPECT_NE(csv.find(R"("Documentmessage_datetime_DATETIMEPERIOD11_2","20240315")"), std::string::npos) << csv;
    EXPECT_NE(csv.find(R"("Delivery_datetime_requested_DATETIMEPERIOD11_2","20240329")"), std::string::npos) << csv;
    EXPECT_EQ(result.console.find("Values not written"), std::string::npos) << result.console;
}

// A real 214 with three parties (shipper, consignee, bill-to): each party's N3 and N4 carry its label, so every
// address reaches the output.
TEST_F(BatchWithDictionary, EveryPartyKeepsItsAddress) {
    const auto lines = Columns("x12/corpus/x12-214-edinet-1.edi");
    for (const char *expected : {
             R"("Shipper_Address_Information_Address_Information11","DUMP ROAD")",
             R"("Consignee_Address_Information_Address_Information11","161 WELLINGTON ROAD")",
             R"("Bill-to-Party_Address_Information_Address_Information11","1 DUMP ROAD")",
             R"("Consignee_Geographic_Location_City_Name11","BRATTLEBORO")",
         })
        EXPECT_TRUE(Has(lines, expected)) << expected;
}

// An ISO 8859-1 (UNOC) interchange gives UTF-8 output: the letters of the file in UTF-8, release characters
// removed; the column names were UTF-8 already.
TEST_F(BatchWithDictionary, Iso8859InterchangeGivesUtf8) {
    const auto lines = Columns("edifact/dictionary/orders-unoc.edi");
    for (const char *expected : {
             "\"Buyer_PARTY_NAME44\",\"M\u00fcller + S\u00f6hne GmbH\"",
             "\"Buyer_STREET55\",\"K\u00f6nigstra\u00dfe 5\"",
             "\"Delivery_party_PARTY_NAME44\",\"\u00c6r\u00f8 Caf\u00e9\"",
             "\"Delivery_party_STREET55\",\"Place de l'\u00c9glise 2\"",
         })
        EXPECT_TRUE(Has(lines, expected)) << expected;
}

} // namespace
