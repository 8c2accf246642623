/*
 * Reads and writes text lines through two independent streams, each held by a pointer that is null
 * while its side is closed. Opening a side first drops its old stream and stores the new one only
 * once it has proved usable, so a failed open leaves that side closed. Writes go through Output,
 * which throws without a stream, whereas ReadLine just gives false.
 */
#include "common/TextFile.h"

#include "common/ExceptionCo.h"
#include "common/FileUtil.h"

namespace nxco {

namespace {

constexpr const char *kLineEnd = "\r\n";
constexpr const char *kNotOpenForWriting = "Text file is not open for writing.";

} // namespace

// A folder opens as a stream here but yields no lines; it is refused like any unreadable path.
void TextFile::OpenRead(const std::string &path) {
    input.reset();
    auto stream = std::make_unique<std::ifstream>(path, std::ios::in);
    if (!stream->good() || FileUtil::FolderExists(path))
        throw ExceptionCo();
    input = std::move(stream);
}

void TextFile::OpenWrite(const std::string &path) {
    output.reset();
    // Binary mode keeps Windows from expanding the LF of kLineEnd, which would give CR CR LF.
    auto stream = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!stream->good())
        throw ExceptionCo();
    output = std::move(stream);
}

bool TextFile::ReadLine(std::string &line) {
    if (!input || !input->good())
        return false;
    // An empty file gives one empty line, since good() holds until a read meets the end.
    std::getline(*input, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

void TextFile::Write(const std::string &text) {
    Output() << text;
}

void TextFile::WriteLine(const std::string &text) {
    Output() << text << kLineEnd;
}

void TextFile::WriteLine(const std::string &a, const std::string &b) {
    Output() << a << b << kLineEnd;
}

void TextFile::WriteLine(const std::string &a, const std::string &b, const std::string &c) {
    Output() << a << b << c << kLineEnd;
}

void TextFile::Close() {
    input.reset();
    if (output) {
        output->flush();
        output->close();
        output.reset();
    }
}

std::ostream &TextFile::Output() {
    if (!output)
        throw ExceptionCo(kNotOpenForWriting);
    return *output;
}

} // namespace nxco
