// Writes valid large interchanges for benchmarks: an X12 850 file with many transaction sets, or an
// EDIFACT ORDERS file opened by a service string advice, with segment counts and control numbers right.
//
// "empty" writes the degenerate case instead: an X12 interchange header followed by nothing but empty
// segments (segment terminators), to measure the memory a hostile input takes.
//
//   generate_interchanges x12|edifact|empty <megabytes> <output path>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

//! Appends printf-style text to a string.
template <typename... Args> void Add(std::string &out, const char *format, Args... args) {
    // A segment must format to fewer than 512 bytes: snprintf returns the length of the full text,
    // and that length is what gets appended from this buffer.
    char line[512];
    int n = std::snprintf(line, sizeof line, format, args...);
    out.append(line, static_cast<std::size_t>(n));
}

// Appends one transaction set from ST to SE, bumping the count after each segment so that SE can
// state it. The total is 9 + 2 * lines: six lines give SE*21. The set number goes into both ST and
// SE, which must agree.
void X12Set(std::string &out, long set, int lines) {
    int segments = 0;
    Add(out, "ST*850*%09ld~\n", set), ++segments;
    Add(out, "BEG*00*SA*PO%08ld**20240315~\n", set), ++segments;
    Add(out, "REF*DP*%03ld~\n", set % 997), ++segments;
    Add(out, "DTM*002*20240401~\n"), ++segments;
    Add(out, "N1*ST*Store %ld*92*%06ld~\n", set % 500, set % 500), ++segments;
    Add(out, "N3*%ld Main Street~\n", set % 9000 + 1), ++segments;
    Add(out, "N4*Springfield*IL*62701*US~\n"), ++segments;
    for (int line = 1; line <= lines; ++line) {
        Add(out, "PO1*%d*%d*EA*%d.%02d**VP*VP-%06ld-%d*UP*0%011ld~\n", line, line * 3 % 50 + 1, line % 90 + 1,
            line % 100, set % 100000, line, set * 31 + line),
            ++segments;
        Add(out, "PID*F****Article %d of order %ld~\n", line, set), ++segments;
    }
    Add(out, "CTT*%d~\n", lines), ++segments;
    // SE counts itself, so the increment has to come before the segment is formatted.
    ++segments;
    Add(out, "SE*%d*%09ld~\n", segments, set);
}

// Builds one message the same way, with four segments per line item: the total is 9 + 4 * lines,
// so six lines give UNT+33. UNT repeats the message number of UNH.
void EdifactMessage(std::string &out, long message, int lines) {
    int segments = 0;
    Add(out, "UNH+%ld+ORDERS:D:01B:UN:EAN010'\n", message), ++segments;
    Add(out, "BGM+220+PO%08ld+9'\n", message), ++segments;
    Add(out, "DTM+137:20240315:102'\n"), ++segments;
    Add(out, "DTM+2:20240401:102'\n"), ++segments;
    Add(out, "NAD+BY+5412345000013::9'\n"), ++segments;
    // The release character in ?+ makes the plus part of the name, so message 1 reads "Store 1+1"
    // instead of starting a new element.
    Add(out, "NAD+DP+5412345%06ld::9++Store %ld?+1+Main Street+Springfield++62701+US'\n", message % 500, message % 500),
        ++segments;
    for (int line = 1; line <= lines; ++line) {
        Add(out, "LIN+%d++%013ld:SRS'\n", line, 4000000000000L + message * 31 + line), ++segments;
        Add(out, "IMD+F++:::Article %d of order %ld'\n", line, message), ++segments;
        Add(out, "QTY+21:%d'\n", line * 3 % 50 + 1), ++segments;
        Add(out, "PRI+AAA:%d.%02d'\n", line % 90 + 1, line % 100), ++segments;
    }
    Add(out, "UNS+S'\n"), ++segments;
    Add(out, "CNT+2:%d'\n", lines), ++segments;
    ++segments;
    Add(out, "UNT+%d+%ld'\n", segments, message);
}

} // namespace

//! One interchange header, then terminators up to the target size.
int WriteEmptySegments(long target, const char *path) {
    std::FILE *file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::perror(path);
        return 1;
    }
    // Space padding keeps the ISA header at its fixed 106 bytes.
    const std::string header = "ISA*00*          *00*          *ZZ*BENCHSENDER    *ZZ*BENCHRECEIVER  "
                               "*240315*1200*U*00401*000000001*0*P*>~";
    std::fwrite(header.data(), 1, header.size(), file);
    const std::string block(1 << 20, '~');
    long written = static_cast<long>(header.size());
    while (written < target) {
        // The last block is cut to land exactly on the target: for 1,000,000 bytes, 999,894
        // terminators follow the header. A target below the header size adds none.
        const std::size_t n =
            static_cast<std::size_t>(std::min<long>(target - written, static_cast<long>(block.size())));
        std::fwrite(block.data(), 1, n, file);
        written += static_cast<long>(n);
    }
    if (std::fclose(file) != 0) {
        std::perror(path);
        return 1;
    }
    std::printf("%s: %ld bytes, %ld empty segments\n", path, written, written - static_cast<long>(header.size()));
    return 0;
}

int main(int argc, char **argv) {
    if (argc != 4 || (std::strcmp(argv[1], "x12") != 0 && std::strcmp(argv[1], "edifact") != 0 &&
                      std::strcmp(argv[1], "empty") != 0)) {
        std::fprintf(stderr, "usage: %s x12|edifact|empty <megabytes> <output path>\n", argv[0]);
        return 2;
    }
    // Handled before the fopen below because this function opens the path itself; its result
    // becomes the exit code.
    if (std::strcmp(argv[1], "empty") == 0)
        return WriteEmptySegments(std::atol(argv[2]) * 1000L * 1000L, argv[3]);
    const bool x12 = std::strcmp(argv[1], "x12") == 0;
    // Megabytes are decimal. Text that atol cannot read gives 0, which leaves an envelope with no
    // sets.
    const long target = std::atol(argv[2]) * 1000L * 1000L;
    std::FILE *file = std::fopen(argv[3], "wb");
    if (file == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    std::string out;
    long written = 0;
    long sets = 0;
    // Moves the buffered size into written before clearing, so written + out.size() stays the
    // total produced so far.
    auto flush = [&] {
        written += static_cast<long>(out.size());
        std::fwrite(out.data(), 1, out.size(), file);
        out.clear();
    };
    // Header and trailer are small; the body stops once the target size is reached.
    if (x12) {
        out += "ISA*00*          *00*          *ZZ*BENCHSENDER    *ZZ*BENCHRECEIVER  "
               "*240315*1200*U*00401*000000001*0*P*>~\n";
        out += "GS*PO*BENCHSENDER*BENCHRECEIVER*20240315*1200*1*X*004010~\n";
    } else {
        // Declares the delimiters that the EDIFACT format strings use, including ? as release
        // character.
        out += "UNA:+.? '\n";
        out += "UNB+UNOC:3+5412345000013:14+8712345000011:14+240315:1200+1'\n";
    }
    // The 200 bytes leave room for the trailer. Sets are written whole, so the file ends near the
    // target, not exactly on it. Numbering starts at 1, and line items cycle from 5 to 44.
    while (written + static_cast<long>(out.size()) < target - 200) {
        ++sets;
        if (x12)
            X12Set(out, sets, static_cast<int>(sets % 40 + 5));
        else
            EdifactMessage(out, sets, static_cast<int>(sets % 40 + 5));
        if (out.size() > (1u << 20))
            flush();
    }
    if (x12) {
        // GE carries the number of sets and repeats the group number 1 from GS; IEA repeats the
        // control number of ISA.
        Add(out, "GE*%ld*1~\n", sets);
        Add(out, "IEA*1*000000001~\n");
    } else {
        Add(out, "UNZ+%ld+1'\n", sets);
    }
    flush();
    // Closing writes out what stdio still buffers, so a full disk may show up only here.
    if (std::fclose(file) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    std::printf("%s: %ld bytes, %ld %s\n", argv[3], written, sets, x12 ? "transaction sets" : "messages");
    return 0;
}
