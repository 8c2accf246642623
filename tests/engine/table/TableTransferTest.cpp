#include "engine/sink/RecordingSink.h"
#include "engine/syntax/EdiTestSupport.h"

#include "common/TempFolder.h"
#include "engine/output/OutputSize.h"
#include "engine/table/ResultTable.h"
#include "engine/table/TableTransfer.h"
#include "storage/Connection.h"
#include "storage/ExceptionEdi.h"
#include "storage/Provisioning.h"
#include "storage/TableMappings.h"
#include "storage/TransDefinitions.h"
#include "storage/TranslationOptions.h"

#include <gtest/gtest.h>

#include <algorithm>

using nxedi::EdiStandard;
using nxedi::ResultTable;
using nxedi::TableMappings;
using nxedi::TableTransfer;
using parvolin::test::IsaHeader;
using parvolin::test::ParseText;
using parvolin::test::RecordingSink;

namespace {

void CreateDatabase(const std::string &path, std::string_view schema, const std::string &rows = {}) {
    nxsl::Connection connection(path);
    connection.Execute("%.*s", static_cast<int>(schema.size()), schema.data());
    if (!rows.empty())
        connection.Execute("%s", rows.c_str());
}

//! A dictionary and a map database in a temporary folder, and translations over them.
class Translation {
public:
    explicit Translation(const std::string &dictionaryRows = {}) {
        CreateDatabase(config, nxsl::ConfigSchemaSql());
        CreateDatabase(edid, nxsl::DictionarySchemaSql(), dictionaryRows);
        nxsl::Connection connection(edid);
        dictionary.LoadSegments(connection);
        dictionary.LoadElements(connection);
        dictionary.LoadSubElements(connection);
        dictionary.LoadCodeDefinitions(connection);
    }

    //! Both passes over the text; the table's included columns as "segment:name" and rows as cells joined by |.
    struct Result {
        std::vector<std::string> columns;
        std::vector<std::string> rows;
        std::string key;
        bool tokensReleased = false; //!< the document's early tokens were let go during the pass
    };
    Result Run(const std::string &text, RecordingSink &sink, const std::string &mapName = {},
               bool releaseWalked = false, unsigned passThreads = 0) {
        auto document = ParseText(text);
        TableMappings mappings(config, options);
        ResultTable table;
        TableTransfer transfer(edid, dictionary, document->GetStandard() == EdiStandard::X12 ? 2 : 12);
        transfer.SetPassThreads(passThreads);
        transfer.SetRangeTokens(rangeTokens);
        transfer.DetectLoops(*document, table, mappings, sink, mapName);
        table.BuildColumns(mappings, sink);
        if (releaseWalked)
            transfer.SetWalkedTokens([&document](int index) { document->ReleaseTokensBefore(index); });
        transfer.Transfer(*document, table, mappings, sink, mapName);
        if (orderColumns)
            table.OrderColumns();
        // Whatever the switches and the values' decoding (release characters, character sets, NUL bytes), the
        // bound on the output's bytes is never below their count.
        for (auto layout : {nxedi::OutputSize::Layout::CsvWithNames, nxedi::OutputSize::Layout::CsvWithoutNames,
                            nxedi::OutputSize::Layout::CsvVertical, nxedi::OutputSize::Layout::Xml}) {
            const nxedi::OutputSize size(layout);
            EXPECT_GE(table.OutputBytesAtMost(size), table.OutputBytes(size)) << static_cast<int>(layout);
        }
        Result result;
        result.tokensReleased = document->GetTokenView(2).empty();
        result.key = table.GetKeyName();
        for (int c = 0; c < table.GetColumnCount(); ++c)
            result.columns.push_back(table.GetColumn(c).GetSegmentName() + ":" + table.GetColumn(c).GetName());
        for (int r = 0; r < table.GetRowCount(); ++r) {
            std::string row;
            for (int c = 0; c < table.GetColumnCount(); ++c) {
                const char *value = table.CellValue(c, r);
                row += (c ? "|" : "") + std::string(value ? value : "<null>");
            }
            result.rows.push_back(row);
        }
        return result;
    }
    Result Run(const std::string &text) {
        RecordingSink sink(false);
        return Run(text, sink);
    }

    //! Puts the columns in the order they are written in before they are read.
    bool orderColumns = false;
    //! Tokens of a range when the pass walks in ranges (TableTransfer::SetRangeTokens).
    int rangeTokens = 0;
    TempFolder folder;
    std::string config = folder / "config.db";
    std::string edid = folder / "edid.db";
    nxedi::TranslationOptions options;
    nxedi::TransDefinitions dictionary;
};

std::string X12(const std::string &body) {
    return IsaHeader("ACME", '*', '>', '~') + "GS*PO*A*B~ST*850*1~" + body + "SE*3*1~GE*1*1~IEA*1*1~";
}

// Without a dictionary a column is named by tag and the element's position written twice; components add
// "_" and their position; empty elements give nothing, empty components an empty value.
TEST(ColumnNaming, FromTagsAndPositions) {
    Translation translation;
    const auto result = translation.Run(X12("N1*ST*ACME~REF*DP**x*y~PO1*1*A>RED*B>~"));
    EXPECT_EQ(result.columns,
              (std::vector<std::string>{"N1:N1_11", "N1:N1_22", "REF:REF_11", "REF:REF_33", "REF:REF_44", "PO1:PO1_11",
                                        "PO1:PO1_22_1", "PO1:PO1_22_2", "PO1:PO1_33_1", "PO1:PO1_33_2"}));
    // The empty component is stored as empty text; a repeat column without any other value shows null.
    EXPECT_EQ(result.rows, (std::vector<std::string>{"ST|ACME|DP|x|y|1|A|RED|B|<null>"}));
}

const std::string dictionaryRows = R"(
    INSERT INTO ediSegments VALUES ('Name', 'N1', 2), ('Name and address', 'NAD', 12), ('Reference', 'REF', 2),
                                   ('Interchange header', 'ISA', 2), ('Beginning', 'BEG', 12);
    INSERT INTO ediElements (elemId, elemName, segmId, countId) VALUES ('98', 'Entity Identifier Code', 'N1', 1), ('93', 'Name', 'N1', 2),
                                   ('128', 'Reference Qualifier', 'REF', 1), ('127', 'Reference', 'REF', 2),
                                   ('352', 'Description', 'REF', 3), ('128', 'Late Code', 'REF', 4),
                                   ('I05', 'Interchange ID Qualifier', 'ISA', 5), ('C001', 'Unit (Basis)', 'PO1', 2);
    INSERT INTO ediSubelements VALUES ('C001', '355', 1);
    INSERT INTO ediDefinitions VALUES ('98', 'Ship To', 'ST'), ('98', 'P.O. (Buyer)', 'BY'), ('128', 'Dept', 'DP'),
                                      ('128', 'Late', 'LT'), ('I05', 'Mutually Defined', 'ZZ'),
                                      ('355', 'Each', 'EA'), ('--', 'Unknown code', 'UNK');
)";

// The label comes from a code in the first three elements, else the segment name of this standard, else the
// tag; names and coded values are translated from the dictionary.
TEST(ColumnNaming, FromTheDictionary) {
    Translation translation(dictionaryRows);
    translation.options.SetQualifiers(true);
    translation.options.SetEnvelope(true);
    const auto result = translation.Run(X12("N1*ST*ACME CORP~N1*BY*Buyer Inc~REF*XX*1*2*LT~BEG*00~PO1*1*EA>EA*UNK~"));
    const std::vector<std::string> expected = {
        "N1:Ship To_Entity Identifier Code11",
        "N1:Ship To_Name22",
        "N1:P.O. Buyer_Entity Identifier Code11", // , / % \ > < " ( ) ' are removed from names
        "N1:P.O. Buyer_Name22",
        // The REF belongs to the buyer's party group; XX, which the dictionary does not define as a code of its
        // coded first element, labels it as written; a code in its fourth element does not label it.
        "REF:P.O. Buyer XX_Reference Qualifier11",
        "REF:P.O. Buyer XX_Reference22",
        "REF:P.O. Buyer XX_Description33",
        "REF:P.O. Buyer XX_Late Code44",
        "BEG:BEG_11", // the segment name of the other standard is not used
        "PO1:PO1_11",
        "PO1:PO1_Unit Basis22_1",
        "PO1:PO1_Unit Basis22_2",
        "PO1:PO1_33",
    };
    std::vector<std::string> named;
    for (const auto &column : result.columns) {
        const std::string segment = column.substr(0, column.find(':'));
        if (segment != "ISA" && segment != "GS" && segment != "ST" && segment != "SE" && segment != "GE" &&
            segment != "IEA")
            named.push_back(column);
    }
    EXPECT_EQ(named, expected);
    // An envelope segment is never labelled by a code, only by its segment name.
    EXPECT_EQ(result.columns.at(0), "ISA:Interchange header_11");
    EXPECT_EQ(result.columns.at(4), "ISA:Interchange header_Interchange ID Qualifier55");
    const std::string &row = result.rows.at(0);
    EXPECT_NE(row.find("|Mutually Defined|"), std::string::npos) << row;
    EXPECT_NE(row.find("|Ship To|ACME CORP|P.O. (Buyer)|Buyer Inc|XX|1|2|Late|00|1|Each|EA|Unknown code"),
              std::string::npos)
        << row;
}

// Only the first non-empty element can label a segment. Line items with different units of measure (a code in
// their third element) therefore share their columns, and each line item is one row.
TEST(ColumnNaming, CodesAfterTheFirstValueDoNotLabel) {
    Translation translation(R"(
        INSERT INTO ediSegments VALUES ('Baseline Item Data', 'PO1', 2), ('Product Description', 'PID', 2);
        INSERT INTO ediElements (elemId, elemName, segmId, countId) VALUES ('350', 'Assigned Identification', 'PO1', 1),
            ('330', 'Quantity', 'PO1', 2), ('355', 'Unit', 'PO1', 3), ('349', 'Item Description Type', 'PID', 1);
        INSERT INTO ediDefinitions VALUES ('355', 'Each', 'EA'), ('355', 'Case', 'CA'), ('349', 'Free-form', 'F');
    )");
    const auto result = translation.Run(X12("PO1*1*24*EA~PID*F*Bottle~PO1*2*12*EA~PID*F*Bag~PO1*3*6*CA~PID*F*Wrap~"));
    EXPECT_EQ(result.columns,
              (std::vector<std::string>{"PO1:Baseline Item Data_Assigned Identification11",
                                        "PO1:Baseline Item Data_Quantity22", "PO1:Baseline Item Data_Unit33",
                                        "PID:Free-form_Item Description Type11", "PID:Free-form_22"}));
    EXPECT_EQ(result.rows, (std::vector<std::string>{"1|24|Each|Free-form|Bottle", "2|12|Each|Free-form|Bag",
                                                     "3|6|Case|Free-form|Wrap"}));
}

const std::string labelRows = R"(
    INSERT INTO ediSegments VALUES ('Address Information', 'N3', 2), ('Geographic Location', 'N4', 2),
                                   ('PLACE', 'LOC', 12), ('REFERENCE', 'RFF', 12);
    INSERT INTO ediElements (elemId, elemName, segmId, countId, stdid) VALUES
        ('98', 'Entity Identifier Code', 'N1', 1, 2), ('98', 'Entity Identifier Code', 'NM1', 1, 2),
        ('C003', 'Procedure', 'SV1', 1, 2), ('128', 'Reference Qualifier', 'REF', 1, 2),
        ('C507', 'DATE', 'DTM', 1, 12), ('C506', 'REFERENCE', 'RFF', 1, 12), ('3035', 'Party', 'NAD', 1, 12);
    INSERT INTO ediSubelements VALUES ('C003', '235', 1), ('C507', '2005', 1), ('C506', '1153', 1);
    INSERT INTO ediDefinitions VALUES ('98', 'Ship To', 'ST'), ('98', 'Bill To', 'BT'), ('98', 'Patient', 'QC'),
        ('235', 'Procedure Code', 'HC'), ('128', 'Department', 'DP'), ('2005', 'Document date', '137'),
        ('2005', 'Delivery date', '2'), ('1153', 'Order number', 'ON'), ('3035', 'Buyer', 'BY'),
        ('3035', 'Supplier', 'SU');
)";

std::string Edifact(const std::string &body) {
    return "UNB+UNOC:3+S+R'UNH+1+ORDERS'" + body + "UNT+3+1'UNZ+1+1'";
}

//! "tag:label" of each used column outside the envelope, once per label, in column order.
std::vector<std::string> Labels(const std::vector<std::string> &columns) {
    std::vector<std::string> labels;
    for (const std::string &column : columns) {
        if (column.rfind("UN", 0) == 0)
            continue;
        const std::string label = column.substr(0, column.find('_'));
        if (labels.empty() || labels.back() != label)
            labels.push_back(label);
    }
    return labels;
}

// A segment's label is the meaning of the code in its first non-empty element, or, for a composite whose whole
// text is no code, of its first component. A party segment labelled by its role code opens a group: the address,
// contact and reference segments right after it carry the party's label before their own, until a segment of
// another kind. Outside a group, and after a party without a code label, segments are labelled as before.
TEST(ColumnNaming, CompositeQualifiersAndPartyGroups) {
    const struct {
        const char *name;
        std::string text;
        std::vector<std::string> labels;
    } cases[] = {
        {"EDIFACT composite qualifiers",
         Edifact("DTM+137:20240315:102'DTM+2:20240329:102'RFF+ON:4711'"),
         {"DTM:Document date", "DTM:Delivery date", "RFF:Order number"}},
        {"X12 composite qualifier", X12("SV1*HC>99213*40~"), {"SV1:Procedure Code"}},
        {"X12 group begins, continues and ends",
         X12("N1*ST*A~N3*1 Main St~N4*Town~PER*IC*Bob~N1*BT*B~N3*2 Side St~REF*DP*7~PO1*1~N3*3 Far St~"),
         {"N1:Ship To", "N3:Ship To Address Information", "N4:Ship To Geographic Location", "PER:Ship To PER",
          "N1:Bill To", "N3:Bill To Address Information", "REF:Bill To Department", "PO1:PO1",
          "N3:Address Information"}},
        {"NM1 opens a group", X12("NM1*QC*1*Doe~N3*4 Elm St~"), {"NM1:Patient", "N3:Patient Address Information"}},
        // A code of a national or private list labels its segment as written, and a party so labelled opens a
        // group; a text longer than every code of the element is no code.
        {"party with a code the dictionary does not define",
         X12("N1*ZZ*A~N3*1 Main St~"),
         {"N1:ZZ", "N3:ZZ Address Information"}},
        {"party without a code label", X12("N1*ZZZ*A~N3*1 Main St~"), {"N1:N1", "N3:Address Information"}},
        {"EDIFACT national codes",
         Edifact("NAD+ZA+1'NAD+ZB+2'RFF+Z6:7'RFF+Z9:8'RFF+ZZZZ:9'"),
         {"NAD:ZA", "NAD:ZB", "RFF:ZB Z6", "RFF:ZB Z9", "RFF:ZB REFERENCE"}},
        {"member before any party", X12("N3*1 Main St~N1*ST*A~"), {"N3:Address Information", "N1:Ship To"}},
        {"EDIFACT group",
         Edifact("NAD+BY+1::9'LOC+11+X'RFF+ON:1'CTA+IC'COM+1:TE'NAD+SU+2::9'RFF+ON:2'DTM+2:1:102'"),
         {"NAD:Buyer", "LOC:Buyer PLACE", "RFF:Buyer Order number", "CTA:Buyer CTA", "COM:Buyer COM", "NAD:Supplier",
          "RFF:Supplier Order number", "DTM:Supplier Delivery date"}},
    };
    for (const auto &c : cases) {
        Translation translation(labelRows);
        translation.options.SetQualifiers(true);
        EXPECT_EQ(Labels(translation.Run(c.text).columns), c.labels) << c.name;
    }
}

// Without the qualifiers switch a field named with "Qualifier" or "Identifier" is left out only when its element
// (or component) has codes: a claim's identifier is written, an entity identifier code is not. A map made with
// the switch holds both; run without it, the map's fields are judged by the dictionary too, also those that the
// file does not hold.
TEST(ColumnNaming, FreeTextIdentifiersAreWritten) {
    const std::string rows = R"(
        INSERT INTO ediElements (elemId, elemName, segmId, countId, stdid) VALUES
            ('98', 'Entity Identifier Code', 'NM1', 1, 2), ('1028', 'Claim Submitter''s Identifier', 'CLM', 1, 2),
            ('C003', 'Composite Medical Procedure Identifier', 'SV1', 1, 2);
        INSERT INTO ediSubelements VALUES ('C003', '235', 1), ('C003', '234', 2);
        INSERT INTO ediDefinitions VALUES ('98', 'Patient', 'QC'), ('235', 'HCPCS', 'HC');
    )";
    const std::string claim = X12("NM1*QC*1*Doe~CLM*A37YH556*500~SV1*HC>99213*40~");
    const std::vector<std::string> written = {"CLM:CLM_Claim Submitters Identifier11",
                                              "CLM:CLM_22",
                                              "NM1:Patient_22",
                                              "NM1:Patient_33",
                                              "SV1:HCPCS_Composite Medical Procedure Identifier11_2",
                                              "SV1:HCPCS_22"};
    Translation translation(rows);
    translation.orderColumns = true;
    const auto result = translation.Run(claim);
    EXPECT_EQ(result.columns, written);
    EXPECT_EQ(result.rows, (std::vector<std::string>{"A37YH556|500|1|Doe|99213|40"}));

    Translation madeWithQualifiers(rows);
    madeWithQualifiers.orderColumns = true;
    madeWithQualifiers.options.SetQualifiers(true);
    EXPECT_EQ(madeWithQualifiers.Run(claim).columns.size(), written.size() + 2);
    madeWithQualifiers.options.SetQualifiers(false);
    EXPECT_EQ(madeWithQualifiers.Run(X12("NM1*QC*1*Roe~")).columns, written);
}

// The bundled example's two dates get columns of their own, so both reach the table.
TEST(ColumnNaming, BothDatesOfAMessageAreKept) {
    Translation translation(labelRows);
    const auto result = translation.Run(Edifact("BGM+220+1'DTM+137:20240315:102'DTM+2:20240329:102'"));
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_NE(result.rows[0].find("20240315"), std::string::npos) << result.rows[0];
    EXPECT_NE(result.rows[0].find("20240329"), std::string::npos) << result.rows[0];
}

// Values lose their release characters before they are stored or looked up as codes; the interchange identity
// keeps them as written. The same holds when the table is filled on a second thread, which decodes with a
// converter of its own, and when walkers on other threads decode, each with a converter of its own.
TEST(TableTransfer, ReleaseCharactersLeaveValues) {
    for (unsigned threads : {1u, 2u, 3u}) {
        SCOPED_TRACE(threads);
        Translation translation(labelRows);
        RecordingSink sink(false);
        const auto result =
            translation.Run("UNB+UNOC:3+S?+1+R'UNH+1+ORDERS'NAD+B?Y+1+M\xFCller'FTX+AAA+++Dr?. med?. A?:B??+C?''", sink,
                            {}, false, threads);
        EXPECT_EQ(sink.messages.at(0).rfind("Map: [ ORDERS - S?+1 ]", 0), 0u) << sink.messages.at(0);
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_NE(result.rows[0].find("|Buyer|1|M\u00fcller|"), std::string::npos) << result.rows[0];
        const std::string ending = "|AAA|Dr. med. A:B?|C'"; // "??+" ends the element
        EXPECT_EQ(result.rows[0].substr(result.rows[0].size() - std::min(ending.size(), result.rows[0].size())),
                  ending);
    }
}

// Each interchange's values are read with its own release character and character set: the second interchange's
// service string advice and header change both, an X12 file's second header its delimiters; on one thread, with
// the table filled on a second one, and walked in small ranges by two or three.
TEST(TableTransfer, EachInterchangeDecodedByItsOwnRules) {
    const std::string edifact =
        "UNB+UNOC:3+S+R'UNH+1+ORDERS'BGM+220+A?+B'FTX+AAA+++caf\xE9'UNT+4+1'UNZ+1+1'\n"
        "UNA:+.! 'UNB+UNOY:3+S+R'UNH+2+ORDERS'BGM+220+C!+D?E'FTX+AAA+++caf\u00e9'UNT+4+2'UNZ+1+2'";
    const std::string x12 = X12("N1*ST*A>B*92~") + "\n" + IsaHeader("ACME", '^', '*', '!') +
                            "GS^PO^A^B!ST^850^2!N1^ST^C~D*E^92!SE^3^2!GE^1^1!IEA^1^1!";
    for (unsigned threads : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(threads);
        Translation translation;
        translation.rangeTokens = 7;
        RecordingSink sink(false);
        const auto orders = translation.Run(edifact, sink, {}, false, threads);
        EXPECT_EQ(orders.rows, (std::vector<std::string>{"UNOC|3|S|R|1|ORDERS|220|A+B|AAA|caf\u00e9|4|1|1|1",
                                                         "UNOY|3|S|R|2|ORDERS|220|C+D?E|AAA|caf\u00e9|4|2|1|2"}));
        const auto order = translation.Run(x12, sink, {}, false, threads);
        EXPECT_EQ(order.columns, (std::vector<std::string>{"N1:N1_11", "N1:N1_22_1", "N1:N1_22_2", "N1:N1_33"}));
        EXPECT_EQ(order.rows, (std::vector<std::string>{"ST|A|B|92", "ST|C~D|E|92"}));
    }
}

// The row rule keeps a column's first value within a record; a different later value is counted in one message
// after the summary and named in a detail message. A repeat of the same value loses nothing and is not counted.
TEST(TableTransfer, ValuesNotWrittenAreReported) {
    Translation translation;
    RecordingSink sink;
    translation.Run(X12("BEG*00*SA*1~BEG*00*SA*2~PO1*1~PO1*2~PO1*3~PO1*4~BEG*00*SA*3~BEG*00*SA*3~PO1*5~"), sink);
    ASSERT_EQ(sink.messages.size(), 3u);
    EXPECT_EQ(sink.messages[1], "Values not written: [ 1 ]. A column already had a value in the same record.");
    EXPECT_EQ(sink.messages[2], "Writing output...");
    EXPECT_NE(
        std::find(sink.debugMessages.begin(), sink.debugMessages.end(), "Value not written: BEG_33 = [2], segment 5"),
        sink.debugMessages.end());

    RecordingSink clean(false);
    translation.Run(X12("BEG*00*SA*1~PO1*1~"), clean);
    EXPECT_EQ(clean.messages.size(), 2u);
}

// Qualifier and identifier fields, and the X12 envelope, are left out unless switched on; the envelope
// segments still count in the summary.
TEST(TableTransfer, SwitchesAndSummary) {
    Translation translation(dictionaryRows);
    RecordingSink sink;
    const auto result = translation.Run(X12("N1*ST*ACME~"), sink);
    EXPECT_EQ(result.columns, (std::vector<std::string>{"N1:Ship To_Name22"}));
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0], "Map: [ 850 - ACME ]. Total  segments: [ 7 ]. Total output blocks or lines: [ 1 ].");
    EXPECT_EQ(sink.messages[1], "Writing output...");
    EXPECT_EQ(sink.debugMessages.front(), "Before load map.");
    EXPECT_EQ(sink.debugMessages[1], "After load map.");
    // The only candidate is the key.
    EXPECT_EQ(sink.debugMessages.back(), "Key field: Ship To_Name22 = [ACME]");
}

// Among line segments that repeat equally often, the first element of the line is the key, so every row holds
// one whole line item with the header repeated into it.
TEST(TableTransfer, RowsFollowTheLineItems) {
    Translation translation;
    const auto result = translation.Run(X12("BEG*00*SA*PO1~PO1*1*10*EA~PID*F*Red~PO1*2*5*BX~PID*F*Blue~"));
    EXPECT_EQ(result.key, "PO1_11");
    EXPECT_EQ(result.rows, (std::vector<std::string>{"00|SA|PO1|1|10|EA|F|Red", "00|SA|PO1|2|5|BX|F|Blue"}));
}

std::string Segments(int count, const std::string &segment) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += segment;
    return text;
}

// The key is chosen from the first 350 segments; a field first met later still gets its column at once, so
// the first run shows what the second shows. Every segment counts in the summary.
TEST(TableTransfer, FieldsAfterTheDetectionWindow) {
    Translation translation;
    // ISA, GS, ST and 347 LIN segments fill the window; the MSG segment is the 351st.
    const std::string text = X12(Segments(347, "LIN*1~") + "MSG*late~");
    RecordingSink first(false);
    const auto before = translation.Run(text, first);
    EXPECT_EQ(before.columns, (std::vector<std::string>{"LIN:LIN_11", "MSG:MSG_11"}));
    EXPECT_EQ(first.messages[0],
              "Map: [ 850 - ACME ]. Total  segments: [ 354 ]. Total output blocks or lines: [ 347 ].");
    RecordingSink second(false);
    const auto after = translation.Run(text, second);
    EXPECT_EQ(after.columns, before.columns);
    EXPECT_EQ(after.rows, before.rows);
}

// The sink is asked every 31 segments; a stop request there ends the pass before the map is saved.
TEST(TableTransfer, ProgressAndStop) {
    Translation translation;
    const std::string text = X12(Segments(64, "LIN*1~"));
    RecordingSink sink(false);
    translation.Run(text, sink);
    EXPECT_EQ(sink.progress, (std::vector<int>{0, 0, 31, 62}));
    EXPECT_EQ(sink.progressTotal, 70);

    Translation stopped;
    RecordingSink stopping(false);
    stopping.stopAfter = 4;
    try {
        stopped.Run(text, stopping);
        ADD_FAILURE() << "not stopped";
    } catch (const nxedi::ExceptionEdi &e) {
        EXPECT_EQ(e.GetString(), "Processing stopped.");
    }
    EXPECT_EQ(stopping.progress, (std::vector<int>{0, 0, 31, 62}));
    nxedi::TableMappings reloaded(stopped.config, stopped.options);
    reloaded.LoadByIdentity("850 - ACME");
    EXPECT_EQ(reloaded.FieldCount(), 0); // nothing was saved
}

// A map name that does not exist starts an empty map under that name.
// The pass lets go of the tokens it has walked; the table refers to the bytes, so it is the same table.
TEST(TableTransfer, WalkedTokensAreLetGo) {
    std::string text = IsaHeader() + "GS*PO*S*R*20240101~";
    // Enough tokens that whole pages of them are given back.
    for (int order = 0; order < 10000; ++order) {
        text += "ST*850*" + std::to_string(order) + "~BEG*00*SA*PO" + std::to_string(order) + "~";
        for (int line = 0; line < 10; ++line)
            text += "PO1*" + std::to_string(line) + "*" + std::to_string(order % 7) + "*EA*1.5**VP*V" +
                    std::to_string(order * 10 + line) + "~";
        text += "SE*12*" + std::to_string(order) + "~";
    }
    text += "GE*10000*1~IEA*1*1~";
    Translation kept;
    Translation released;
    RecordingSink keptSink(false);
    RecordingSink releasedSink(false);
    const auto whole = kept.Run(text, keptSink);
    const auto walked = released.Run(text, releasedSink, {}, true);
    EXPECT_FALSE(whole.tokensReleased);
    EXPECT_TRUE(walked.tokensReleased);
    EXPECT_EQ(walked.columns, whole.columns);
    ASSERT_EQ(walked.rows.size(), 100000u);
    EXPECT_TRUE(walked.rows == whole.rows);
    EXPECT_EQ(walked.rows.back(), whole.rows.back());
}

// A file of few very wide segments lets go of the tokens walked too, as the pass goes: its segments are counted
// in tokens, not in segments.
TEST(TableTransfer, WalkedTokensOfWideSegmentsAreLetGo) {
    std::string text = IsaHeader() + "GS*PO*S*R*20240101~ST*850*1~";
    for (int segment = 0; segment < 4; ++segment) {
        text += "ZZZ";
        for (int element = 0; element < 20000; ++element)
            text += "*" + std::to_string(segment);
        text += "~";
    }
    text += "SE*6*1~GE*1*1~IEA*1*1~";
    Translation kept;
    Translation released;
    RecordingSink keptSink(false);
    RecordingSink releasedSink(false);
    const auto whole = kept.Run(text, keptSink, {}, false, 1);
    const auto walked = released.Run(text, releasedSink, {}, true, 1);
    EXPECT_TRUE(walked.tokensReleased);
    EXPECT_EQ(walked.columns, whole.columns);
    EXPECT_TRUE(walked.rows == whole.rows);
}

TEST(TableTransfer, NamedMapIsCreatedUnderItsName) {
    Translation translation;
    RecordingSink sink(false);
    translation.Run(X12("N1*ST*ACME~"), sink, "My map");
    EXPECT_EQ(sink.messages[0], "Map: [ My map ]. Total  segments: [ 7 ]. Total output blocks or lines: [ 1 ].");
    nxedi::TableMappings byName(translation.config, translation.options);
    byName.LoadByName("My map");
    EXPECT_EQ(byName.FieldCount(), 2);
    nxedi::TableMappings byIdentity(translation.config, translation.options);
    byIdentity.LoadByIdentity("850 - ACME");
    EXPECT_EQ(byIdentity.FieldCount(), 0);
}

} // namespace

namespace {

//! The map's fields in their stored order, with their use, key flag and count.
std::vector<std::string> StoredFields(const std::string &config, const nxedi::TranslationOptions &options,
                                      const std::string &identity) {
    TableMappings stored(config, options);
    stored.LoadByIdentity(identity);
    std::vector<std::string> fields;
    for (int i = 0; i < stored.FieldCount(); ++i) {
        const nxedi::TableMapField *field = stored.Field(i);
        fields.push_back(field->SegmName() + ":" + field->FieldName() + " " + std::to_string(field->Usage()) + " " +
                         std::to_string(field->Loop()) + " " + std::to_string(field->CurrentCount()));
    }
    return fields;
}

// The walk on a second thread, and the walk in ranges on several, fill the same table as one thread, and the map
// and the sink see the same: fields first met after the detection window, values the row rule leaves out (named
// in debug messages), translated codes, copied values longer than a chunk's text room, enough values for many
// chunks and ranges, party groups, stretches longer than a range where no range can start (members of a party
// group, segments without elements), and a stop.
TEST(TableTransfer, WalkOnOtherThreadsFillsTheSame) {
    std::string body;
    for (int order = 0; order < 1000; ++order) {
        body += "BEG*00*SA*PO" + std::to_string(order) + "~N1*ST*Shop " + std::to_string(order % 3) + "~";
        if (order == 100 || order == 600) {
            for (int member = 0; member < 6000; ++member)
                body += "REF*ZZ*" + std::to_string(member % 5) + "~N3*Street " + std::to_string(member % 4) + "~";
        }
        if (order == 800)
            body += std::string(9000, 'X') + "~" + [] {
                std::string empty;
                for (int i = 0; i < 9000; ++i)
                    empty += "ZZ~";
                return empty;
            }();
        for (int line = 0; line < 5; ++line)
            body += "PO1*" + std::to_string(line) + "*" + std::to_string(order % 7) + "*EA>EA*UNK~REF*DP*" +
                    std::to_string(line) + (line == 2 ? "~REF*DP*again~" : "~");
        if (order % 50 == 49)
            body += "REF*LT*late*" + std::string(order == 349 ? 70000 : 3, 'x') + "*LT~PO1*9*9~";
    }
    const std::string text = X12(body);
    struct Outcome {
        Translation::Result result;
        RecordingSink sink{true};
        std::vector<std::string> fields;
        std::string failure;
    };
    const auto run = [&](unsigned threads, int stopAfter, bool repeats) {
        Outcome outcome;
        Translation translation(dictionaryRows);
        translation.options.SetRepeats(repeats);
        outcome.sink.stopAfter = stopAfter;
        try {
            outcome.result = translation.Run(text, outcome.sink, {}, true, threads);
        } catch (const nxedi::ExceptionEdi &e) {
            outcome.failure = e.GetString();
        }
        outcome.fields = StoredFields(translation.config, translation.options, "850 - ACME");
        return outcome;
    };
    // With the repeats switch too, where values a record already holds go to occurrence columns.
    for (const auto &[stopAfter, repeats] : {std::pair{-1, false}, {40, false}, {1000, false}, {-1, true}}) {
        const Outcome one = run(1, stopAfter, repeats);
        for (unsigned threads : {2u, 3u, 5u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, stop after " + std::to_string(stopAfter) +
                         (repeats ? ", repeats" : ""));
            const Outcome other = run(threads, stopAfter, repeats);
            EXPECT_EQ(other.failure, one.failure);
            EXPECT_EQ(other.result.columns, one.result.columns);
            EXPECT_TRUE(other.result.rows == one.result.rows);
            EXPECT_EQ(other.result.tokensReleased, one.result.tokensReleased);
            EXPECT_EQ(other.sink.messages, one.sink.messages);
            EXPECT_TRUE(other.sink.debugMessages == one.sink.debugMessages);
            EXPECT_TRUE(other.sink.progress == one.sink.progress);
            EXPECT_EQ(other.fields, one.fields);
        }
        if (stopAfter < 0) {
            EXPECT_EQ(one.failure, "");
            EXPECT_GT(one.sink.debugMessages.size(), 30000u);
            // Without the switch a second value of a record is left out; with it, it has a column of its own.
            EXPECT_NE(std::any_of(one.sink.debugMessages.begin(), one.sink.debugMessages.end(),
                                  [](const std::string &m) { return m.starts_with("Value not written: "); }),
                      repeats);
            EXPECT_EQ(std::any_of(one.fields.begin(), one.fields.end(),
                                  [](const std::string &f) { return f.find(" (2)") != std::string::npos; }),
                      repeats);
            EXPECT_GT(one.fields.size(), 10u);
        } else {
            EXPECT_EQ(one.failure, "Processing stopped.");
        }
    }
}

} // namespace

namespace {

//! The columns and rows of a run with the repeats switch over a map kept between runs.
struct Repeats {
    Translation translation;
    Repeats() {
        translation.options.SetRepeats(true);
        translation.orderColumns = true;
    }
    //! The map's fields named `name` get usage `usage`, as the desktop's check boxes do.
    void SetUsage(const std::string &identity, const std::string &name, int usage) {
        TableMappings mappings(translation.config, translation.options);
        mappings.LoadByIdentity(identity);
        mappings.SetFieldUsage(name, usage);
        mappings.Save();
    }
    //! The map's key becomes the field named `name`.
    void SetLoop(const std::string &identity, const std::string &name) {
        TableMappings mappings(translation.config, translation.options);
        mappings.LoadByIdentity(identity);
        mappings.SetLoopField(name);
        mappings.Save();
    }
    //! The stored map's field names, in the order the next load reads them.
    std::vector<std::string> Stored(const std::string &identity) {
        TableMappings mappings(translation.config, translation.options);
        mappings.LoadByIdentity(identity);
        std::vector<std::string> names;
        for (int i = 0; i < mappings.FieldCount(); ++i)
            names.push_back(mappings.Field(i)->FieldName());
        return names;
    }
};

// A document that holds a NUL byte has its values copied, the NUL kept as U+FFFD and every byte after it, however
// the pass is walked.
TEST(TableTransfer, ValuesOfADocumentWithNulBytesAreCopied) {
    const std::string text = X12(std::string("N1*ST*A\0B*92*7~", 16));
    for (unsigned threads : {1u, 2u, 3u}) {
        SCOPED_TRACE(threads);
        Translation translation;
        RecordingSink sink(false);
        const auto result = translation.Run(text, sink, {}, false, threads);
        EXPECT_EQ(result.rows, (std::vector<std::string>{"ST|A\xEF\xBF\xBD"
                                                         "B|92|7|3|1"}));
    }
}

// Each line item (LX, the key) holds two contacts. With the repeats switch a value that meets a column already
// holding a different value in its record goes to the column's next occurrence column, made as a map field
// and placed right after its first column; an equal value (IC) makes none; a repeat of the key starts a new
// record as always. New occurrence fields repeat into other rows like any new field. Both ways of filling the
// table agree, and the run leaves nothing out.
TEST(RepeatColumns, SecondValuesGoToOccurrenceColumns) {
    const std::string text = X12("LX*1~PER*IC*Bob*TE*1~PER*IC*Ann*TE*2~LX*2~PER*IC*Cy*TE*3~LX*3~");
    for (unsigned threads : {1u, 2u, 3u}) {
        Repeats repeats;
        RecordingSink sink(false);
        const auto result = repeats.translation.Run(text, sink, {}, false, threads);
        EXPECT_EQ(result.key, "LX_11");
        EXPECT_EQ(result.columns, (std::vector<std::string>{"LX:LX_11", "PER:PER_11", "PER:PER_22", "PER:PER_22 (2)",
                                                            "PER:PER_33", "PER:PER_44", "PER:PER_44 (2)"}));
        EXPECT_EQ(result.rows,
                  (std::vector<std::string>{"1|IC|Bob|Ann|TE|1|2", "2|IC|Cy|Ann|TE|3|2", "3|IC|Cy|Ann|TE|3|2"}));
        for (const std::string &message : sink.messages)
            EXPECT_EQ(message.find("Values not written"), std::string::npos) << message;
        EXPECT_EQ(repeats.Stored("850 - ACME"), (std::vector<std::string>{"LX_11", "PER_11", "PER_22", "PER_22 (2)",
                                                                          "PER_33", "PER_44", "PER_44 (2)"}));
    }
}

// More than nine occurrences are numbered on, and ordered by number, not by text. A value equal to any value
// its record keeps in the column or its occurrences is left out, losing nothing.
TEST(RepeatColumns, ManyOccurrencesAndEqualValues) {
    Repeats repeats;
    std::string body = "LX*1~";
    for (char c = 'a'; c <= 'k'; ++c)
        body += std::string("MSG*") + c + "~MSG*a~";
    repeats.translation.Run(X12(body));
    repeats.SetLoop("850 - ACME", "LX_11");
    const auto result = repeats.translation.Run(X12(body));
    std::vector<std::string> columns = {"LX:LX_11", "MSG:MSG_11"};
    std::string row = "1|a";
    for (int k = 2; k <= 11; ++k) {
        columns.push_back("MSG:MSG_11 (" + std::to_string(k) + ")");
        row += std::string("|") + static_cast<char>('a' + k - 1);
    }
    EXPECT_EQ(result.columns, columns);
    EXPECT_EQ(result.rows, std::vector<std::string>{row});
}

// The occurrences follow the map: a field the user left out gets no occurrence columns; a left-out occurrence
// is not written, and the next value still goes to the occurrence after it, as in every run. A map made with
// the switch and run without it writes no occurrence columns and leaves the row rule as it was; made without and
// run with, it gains them.
TEST(RepeatColumns, FollowTheMapAndTheSwitch) {
    const std::string text = X12("PO1*1~N1*ST*A~N1*ST*B~N1*ST*C~PO1*2~PO1*3~PO1*4~");
    Repeats repeats;
    repeats.translation.options.SetRepeats(false);
    RecordingSink without(false);
    const auto plain = repeats.translation.Run(text, without);
    EXPECT_EQ(plain.columns, (std::vector<std::string>{"N1:N1_11", "N1:N1_22", "PO1:PO1_11"}));
    EXPECT_EQ(without.messages.at(1), "Values not written: [ 2 ]. A column already had a value in the same record.");

    repeats.translation.options.SetRepeats(true);
    EXPECT_EQ(repeats.translation.Run(text).columns,
              (std::vector<std::string>{"N1:N1_11", "N1:N1_22", "N1:N1_22 (2)", "N1:N1_22 (3)", "PO1:PO1_11"}));

    repeats.SetUsage("850 - ACME", "N1_22 (2)", 0);
    auto result = repeats.translation.Run(text);
    EXPECT_EQ(result.columns, (std::vector<std::string>{"N1:N1_11", "N1:N1_22", "N1:N1_22 (3)", "PO1:PO1_11"}));
    EXPECT_EQ(result.rows.at(0), "ST|A|C|1");

    repeats.SetUsage("850 - ACME", "N1_22", 0);
    result = repeats.translation.Run(text);
    EXPECT_EQ(result.columns, (std::vector<std::string>{"N1:N1_11", "PO1:PO1_11"}));

    repeats.SetUsage("850 - ACME", "N1_22", 1);
    repeats.translation.options.SetRepeats(false);
    RecordingSink again(false);
    result = repeats.translation.Run(text, again);
    EXPECT_EQ(result.columns, plain.columns);
    EXPECT_EQ(result.rows, plain.rows);
    EXPECT_EQ(again.messages.at(1), without.messages.at(1));
}
} // namespace
