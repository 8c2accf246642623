// BuildDictionary: makes the dictionary database edid.db from the dictionary data of data/.
//
//   BuildDictionary --untdid FOLDER --release 01B --edifact-service FILE --x12 FOLDER OUTPUT
//
// 1) X12 (standard 2) from the TSV files of data/x12/: segment names, the element at each segment position,
//    composite components, element names and code meanings.
// 2) UN/EDIFACT (standard 12) from the UN directory files as published (EDSD, EDCD, EDED, UNCL of a release),
//    then the service segments of data/edifact/service-segments.tsv.
// Element ids carry their standard's prefix ("X12:98", "UN:3035") because the standards reuse numbers, and every
// element row names its standard because they reuse tags too. A composite's first component often arrives alone
// ("BGM+220"), so its code meanings are stored under the composite's id as well.
//
// The output is written under a temporary name and renamed into place when complete; the same input gives the
// same rows in the same order. Exit code 0 on success, 1 with a message on standard error otherwise.

#include "storage/tools/dictionary/DictionaryWriter.h"
#include "storage/tools/dictionary/UntdidDirectory.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kX12 = 2;
constexpr int kEdifact = 12;
const std::string kX12Prefix = "X12:";
const std::string kEdifactPrefix = "UN:";

using Row = std::vector<std::string>;

//! The rows of a tab-separated file after its header line; each must have `columns` fields.
std::vector<Row> ReadTsv(const fs::path &path, std::size_t columns) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::string message = "cannot read ";
        message += path.string();
        throw std::runtime_error(message);
    }
    std::vector<Row> rows;
    std::string line;
    std::getline(in, line); // header
    for (int number = 2; std::getline(in, line); ++number) {
        if (line.empty())
            continue;
        Row row;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            row.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (row.size() != columns) {
            std::string message = path.string();
            message += ':';
            message += std::to_string(number);
            message += ": expected ";
            message += std::to_string(columns);
            message += " fields";
            throw std::runtime_error(message);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string Prefixed(const std::string &prefix, const std::string &id) {
    std::string text = prefix;
    text += id;
    return text;
}

// 1) X12.
void WriteX12(nxdict::DictionaryWriter &writer, const fs::path &folder) {
    std::map<std::string, std::string> names;
    for (const Row &row : ReadTsv(folder / "element_names.tsv", 3))
        names.emplace(row[0], row[1]);
    for (const Row &row : ReadTsv(folder / "segments.tsv", 3))
        writer.Segment(row[1], row[0], kX12);
    for (const Row &row : ReadTsv(folder / "segment_elements.tsv", 4))
        writer.Element(Prefixed(kX12Prefix, row[2]), names[row[2]], row[0], std::stoi(row[1]), kX12);

    std::map<std::string, std::string> firstComponents; // composite -> component 1
    for (const Row &row : ReadTsv(folder / "composites.tsv", 4)) {
        writer.SubElement(Prefixed(kX12Prefix, row[0]), Prefixed(kX12Prefix, row[2]), std::stoi(row[1]));
        if (row[1] == "1")
            firstComponents.emplace(row[0], row[2]);
    }

    std::map<std::string, std::vector<const Row *>> codesOf;
    const std::vector<Row> codes = ReadTsv(folder / "codes.tsv", 4);
    for (const Row &row : codes) {
        writer.Definition(Prefixed(kX12Prefix, row[0]), row[2], row[1]);
        codesOf[row[0]].push_back(&row);
    }
    for (const auto &[composite, component] : firstComponents) {
        for (const Row *row : codesOf[component])
            writer.Definition(Prefixed(kX12Prefix, composite), (*row)[2], (*row)[1]);
    }
}

// 2) UN/EDIFACT.
void WriteEdifact(nxdict::DictionaryWriter &writer, const fs::path &untdid, const std::string &release,
                  const fs::path &serviceFile) {
    nxdict::UntdidDirectory directory;
    directory.Read(untdid, release);
    const std::vector<Row> service = ReadTsv(serviceFile, 5);

    for (const auto &segment : directory.Segments())
        writer.Segment(segment.name, segment.tag, kEdifact);
    for (const Row &row : service) {
        if (row[0] == "segment")
            writer.Segment(row[4], row[1], kEdifact);
    }

    for (const auto &segment : directory.Segments()) {
        int position = 0;
        for (const std::string &id : segment.elements)
            writer.Element(Prefixed(kEdifactPrefix, id), directory.ElementName(id), segment.tag, ++position, kEdifact);
    }
    for (const Row &row : service) {
        if (row[0] == "element")
            writer.Element(Prefixed(kEdifactPrefix, row[3]), row[4], row[1], std::stoi(row[2]), kEdifact);
    }

    for (const auto &composite : directory.Composites()) {
        int position = 0;
        for (const std::string &id : composite.components)
            writer.SubElement(Prefixed(kEdifactPrefix, composite.id), Prefixed(kEdifactPrefix, id), ++position);
    }
    for (const Row &row : service) {
        if (row[0] == "component")
            writer.SubElement(Prefixed(kEdifactPrefix, row[1]), Prefixed(kEdifactPrefix, row[3]), std::stoi(row[2]));
    }

    std::map<std::string, const nxdict::UntdidDirectory::CodeList *> listOf;
    for (const auto &list : directory.CodeLists()) {
        listOf.emplace(list.elementId, &list);
        for (const auto &code : list.codes)
            writer.Definition(Prefixed(kEdifactPrefix, list.elementId), code.meaning, code.code);
    }
    for (const auto &composite : directory.Composites()) {
        if (composite.components.empty())
            continue;
        const auto found = listOf.find(composite.components.front());
        if (found == listOf.end())
            continue;
        for (const auto &code : found->second->codes)
            writer.Definition(Prefixed(kEdifactPrefix, composite.id), code.meaning, code.code);
    }
}

int Usage(const char *program) {
    std::fprintf(stderr, "usage: %s --untdid FOLDER --release RELEASE --edifact-service FILE --x12 FOLDER OUTPUT\n",
                 program);
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    std::map<std::string, std::string> options;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0 && i + 1 < argc) {
            options[argv[i] + 2] = argv[i + 1];
            ++i;
        } else if (output.empty())
            output = argv[i];
        else
            return Usage(argv[0]);
    }
    for (const char *required : {"untdid", "release", "edifact-service", "x12"}) {
        if (!options.count(required))
            return Usage(argv[0]);
    }
    if (output.empty())
        return Usage(argv[0]);

    fs::path temporary = output;
    temporary += ".partial";
    try {
        fs::remove(temporary);
        {
            nxdict::DictionaryWriter writer(temporary);
            WriteX12(writer, options["x12"]);
            WriteEdifact(writer, options["untdid"], options["release"], options["edifact-service"]);
            writer.Finish();
        }
        fs::rename(temporary, output);
    } catch (const std::exception &failure) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        std::fprintf(stderr, "BuildDictionary: %s\n", failure.what());
        return 1;
    }
    return 0;
}
