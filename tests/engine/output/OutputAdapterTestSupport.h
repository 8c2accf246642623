#pragma once

// Shared by the output adapter tests: a small in-memory table, the table writer's calling order, adapters by
// output format code, and a scratch folder.

#include "engine/output/CSVOutputAdapter.h"
#include "engine/output/EmptyOutputAdapter.h"
#include "engine/output/OutputAdapter.h"
#include "engine/output/XMLOutputAdapter.h"
#include "support/TempPath.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace outputtest {

struct Column {
    std::string name;
    bool included;
};

//! A finished table: `cells[r][c]` is the value of column c in row r, nullptr for a null value.
struct Table {
    std::vector<Column> columns;
    std::vector<std::vector<const char *>> cells;
};

//! Three columns, the middle one excluded; a null value in the first column of row 1 and a double quote in the
//! last value.
inline Table WorkedExample() {
    return {{{"Seg Id", true}, {"Spare", false}, {"Qty, each", true}}, {{"ABC", "x", "10"}, {nullptr, "y", "5\"x"}}};
}

//! Drives `adapter` over `table` in the table writer's calling order, then closes it.
inline void WriteTable(nxedi::OutputAdapter &adapter, const Table &table) {
    const int columnCount = static_cast<int>(table.columns.size());
    const int rowCount = static_cast<int>(table.cells.size());
    const auto &column = [&](int c) -> const Column & { return table.columns[c]; };
    adapter.BeginDocument();
    if (!adapter.IsVertical()) {
        for (int c = 0; c < columnCount; ++c) {
            if (column(c).included) {
                adapter.WriteColumnName(c, &column(c), column(c).name);
            }
        }
        for (int r = 0; r < rowCount; ++r) {
            adapter.BeginLine(r);
            for (int c = 0; c < columnCount; ++c) {
                if (column(c).included) {
                    adapter.WriteValue(c, r, column(c).name, table.cells[r][c]);
                }
            }
            adapter.EndLine(r);
        }
    } else {
        for (int c = 0; c < columnCount; ++c) {
            if (column(c).included) {
                adapter.WriteColumnName(c, &column(c), column(c).name);
            }
            adapter.BeginLine(c);
            for (int r = 0; r < rowCount && column(c).included; ++r) {
                adapter.WriteValue(c, r, column(c).name, table.cells[r][c]);
            }
            adapter.EndLine(c + 1);
        }
    }
    adapter.EndDocument();
    adapter.Close();
}

//! The adapter the translation run creates for an output format code.
inline std::unique_ptr<nxedi::OutputAdapter> MakeAdapter(int format, const std::string &path) {
    switch (format) {
    case 1:
        return std::make_unique<nxedi::CSVOutputAdapter>(path.c_str(), false, true);
    case 2:
        return std::make_unique<nxedi::CSVOutputAdapter>(path.c_str(), false, false);
    case 4:
        return std::make_unique<nxedi::CSVOutputAdapter>(path.c_str(), true, true);
    case 5:
        return std::make_unique<nxedi::EmptyOutputAdapter>(path.c_str());
    case 10:
        return std::make_unique<nxedi::XMLOutputAdapter>(path.c_str());
    default:
        throw std::invalid_argument("no adapter for this format code");
    }
}

inline std::string ReadFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

//! A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        const std::string made = MakeTempFolder("parvolin-output-");
        if (made.empty())
            throw std::runtime_error("no temporary folder");
        path = made;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    std::string File(const std::string &name) const { return (path / name).string(); }

    std::filesystem::path path;
};

//! Writes `table` in `format` to a scratch file and gives the file's bytes.
inline std::string Render(int format, const Table &table) {
    ScratchDir dir;
    const std::string file = dir.File("out");
    WriteTable(*MakeAdapter(format, file), table);
    return ReadFile(file);
}

} // namespace outputtest
