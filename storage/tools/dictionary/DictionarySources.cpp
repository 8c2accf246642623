/*
 * Converts the X12 and UN/EDIFACT source files into the dictionary database and chooses which
 * dictionary a program gets. ProgramDictionary tries a ready database, then a complete set of
 * sources, then the build's database. WriteTo digests the inputs, opens a DictionaryWriter and
 * hands it to WriteX12 and WriteEdifact; StructureSources then writes through the same connection,
 * and Finish, which commits, has to come last. Complete and Stamp both work from the list that
 * Inputs gives, and its order counts because the digest is chained from file to file.
 */
#include "storage/tools/dictionary/DictionarySources.h"

#include "common/InstallLayout.h"
#include "storage/ExceptionSl.h"
#include "storage/ProvisioningFiles.h"
#include "storage/tools/dictionary/DictionaryWriter.h"
#include "storage/tools/dictionary/SourceFile.h"
#include "storage/tools/dictionary/UntdidDirectory.h"
#include "storage/tools/structure/StructureSources.h"

#include <iterator>
#include <map>
#include <stdexcept>

namespace nxdict {

namespace {

namespace fs = std::filesystem;

// These two numbers go into the stdid column of the segment and element rows.
constexpr int kX12 = 2;
constexpr int kEdifact = 12;
// Component and code rows are written without a stdid, so there the prefix alone keeps the
// standards apart: UN element 1001 is stored as UN:1001.
const std::string kX12Prefix = "X12:";
const std::string kEdifactPrefix = "UN:";

//! The release of the UN directory and where its files lie.
const char *const kRelease = "01B";
const char *const kUntdidFolder = "untdid-d01b";
const char *const kServiceSegments = "edifact/service-segments.tsv";
const char *const kX12Folder = "x12";
// Inputs builds its list from these names, while WriteX12 spells them out itself. A file added to
// the conversion belongs in both places, or Complete and Stamp pass over it.
const char *const kX12Files[] = {"element_names.tsv", "segments.tsv", "segment_elements.tsv", "composites.tsv",
                                 "codes.tsv"};
const char *const kUntdidKinds[] = {"EDSD", "EDCD", "EDED", "UNCL"};

//! Changes whenever the conversion writes other rows from the same files, so that the stamp changes too.
const char *const kConversionVersion = "parvolin dictionary conversion 2";

using Row = std::vector<std::string>;

//! The rows of a tab-separated file after its header line; each must have `columns` fields.
std::vector<Row> ReadTsv(const fs::path &path, std::size_t columns) {
    // The file is read as bytes, so its lines must end in LF alone; a CR would stay in the last
    // field.
    std::ifstream in = OpenSource(path);
    std::vector<Row> rows;
    std::string line;
    std::getline(in, line); // header
    for (int number = 2; std::getline(in, line); ++number) {
        if (line.empty())
            continue;
        Row row;
        // Empty fields are kept: a, tab, tab, b gives three fields with the middle one empty, and
        // a tab at the end of a line adds an empty last field.
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            row.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (row.size() != columns) {
            throw std::runtime_error(nxsl::PathText(path) + ":" + std::to_string(number) + ": expected " +
                                     std::to_string(columns) + " fields");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string Prefixed(const std::string &prefix, const std::string &id) {
    return prefix + id;
}

// 1) X12 (standard 2) from the TSV files: segment names, the element at each segment position, composite
//    components, element names and code meanings.
void WriteX12(DictionaryWriter &writer, const fs::path &folder) {
    // The first name wins when an element id occurs twice.
    std::map<std::string, std::string> names;
    for (const Row &row : ReadTsv(folder / "element_names.tsv", 3))
        names.emplace(row[0], row[1]);
    // The file has the tag before the name, but Segment takes the name first; both are strings, so
    // a swap would compile.
    for (const Row &row : ReadTsv(folder / "segments.tsv", 3))
        writer.Segment(row[1], row[0], kX12);
    // An id that element_names.tsv lacks gets an empty name. A position that is not a number makes
    // std::stoi throw, which WriteTo reports as a failed conversion.
    for (const Row &row : ReadTsv(folder / "segment_elements.tsv", 4))
        writer.Element(Prefixed(kX12Prefix, row[2]), names[row[2]], row[0], std::stoi(row[1]), kX12);

    std::map<std::string, std::string> firstComponents; // composite -> component 1
    for (const Row &row : ReadTsv(folder / "composites.tsv", 4)) {
        writer.SubElement(Prefixed(kX12Prefix, row[0]), Prefixed(kX12Prefix, row[2]), std::stoi(row[1]));
        // This compares text, so the first position has to be written as 1; 01 would pass
        // std::stoi above but not count here.
        if (row[1] == "1")
            firstComponents.emplace(row[0], row[2]);
    }

    // The pointers refer to rows inside `codes`, which therefore must stay alive and unchanged
    // until the last loop is done.
    std::map<std::string, std::vector<const Row *>> codesOf;
    const std::vector<Row> codes = ReadTsv(folder / "codes.tsv", 4);
    for (const Row &row : codes) {
        writer.Definition(Prefixed(kX12Prefix, row[0]), row[2], row[1]);
        codesOf[row[0]].push_back(&row);
    }
    // A composite also gets the codes of its first component, under its own id. If component 1 of
    // C001 is 355, each code row of X12:355 is repeated for X12:C001. The map yields composites in
    // id order, so the row order is the same on every run.
    for (const auto &[composite, component] : firstComponents) {
        for (const Row *row : codesOf[component])
            writer.Definition(Prefixed(kX12Prefix, composite), (*row)[2], (*row)[1]);
    }
}

// 2) UN/EDIFACT (standard 12) from the UN directory files as published, then the service segments.
void WriteEdifact(DictionaryWriter &writer, const fs::path &untdid, const fs::path &serviceFile) {
    UntdidDirectory directory;
    directory.Read(untdid, kRelease);
    const std::vector<Row> service = ReadTsv(serviceFile, 5);

    for (const auto &segment : directory.Segments())
        writer.Segment(segment.name, segment.tag, kEdifact);
    // Column 0 tells the kind of row. Column 1 is then the segment tag or composite id, 2 the
    // position, 3 the element or component id, and 4 the name.
    for (const Row &row : service) {
        if (row[0] == "segment")
            writer.Segment(row[4], row[1], kEdifact);
    }

    for (const auto &segment : directory.Segments()) {
        // Positions are counted from 1 in the order of the list, not taken from the numbers
        // printed in the directory.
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

    std::map<std::string, const UntdidDirectory::CodeList *> listOf;
    for (const auto &list : directory.CodeLists()) {
        listOf.emplace(list.elementId, &list);
        for (const auto &code : list.codes)
            writer.Definition(Prefixed(kEdifactPrefix, list.elementId), code.meaning, code.code);
    }
    // As for X12, the codes of the first component are repeated under the composite: when C002
    // starts with 1001, every code of UN:1001 is written for UN:C002 too.
    for (const auto &composite : directory.Composites()) {
        // front() needs at least one component.
        if (composite.components.empty())
            continue;
        const auto found = listOf.find(composite.components.front());
        if (found == listOf.end())
            continue;
        for (const auto &code : found->second->codes)
            writer.Definition(Prefixed(kEdifactPrefix, composite.id), code.meaning, code.code);
    }
}

//! 32-bit FNV-1a, continued from `hash`.
std::uint32_t Digest(std::uint32_t hash, const std::string &bytes) {
    for (const char byte : bytes) {
        // Plain char may be signed: byte 0xE9 would widen to 0xFFFFFFE9 and give another digest
        // than on platforms where it is unsigned.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

std::vector<fs::path> DictionarySources::Inputs() const {
    std::vector<fs::path> inputs;
    for (const char *name : kX12Files)
        inputs.push_back(folder / kX12Folder / name);
    for (const char *kind : kUntdidKinds)
        inputs.push_back(folder / kUntdidFolder / (std::string(kind) + "." + kRelease));
    inputs.push_back(folder / kServiceSegments);
    for (fs::path &input : StructureSources(folder).Inputs())
        inputs.push_back(std::move(input));
    return inputs;
}

// This looks only for the files' presence; malformed content shows up later, in WriteTo.
bool DictionarySources::Complete() const {
    for (const fs::path &input : Inputs()) {
        if (!nxsl::IsRegularFile(input))
            return false;
    }
    return true;
}

std::uint32_t DictionarySources::Stamp() const {
    std::uint32_t hash = Digest(2166136261u, kConversionVersion);
    try {
        for (const fs::path &input : Inputs()) {
            std::ifstream in = OpenSource(input);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // Name and size go in ahead of the bytes, so text moved from the end of one file to
            // the start of the next changes the stamp. The folder is left out, so the same files
            // give the same stamp wherever they lie.
            hash = Digest(hash, input.filename().string() + '\n' + std::to_string(bytes.size()) + '\n');
            hash = Digest(hash, bytes);
        }
    } catch (const std::runtime_error &) {
        return 0; // WriteTo says what is missing
    }
    // 0 is kept for inputs that could not be read, so a digest that happens to be 0 becomes 1.
    return hash == 0 ? 1 : hash;
}

void DictionarySources::WriteTo(const fs::path &path) const {
    try {
        const std::uint32_t stamp = Stamp();
        DictionaryWriter writer(path);
        WriteX12(writer, folder / kX12Folder);
        WriteEdifact(writer, folder / kUntdidFolder, folder / kServiceSegments);
        // These rows join the writer's open transaction, so they have to be written before Finish.
        StructureSources(folder).WriteTo(writer.Database());
        writer.Finish(stamp);
    } catch (const std::exception &failure) {
        throw nxsl::ExceptionSl(0, failure.what(), nxsl::PathText(path));
    }
}

std::string DictionarySources::Origin() const {
    return nxsl::PathText(folder);
}

std::unique_ptr<nxsl::DictionarySource> ProgramDictionary(const std::string &programFolder) {
    const std::string shipped = nxco::ShippedDictionary(programFolder);
    if (!shipped.empty() && nxsl::IsRegularFile(shipped))
        return std::make_unique<nxsl::DictionaryFile>(shipped);
    const std::string sources = nxco::ShippedDictionarySources(programFolder);
    if (!sources.empty()) {
        auto converted = std::make_unique<DictionarySources>(sources);
        // An incomplete source folder is passed over here, so that the build's dictionary still
        // gets its turn instead of the conversion failing later.
        if (converted->Complete())
            return converted;
    }
    const std::string built = nxco::DefaultDictionary(programFolder);
    if (!built.empty() && nxsl::IsRegularFile(built))
        return std::make_unique<nxsl::DictionaryFile>(built);
    return nullptr;
}

} // namespace nxdict
