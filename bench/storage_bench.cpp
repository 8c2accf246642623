// Storage benchmark: dictionary and map lookups per second, and the time to load a large dictionary from edid.db.
//
//   storage_bench [definitions=100000] [fields=2000] [dictionary]
//
// Builds a throw-away edid.db of `definitions` code definitions (plus segments and elements in proportion) in a
// temporary folder, loads it several times and reports the best time, then times the four dictionary lookups and
// the map store's IsFieldUsed / IncrementCurrentCount on a map of `fields` fields. Goal: a 100,000-definition
// load under 150 ms. With a third argument, also the load time of that dictionary database (the built edid.db;
// goal under 100 ms).

#include "storage/TranslationOptions.h"
#include "storage/Connection.h"
#include "storage/Provisioning.h"
#include "storage/TableMappings.h"
#include "storage/TransDefinitions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string ElementId(int i) {
    return std::to_string(100 + i);
}

// Prefix and number; GCC 12 misreports `"text" + std::to_string(n)` under -Werror=restrict.
std::string Text(const char *prefix, long number, const char *suffix = "") {
    std::string text(prefix);
    text.append(std::to_string(number)).append(suffix);
    return text;
}

// 1) A dictionary database: `definitions` codes spread over elements of 20 codes each.
void BuildDictionary(const std::string &path, int definitions) {
    {
        nxsl::Connection connection(path);
        const std::string_view schema = nxsl::DictionarySchemaSql();
        connection.Execute("%.*s", static_cast<int>(schema.size()), schema.data());
    }
    nxsl::Connection connection(path);
    connection.BeginImmediate();
    const int elements = std::max(1, definitions / 20);
    for (int s = 0; s < elements / 10 + 1; ++s)
        connection.Execute("INSERT INTO ediSegments VALUES('Segment %i', 'S%i', %i)", s, s, s % 2 ? 12 : 2);
    for (int e = 0; e < elements; ++e) {
        connection.Execute("INSERT INTO ediElements VALUES('%q', 'Element %i', 'S%i', %i, NULL)", ElementId(e).c_str(), e,
                           e / 10, e % 10 + 1);
        connection.Execute("INSERT INTO ediSubelements VALUES('C%i', '%q', %i)", e / 10, ElementId(e).c_str(),
                           e % 10 + 1);
    }
    for (int d = 0; d < definitions; ++d)
        connection.Execute("INSERT INTO ediDefinitions VALUES('%q', 'Meaning of code %i', 'C%02i')",
                           ElementId(d / 20).c_str(), d, d % 20);
    connection.Commit();
}

void Load(nxedi::TransDefinitions &dictionary, const std::string &path) {
    nxsl::Connection connection(path);
    dictionary.LoadSegments(connection);
    dictionary.LoadElements(connection);
    dictionary.LoadSubElements(connection);
    dictionary.LoadCodeDefinitions(connection);
}

template <typename Body> double PerSecond(long operations, Body body) {
    const auto start = Clock::now();
    body();
    return operations / Seconds(Clock::now() - start);
}

} // namespace

int main(int argc, char **argv) {
    const int definitions = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int fieldCount = argc > 2 ? std::atoi(argv[2]) : 2000;

    std::string folder = (std::filesystem::temp_directory_path() / "parvolin-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    const std::string edid = folder + "/edid.db";

    // 2) Load time: best and median of five fresh loads.
    auto start = Clock::now();
    BuildDictionary(edid, definitions);
    std::printf("built edid.db with %d definitions in %.0f ms\n", definitions, Seconds(Clock::now() - start) * 1e3);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        nxedi::TransDefinitions fresh;
        start = Clock::now();
        Load(fresh, edid);
        times.push_back(Seconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    std::printf("load %d definitions (all four tables): best %.1f ms, median %.1f ms of 5 (goal < 150 ms)\n",
                definitions, times.front() * 1e3, times[2] * 1e3);

    if (argc > 3) {
        times.clear();
        std::size_t rows = 0;
        for (int run = 0; run < 5; ++run) {
            nxedi::TransDefinitions built;
            start = Clock::now();
            Load(built, argv[3]);
            times.push_back(Seconds(Clock::now() - start));
            rows = built.SegmentCount() + built.ElementCount() + built.SubElementCount() + built.CodeDefinitionCount();
        }
        std::sort(times.begin(), times.end());
        std::printf("load %s (%zu rows): best %.1f ms, median %.1f ms of 5 (goal < 100 ms)\n", argv[3], rows,
                    times.front() * 1e3, times[2] * 1e3);
    }

    // 3) Dictionary lookups, hits and misses mixed as a translation makes them.
    nxedi::TransDefinitions dictionary;
    Load(dictionary, edid);
    const int elements = std::max(1, definitions / 20);
    std::vector<std::string> ids, codes, segments;
    for (int i = 0; i < 4096; ++i) {
        ids.push_back(ElementId((i * 7919) % (elements + elements / 10))); // ~10% unknown elements
        codes.push_back(Text(i % 5 == 0 ? "X" : "C", 10 + i % 10));
        segments.push_back(Text("S", (i * 31) % (elements / 10 + 2)));
    }
    constexpr long Lookups = 4'000'000;
    std::string out1, out2;
    long found = 0;
    const double definitionRate = PerSecond(Lookups, [&] {
        for (long i = 0; i < Lookups; ++i)
            found += dictionary.FindDefinition(out1, ids[i & 4095], codes[i & 4095]);
    });
    const double elementRate = PerSecond(Lookups, [&] {
        for (long i = 0; i < Lookups; ++i)
            found += dictionary.FindElement(out1, out2, segments[i & 4095], static_cast<int>(i % 11), i % 2 ? 12 : 2);
    });
    const double segmentRate = PerSecond(Lookups, [&] {
        for (long i = 0; i < Lookups; ++i)
            found += dictionary.FindSegmentName(out1, segments[i & 4095], i % 2 ? 12 : 2);
    });
    const double subElementRate = PerSecond(Lookups, [&] {
        for (long i = 0; i < Lookups; ++i)
            found += dictionary.FindSubElement(out1, segments[i & 4095], static_cast<int>(i % 11));
    });
    std::printf("dictionary lookups per second: FindDefinition %.1f M, FindElement %.1f M, FindSegmentName %.1f M, "
                "FindSubElement %.1f M (%ld found)\n",
                definitionRate / 1e6, elementRate / 1e6, segmentRate / 1e6, subElementRate / 1e6, found);

    // 4) A map of `fieldCount` fields: what the transfer asks for every element value.
    nxedi::TranslationOptions options;
    nxedi::TableMappings map(folder + "/config.db", options);
    std::vector<std::string> names;
    for (int f = 0; f < fieldCount; ++f) {
        names.push_back(Text("SEG", f % 50, "-Element name number ") + std::to_string(f));
        map.IsFieldUsed(Text("SEG", f % 50), names.back());
    }
    long used = 0;
    const double mapRate = PerSecond(Lookups, [&] {
        for (long i = 0; i < Lookups; ++i) {
            const std::string &name = names[static_cast<std::size_t>((i * 7919) % fieldCount)];
            if (map.IsFieldUsed("SEG", name)) {
                map.IncrementCurrentCount(name);
                ++used;
            }
        }
    });
    std::printf("map of %d fields: %.1f M IsFieldUsed+IncrementCurrentCount pairs per second (%ld used)\n",
                map.FieldCount(), mapRate / 1e6, used);

    std::filesystem::remove_all(folder);
    return 0;
}
