// Writing speed of the output adapters: a synthetic table (header-like codes, quantities, prices, free text
// with the odd quote and ampersand) written in each format to one file, with MB/s of output next to a plain
// fwrite of a buffer of the same size.
//
//   output_bench [folder] [rows]      (defaults: /tmp and 2000000 rows, about 150 MB of CSV)

#include "engine/output/CSVOutputAdapter.h"
#include "engine/output/EmptyOutputAdapter.h"
#include "engine/output/XMLOutputAdapter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Column {
    std::string name;
    std::vector<std::string> values;
};

//! Column values repeat with short periods, like the header and line fields of an order.
std::vector<Column> MakeColumns() {
    std::vector<Column> columns = {
        {"BEG Purpose 01", {"00", "05"}},
        {"BEG Order Number 03", {"PO-458812", "PO-458813", "PO-458814"}},
        {"N1 Name 02", {"ACME \"Retail\" & Sons", "Corner Shop", "Caf\xC3\xA9 Nord"}},
        {"PO1 Quantity 02", {"1", "12", "144", "7"}},
        {"PO1 Unit Price 04", {"10.50", "0.99", "1234.00"}},
        {"PO1 Product ID 07", {"012345678905", "4006381333931", "9780201379624"}},
        {"PID Description 05", {"Widget, blue", "Bolt M8x40 <zinc>", "Paper A4 80g/m2"}},
        {"DTM Date 02", {"20240131", "20240229"}},
    };
    return columns;
}

//! Writes `rows` rows in the adapter's calling order; gives the seconds taken including Close.
double WriteTable(nxedi::OutputAdapter &adapter, const std::vector<Column> &columns, long rows) {
    const auto start = Clock::now();
    const int count = static_cast<int>(columns.size());
    adapter.BeginDocument();
    if (!adapter.IsVertical()) {
        for (int c = 0; c < count; ++c) {
            adapter.WriteColumnName(c, nullptr, columns[c].name);
        }
        for (long r = 0; r < rows; ++r) {
            adapter.BeginLine(static_cast<int>(r));
            for (int c = 0; c < count; ++c) {
                const auto &values = columns[c].values;
                adapter.WriteValue(c, static_cast<int>(r), columns[c].name, values[r % values.size()].c_str());
            }
            adapter.EndLine(static_cast<int>(r));
        }
    } else {
        for (int c = 0; c < count; ++c) {
            adapter.WriteColumnName(c, nullptr, columns[c].name);
            adapter.BeginLine(c);
            const auto &values = columns[c].values;
            for (long r = 0; r < rows; ++r) {
                adapter.WriteValue(c, static_cast<int>(r), columns[c].name, values[r % values.size()].c_str());
            }
            adapter.EndLine(c + 1);
        }
    }
    adapter.EndDocument();
    adapter.Close();
    return Seconds(start);
}

} // namespace

int main(int argc, char **argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp";
    const long rows = argc > 2 ? std::atol(argv[2]) : 2000000;
    const auto columns = MakeColumns();
    const std::string file = (folder / "parvolin_output_bench.out").string();

    struct Format {
        int code;
        const char *label;
    };
    const Format formats[] = {{1, "CSV with names"}, {2, "CSV"}, {4, "CSV vertical"}, {10, "XML"}, {5, "empty"}};
    std::uintmax_t largest = 0;
    for (const Format &format : formats) {
        std::unique_ptr<nxedi::OutputAdapter> adapter;
        switch (format.code) {
        case 1:
        case 2:
        case 4:
            adapter = std::make_unique<nxedi::CSVOutputAdapter>(file.c_str(), format.code == 4, format.code != 2);
            break;
        case 10:
            adapter = std::make_unique<nxedi::XMLOutputAdapter>(file.c_str());
            break;
        default:
            adapter = std::make_unique<nxedi::EmptyOutputAdapter>(file.c_str());
            break;
        }
        const double seconds = WriteTable(*adapter, columns, rows);
        const auto bytes = std::filesystem::file_size(file);
        largest = std::max(largest, bytes);
        std::printf("%-15s %8.1f MB in %6.3f s: %7.1f MB/s\n", format.label, bytes / 1e6, seconds,
                    bytes / 1e6 / seconds);
    }

    // The floor: the same number of bytes handed to the file in 1 MB blocks.
    const std::vector<char> block(1 << 20, 'x');
    const auto start = Clock::now();
    FILE *out = std::fopen(file.c_str(), "wb");
    for (std::uintmax_t written = 0; out != nullptr && written < largest; written += block.size()) {
        std::fwrite(block.data(), 1, block.size(), out);
    }
    if (out != nullptr) {
        std::fclose(out);
    }
    const double seconds = Seconds(start);
    std::printf("%-15s %8.1f MB in %6.3f s: %7.1f MB/s\n", "plain fwrite", largest / 1e6, seconds,
                largest / 1e6 / seconds);
    std::filesystem::remove(file);
    return 0;
}
