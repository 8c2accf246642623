// The yardstick of the batch benchmark: a plain single-threaded splitter that reads the whole file into memory
// and writes one flat CSV row per segment as soon as the segment ends, keeping nothing else:
//
//   <ordinal>,<TAG>,<element>,...
//
// Components are joined by the file's own component separator, EDIFACT release characters are removed, and a
// field holding a comma, quote, CR or LF is quoted with doubled quotes. Delimiters come from a fixed-length ISA
// header or a service string advice (UNA); otherwise the EDIFACT defaults apply. No validation, no map, no
// dictionary: it is the least a translator to CSV must do, and the benchmark prints our time as a multiple of
// its time on the same file.
//
//   flat_reference IN OUT.csv
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

//! Delimiters of one interchange; release is 0 when the syntax has none.
struct Delimiters {
    char segment = '\'';
    char element = '+';
    char component = ':';
    char release = '?';
};

//! X12 interchange headers are fixed-length: the element separator follows "ISA", the component separator and
//! the segment terminator are bytes 104 and 105.
constexpr std::size_t isaComponentOffset = 104;
constexpr std::size_t isaTerminatorOffset = 105;
constexpr std::size_t flushSize = std::size_t{1} << 20;

class RowWriter {
public:
    RowWriter(std::FILE *file, Delimiters delimiters) : file(file), delimiters(delimiters) { out.reserve(2 * flushSize); }
    ~RowWriter() { Flush(); }

    //! Starts the row of the next segment with its ordinal and tag.
    void BeginRow(const char *tag, std::size_t length) {
        char number[24];
        char *end = std::to_chars(number, number + sizeof number, ++rows).ptr;
        out.append(number, static_cast<std::size_t>(end - number));
        out.push_back(',');
        out.append(tag, length);
    }

    //! Appends one element, given as its raw bytes (components and release characters included).
    void AddElement(const char *text, std::size_t length, bool released) {
        out.push_back(',');
        field.clear();
        if (released) {
            for (std::size_t i = 0; i < length; ++i) {
                if (text[i] == delimiters.release && i + 1 < length)
                    ++i;
                field.push_back(text[i]);
            }
            text = field.data();
            length = field.size();
        }
        bool quote = false;
        for (std::size_t i = 0; i < length && !quote; ++i)
            quote = text[i] == ',' || text[i] == '"' || text[i] == '\r' || text[i] == '\n';
        if (!quote) {
            out.append(text, length);
            return;
        }
        out.push_back('"');
        for (std::size_t i = 0; i < length; ++i) {
            if (text[i] == '"')
                out.push_back('"');
            out.push_back(text[i]);
        }
        out.push_back('"');
    }

    void EndRow() {
        out.push_back('\n');
        if (out.size() >= flushSize)
            Flush();
    }

    void Flush() {
        if (!out.empty())
            std::fwrite(out.data(), 1, out.size(), file);
        out.clear();
    }

private:
    std::FILE *file;
    Delimiters delimiters;
    std::string out;
    std::string field;
    std::size_t rows = 0;
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: flat_reference IN OUT.csv\n");
        return 2;
    }
    std::FILE *in = std::fopen(argv[1], "rb");
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    struct stat info {};
    fstat(fileno(in), &info);
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    char *bytes = static_cast<char *>(std::malloc(size + 1));
    if (!bytes || std::fread(bytes, 1, size, in) != size) {
        std::perror(argv[1]);
        return 1;
    }
    std::fclose(in);

    Delimiters d;
    std::size_t pos = 0;
    const bool x12 = size > isaTerminatorOffset && std::memcmp(bytes, "ISA", 3) == 0;
    if (x12) {
        d = {bytes[isaTerminatorOffset], bytes[3], bytes[isaComponentOffset], 0};
    } else if (size > 9 && std::memcmp(bytes, "UNA", 3) == 0) {
        d = {bytes[8], bytes[4], bytes[3], bytes[6] == ' ' ? '\0' : bytes[6]};
        pos = 9;
    }

    std::FILE *out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    std::size_t segments = 0;
    {
        RowWriter writer(out, d);
        while (pos < size) {
            while (pos < size && (bytes[pos] == '\r' || bytes[pos] == '\n' || bytes[pos] == ' '))
                ++pos;
            if (pos >= size)
                break;
            const std::size_t tagStart = pos;
            while (pos < size && bytes[pos] != d.element && bytes[pos] != d.segment)
                ++pos;
            writer.BeginRow(bytes + tagStart, pos - tagStart);
            while (pos < size && bytes[pos] == d.element) {
                const std::size_t start = ++pos;
                bool released = false;
                while (pos < size && bytes[pos] != d.element && bytes[pos] != d.segment) {
                    if (d.release && bytes[pos] == d.release) {
                        released = true;
                        ++pos;
                    }
                    ++pos;
                }
                pos = pos > size ? size : pos;
                writer.AddElement(bytes + start, pos - start, released);
            }
            writer.EndRow();
            ++segments;
            if (pos < size)
                ++pos; // the segment terminator
        }
    }
    std::fclose(out);
    std::free(bytes);
    std::printf("{\"segments\":%zu}\n", segments);
    return 0;
}
