// The structure check of EDIFACT messages against the structures converted into the build's dictionary.
#include "engine/structure/EdifactStructureCheck.h"

#include "engine/syntax/EdiTestSupport.h"
#include "engine/syntax/ValidationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nxst::Finding;
using nxst::FindingLevel;
using nxedi::ValidationSeverity;

const nxst::StructureLibrary &Library() {
    static const auto library = nxst::StructureLibrary::Load(PARVOLIN_BUILT_DICTIONARY);
    return *library;
}

std::vector<Finding> Check(const std::string &text) {
    const auto document = parvolin::test::ParseText(text);
    std::vector<Finding> findings;
    nxst::EdifactStructureCheck(Library(), [&](const Finding &finding) { findings.push_back(finding); })
        .Check(*document);
    return findings;
}

std::string Describe(const std::vector<Finding> &findings) {
    std::string text;
    for (const Finding &f : findings) {
        text += std::to_string(static_cast<int>(f.severity)) + " " + nxst::LevelName(f.level) + " " +
                std::to_string(f.code) + " @" + std::to_string(f.position) + " " + f.tag + " " + f.loop + " e" +
                std::to_string(f.element) + " c" + std::to_string(f.component) + " " + f.reference + ": " +
                f.text + "\n";
    }
    return text;
}

TEST(EdifactStructureCheck, TheExamplesAreClean) {
    const std::string example = parvolin::test::ReadFixture("../../examples/edifact-orders.edi");
    ASSERT_FALSE(example.empty());
    EXPECT_EQ(Describe(Check(example)), "");
}

} // namespace
