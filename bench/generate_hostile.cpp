// Writes malformed or extreme X12 and EDIFACT interchanges of a given size, to measure what a run of a hostile input
// costs (peak memory, time) and that it ends, finished or refused with a clear error.
//
//   generate_hostile <shape> <size> <output path>
//
// Shapes (size in megabytes, except for columns):
//   flood        one composite element of empty components: "ZZZ*>>>>...~"
//   columns      one composite element of <size> components, each holding "1": a table of <size> columns
//   tags         distinct segment tags with one value each: "T0000001*1~T0000002*1~..."
//   repeats      <size> distinct values of one field in one record, after 351 key segments that fill the
//                loop-detection window: "KEY*1~...MSG*1~MSG*2~...": with -repeats, <size> occurrence columns
//   emptytags    distinct segment tags with one empty element each: "T0000001*~..."
//   longelement  one element of <size> megabytes
//   elements     one segment of one-byte elements: "ZZZ*1*1*1...~"
//   widesegments segments of 50,000 one-byte elements each: a table of 50,000 columns, a row per segment
//   narrowsegments the same values in segments of 50 elements: 50 columns, a row per segment
//   rows         one column in millions of rows: "ZZZ*1~ZZZ*1~..."
//   deepempty    segments of 1,000 empty elements each
//   terminators  nothing but segment terminators after the header: "~~~~..."
//   linebreaks   short segments with CR LF after every byte: "Z\r\nZ\r\nZ\r\n*\r\n1\r\n~\r\n..."
//   noterminator one segment of <size> megabytes without a terminator, tag and all: "ZZZAAAA..."
// EDIFACT shapes (after "UNB+UNOC:3+S+R+240315:1200+1'"):
//   edifact-flood       one element of empty components: "ZZZ+::::...'"
//   edifact-elements    one segment of empty elements: "ZZZ++++...'"
//   edifact-deepempty   segments of 1,000 empty elements each
//   edifact-terminators nothing but segment terminators: "''''..."
//   edifact-findings    ORDERS messages of D.96A in which every segment breaks the structure (with -structure
//                       a finding each): "UNH+1+ORDERS:D:96A:UN'BGM+220+PO1+99'ZZZ+1'QTY+21:abc'...UNT+..."
//   released            one element of released characters, a release character before every byte: "FTX+?+?:?'??..."

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr const char *kHeader = "ISA*00*          *00*          *ZZ*BENCHSENDER    *ZZ*BENCHRECEIVER  "
                                "*240315*1200*U*00401*000000001*0*P*>~";
constexpr const char *kEdifactHeader = "UNB+UNOC:3+BENCHSENDER+BENCHRECEIVER+240315:1200+1'";

//! Writes the header, then units from `unit` (given the unit's number) until `target` bytes, then `trailer`.
bool Write(const char *path, long target, const std::function<void(std::string &, long)> &unit, const std::string &lead,
           const std::string &trailer, const char *header = kHeader) {
    std::FILE *file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::perror(path);
        return false;
    }
    std::string out = header + lead;
    long written = 0;
    for (long n = 0; written + static_cast<long>(out.size()) < target; ++n) {
        unit(out, n);
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), file);
            written += static_cast<long>(out.size());
            out.clear();
        }
    }
    out += trailer;
    std::fwrite(out.data(), 1, out.size(), file);
    written += static_cast<long>(out.size());
    if (std::fclose(file) != 0) {
        std::perror(path);
        return false;
    }
    std::printf("%s: %ld bytes\n", path, written);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(
            stderr,
            "usage: %s flood|columns|tags|emptytags|repeats|longelement|elements|widesegments|narrowsegments|rows|"
            "deepempty|terminators|"
            "linebreaks|noterminator|edifact-flood|edifact-elements|edifact-deepempty|edifact-terminators|"
            "edifact-findings|released <size> <path>\n",
            argv[0]);
        return 2;
    }
    const std::string shape = argv[1];
    const long size = std::atol(argv[2]);
    const long target = size * 1000L * 1000L;
    const char *path = argv[3];
    char tag[32];
    bool done = false;
    if (shape == "flood") {
        done = Write(
            path, target, [](std::string &out, long) { out.append(4096, '>'); }, "ZZZ*", "~");
    } else if (shape == "columns") {
        std::string body = "ZZZ*1";
        for (long i = 1; i < size; ++i)
            body += ">1";
        done = Write(
            path, 0, [](std::string &, long) {}, body, "~");
    } else if (shape == "tags" || shape == "emptytags") {
        const char *element = shape == "tags" ? "*1~" : "*~";
        done = Write(
            path, target,
            [&](std::string &out, long n) {
                std::snprintf(tag, sizeof tag, "T%07ld", n);
                out += tag;
                out += element;
            },
            "", "");
    } else if (shape == "repeats") {
        std::string body;
        for (int i = 0; i < 351; ++i)
            body += "KEY*1~";
        for (long n = 1; n <= size; ++n)
            body += "MSG*" + std::to_string(n) + "~";
        done = Write(
            path, 0, [](std::string &, long) {}, body, "");
    } else if (shape == "longelement") {
        done = Write(
            path, target, [](std::string &out, long) { out.append(4096, 'A'); }, "ZZZ*", "~");
    } else if (shape == "elements") {
        done = Write(
            path, target, [](std::string &out, long) { out += "*1"; }, "ZZZ", "~");
    } else if (shape == "widesegments" || shape == "narrowsegments") {
        std::string segment = "ZZZ";
        for (int i = 0; i < (shape == "widesegments" ? 50000 : 50); ++i)
            segment += "*1";
        segment += '~';
        done = Write(
            path, target, [&](std::string &out, long) { out += segment; }, "", "");
    } else if (shape == "rows") {
        done = Write(
            path, target, [](std::string &out, long) { out += "ZZZ*1~"; }, "", "");
    } else if (shape == "deepempty") {
        done = Write(
            path, target,
            [](std::string &out, long) {
                out += "ZZZ";
                out.append(1000, '*');
                out += '~';
            },
            "", "");
    } else if (shape == "terminators") {
        done = Write(
            path, target, [](std::string &out, long) { out.append(4096, '~'); }, "", "");
    } else if (shape == "linebreaks") {
        done = Write(
            path, target, [](std::string &out, long) { out += "Z\r\nZ\r\nZ\r\n*\r\n1\r\n~\r\n"; }, "", "");
    } else if (shape == "noterminator") {
        done = Write(
            path, target, [](std::string &out, long) { out.append(4096, 'A'); }, "ZZZ", "");
    } else if (shape == "edifact-flood") {
        done = Write(
            path, target, [](std::string &out, long) { out.append(4096, ':'); }, "ZZZ+", "'", kEdifactHeader);
    } else if (shape == "edifact-elements") {
        done = Write(
            path, target, [](std::string &out, long) { out.append(4096, '+'); }, "ZZZ", "'", kEdifactHeader);
    } else if (shape == "edifact-deepempty") {
        done = Write(
            path, target,
            [](std::string &out, long) {
                out += "ZZZ";
                out.append(1000, '+');
                out += '\'';
            },
            "", "", kEdifactHeader);
    } else if (shape == "edifact-findings") {
        // A code not in its list, an unknown tag, a number that is none: one finding per segment, in messages of
        // 1,000 segments whose trailers find the mandatory DTM missing.
        done = Write(
            path, target,
            [](std::string &out, long n) {
                if (n % 1000 == 0) {
                    if (n > 0)
                        out += "UNT+1000+" + std::to_string(n / 1000) + "'\n";
                    out += "UNH+" + std::to_string(n / 1000 + 1) + "+ORDERS:D:96A:UN'\nBGM+220+PO1+99'\n";
                }
                out += n % 2 == 0 ? "ZZZ+1'\n" : "QTY+21:abc'\n";
            },
            "", "UNT+1000+0'\nUNZ+1+1'\n", kEdifactHeader);
    } else if (shape == "edifact-terminators") {
        done = Write(
            path, target, [](std::string &out, long) { out.append(4096, '\''); }, "", "", kEdifactHeader);
    } else if (shape == "released") {
        done = Write(
            path, target, [](std::string &out, long) { out += "?+?:?'??"; }, "FTX+", "'", kEdifactHeader);
    } else {
        std::fprintf(stderr, "unknown shape: %s\n", argv[1]);
        return 2;
    }
    return done ? 0 : 1;
}
