/*
 * Runs a folder translation by copying the object's properties into batch settings, letting the
 * batch run write its report into a string, and storing that text in FolderReport and, on a
 * failing result, a failure text in ErrorMessage.
 */
#include "dotnet/Parvolin.h"

#include "batch/FolderRun.h"
#include "common/FileUtil.h"

#include <sstream>

namespace nxnet {

namespace {

constexpr const char *kInputMissing = "ERROR: Input file parameter is missing";
constexpr const char *kOutputMissing = "ERROR: Output file parameter is missing";
constexpr const char *kNoFolder = "ERROR: InputFile names no folder";
constexpr const char *kUnexpected = "ERROR: unexpected error";

//! `text` without the line ends at its end.
std::string WithoutLastLineEnd(std::string text) {
    // Removes a whole run of line feeds: "a\n\n" gives "a", and a text of line feeds alone ends up
    // empty.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

int Parvolin::ExecuteFolder() noexcept {
    try {
        nxbatch::BatchSettings settings;
        settings.inputPath = TextOf(Text::InputFile);
        settings.outputPath = TextOf(Text::OutputFile);
        settings.mapName = TextOf(Text::MapName);
        settings.format = FormatOf(TextOf(Text::ReportType));
        settings.options = Options();
        // The three refusals from here on return before the run, so FolderReport then keeps its
        // earlier value.
        if (settings.inputPath.empty())
            return Fail(kInputMissing);
        if (settings.outputPath.empty())
            return Fail(kOutputMissing);
        if (!nxco::FileUtil::FolderExists(settings.inputPath))
            return Fail(kNoFolder);

        std::ostringstream report;
        nxbatch::FolderRun run(settings, TextOf(Text::ConfigDBFile), TextOf(Text::EDIDBFile), report);
        // Must come before the report and Failures() are read, since the run fills both.
        const int result = run.Execute();
        Set(Text::FolderReport, WithoutLastLineEnd(report.str()));
        // A call refused before any file has only its "ERROR: " line to tell.
        if (result != 0)
            Fail(WithoutLastLineEnd(run.Failures().empty() ? report.str() : run.Failures()));
        return result;
    } catch (...) {
        return Fail(kUnexpected);
    }
}

} // namespace nxnet
