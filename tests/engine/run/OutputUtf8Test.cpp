// Every output is valid UTF-8 whatever bytes the interchange holds: a byte that is not part of valid UTF-8 is
// read as its ISO 8859-1 character, in values and in column names, in each CSV layout and in XML alike.

#include "engine/run/ReportRun.h"

#include "common/TempFolder.h"
#include "common/Utf8.h"
#include "engine/sink/EventSink.h"
#include "engine/syntax/EdiTestSupport.h"
#include "storage/Connection.h"
#include "storage/Provisioning.h"
#include "storage/Query.h"
#include "storage/TableMappings.h"
#include "support/Latin1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nxedi::ReportRun;

class QuietSink : public nxedi::EventSink {
public:
    QuietSink() : EventSink(false) {}
    void OnMessage(const std::string &) override {}
    void OnDebugMessage(const std::string &) override {}
    void OnProgress(int) override {}
    void OnProgressStart(int) override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
};

//! A byte sequence that is not valid UTF-8 and the text every output holds for it.
struct Form {
    const char *name;
    std::string bytes;
    std::string text;
};

using parvolin::test::Latin1;

std::vector<Form> Forms() {
    std::vector<Form> forms;
    for (const auto &[name, bytes] : std::vector<std::pair<const char *, std::string>>{
             {"over-long 2-byte", "\xC0\xAF"},
             {"over-long 3-byte", "\xE0\x80\xAF"},
             {"over-long 4-byte", "\xF0\x80\x80\xAF"},
             {"surrogate ED A0", "\xED\xA0\x80"},
             {"surrogate ED BF", "\xED\xBF\xBF"},
             {"above U+10FFFF", "\xF4\x90\x80\x80"},
             {"F5 lead", "\xF5\x80\x80\x80"},
             {"F7 lead", "\xF7\xBF\xBF\xBF"},
             {"5-byte form", "\xF8\x88\x80\x80\x80"},
             {"6-byte form", "\xFC\x84\x80\x80\x80\x80"},
             {"truncated", "\xE2\x82"},
             {"lone continuation", "\x80"},
         })
        forms.push_back({name, bytes, Latin1(bytes)});
    // Valid UTF-8 beside a broken sequence stays as it is.
    forms.push_back({"valid beside invalid", "\xC3\xA9\xF5\xE2\x82\xAC", "\xC3\xA9\xC3\xB5\xE2\x82\xAC"});
    return forms;
}

class OutputUtf8Test : public ::testing::Test {
protected:
    void SetUp() override { nxsl::ProvisionUserFolder(folder / "user"); }

    //! Translates `interchange` into `format` and gives the output's bytes.
    std::string Translate(const std::string &interchange, ReportRun::ReportType format) {
        const std::string input = folder.Write("in.edi", interchange);
        const std::string output = folder / "out";
        nxedi::TranslationOptions options;
        nxedi::TableMappings mappings(folder / "user/config.db", options);
        QuietSink sink;
        ReportRun run;
        EXPECT_TRUE(run.Run(format, input.c_str(), output.c_str(), mappings, folder / "user/edid.db", sink, ""));
        return TempFolder::Read(output);
    }

    //! The field names of the stored maps.
    std::vector<std::string> StoredNames() {
        nxsl::Connection connection(folder / "user/config.db");
        nxsl::Query query(connection);
        query.Prepare("SELECT segmName, fieldname FROM mappings");
        std::vector<std::string> names;
        while (query.Step()) {
            names.push_back(query.GetTextOrEmpty("segmName"));
            names.push_back(query.GetTextOrEmpty("fieldname"));
        }
        return names;
    }

    TempFolder folder;
};

// Each form in a value of an X12, a UNOW and a UNOY interchange, and in a segment tag (which names columns).
TEST_F(OutputUtf8Test, InvalidFormsReadAsIso8859_1InEveryOutput) {
    const std::vector<Form> forms = Forms();
    std::string values;
    for (const Form &form : forms)
        values += "+a" + form.bytes + "z";
    const auto x12 = [&] {
        std::string elements;
        for (const Form &form : forms)
            elements += "*a" + form.bytes + "z";
        return parvolin::test::IsaHeader() + "GS*PO*S*R*20101127*1719*1*X*004010~ST*850*0001~BEG*00*SA*PO1~N9" +
               elements + "~Z\xF5*tagged~SE*5*0001~GE*1*1~IEA*1*000000001~";
    };
    const auto edifact = [&](const std::string &syntax) {
        return "UNA:+.? 'UNB+" + syntax + ":3+SENDER+RECEIVER+101127:1719+1'UNH+1+ORDERS:D:96A:UN'BGM+220+PO1'FTX" +
               values + "'Z\xF5+tagged'UNT+5+1'UNZ+1+1'";
    };
    const struct {
        const char *name;
        std::string interchange;
    } inputs[] = {{"X12", x12()}, {"UNOW", edifact("UNOW")}, {"UNOY", edifact("UNOY")}};
    const std::string tagName = "Z\xC3\xB5_11";
    for (const auto &input : inputs) {
        SCOPED_TRACE(input.name);
        for (auto format :
             {ReportRun::FormatCsv, ReportRun::FormatCsvNoHeader, ReportRun::FormatCsvVertical, ReportRun::FormatXml}) {
            SCOPED_TRACE(static_cast<int>(format));
            const std::string output = Translate(input.interchange, format);
            EXPECT_TRUE(nxco::Utf8::IsValid(output)) << output;
            const bool xml = format == ReportRun::FormatXml;
            for (const Form &form : forms) {
                const std::string shown = xml ? ">a" + form.text + "z<" : "\"a" + form.text + "z\"";
                EXPECT_NE(output.find(shown), std::string::npos) << form.name;
            }
            if (xml) {
                EXPECT_NE(output.find("<" + tagName + ">tagged</" + tagName + ">"), std::string::npos);
            } else if (format != ReportRun::FormatCsvNoHeader) {
                EXPECT_NE(output.find("\"" + tagName + "\""), std::string::npos);
            }
        }
        for (const std::string &name : StoredNames())
            EXPECT_TRUE(nxco::Utf8::IsValid(name)) << name;
    }
}

} // namespace

namespace {

// A file of two interchanges whose second declares another release character and character set is written with
// each interchange's values read by its own rules.
TEST_F(OutputUtf8Test, EachInterchangeReadByItsOwnRules) {
    const std::string interchanges =
        "UNB+UNOC:3+S+R'UNH+1+ORDERS'BGM+220+A?+B'FTX+AAA+++caf\xE9'UNT+4+1'UNZ+1+1'\n"
        "UNA:+.! 'UNB+UNOY:3+S+R'UNH+2+ORDERS'BGM+220+C!+D?E'FTX+AAA+++caf\xC3\xA9'UNT+4+2'UNZ+1+2'";
    const std::string output = Translate(interchanges, ReportRun::FormatCsvNoHeader);
    EXPECT_EQ(output,
              "\"220\",\"A+B\",\"AAA\",\"caf\xC3\xA9\",\"UNOC\",\"3\",\"S\",\"R\",\"1\",\"ORDERS\",\"4\",\"1\","
              "\"1\",\"1\"\r\n"
              "\"220\",\"C+D?E\",\"AAA\",\"caf\xC3\xA9\",\"UNOY\",\"3\",\"S\",\"R\",\"2\",\"ORDERS\",\"4\",\"2\","
              "\"1\",\"2\"");
}

} // namespace
