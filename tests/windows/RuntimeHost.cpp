// A native host of ParvolinRuntime.dll, standing in for a .NET host where no .NET runtime runs (under wine):
//   RuntimeHost.exe PARVOLINRUNTIME.DLL PARVOLINBATCH.EXE PARVOLINPROVISION.EXE FIXTURES DICTIONARY
// It loads the library at run time and drives its C interface as the managed class quorvane_edi.Parvolin does
// (dotnet/Parvolin.cs): one translator per Execute, every property handed over as UTF-8, the error text copied
// back on failure, the translator destroyed. Each translation is compared byte for byte with ParvolinBatch's
// output for the same input and switches.

#include "dotnet/ParvolinRuntime.h"
#include "support/Process.h"
#include "support/TempPath.h"
#include "support/UserDataFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Arguments {
    std::string library, batch, provision, fixtures, dictionary;
} arguments;

//! The C interface of the library, as found by GetProcAddress.
struct Runtime {
    HMODULE module = nullptr;
    decltype(&parvolin_create) create = nullptr;
    decltype(&parvolin_destroy) destroy = nullptr;
    decltype(&parvolin_set_text) setText = nullptr;
    decltype(&parvolin_get_text) getText = nullptr;
    decltype(&parvolin_set_flag) setFlag = nullptr;
    decltype(&parvolin_get_flag) getFlag = nullptr;
    decltype(&parvolin_execute) execute = nullptr;

    Runtime() = default;
    Runtime(const Runtime &) = delete;
    Runtime &operator=(const Runtime &) = delete;
    ~Runtime() {
        if (module)
            FreeLibrary(module);
    }

    //! Loads the library and finds every function; false when one is missing.
    bool Load(const std::string &path) {
        module = LoadLibraryA(path.c_str());
        if (!module)
            return false;
        return Find(create, "parvolin_create") && Find(destroy, "parvolin_destroy") &&
               Find(setText, "parvolin_set_text") && Find(getText, "parvolin_get_text") &&
               Find(setFlag, "parvolin_set_flag") && Find(getFlag, "parvolin_get_flag") &&
               Find(execute, "parvolin_execute");
    }

private:
    template <typename Function> bool Find(Function &function, const char *name) {
        function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
        return function != nullptr;
    }
};

Runtime runtime;

//! The managed class's properties and Execute, over the C interface.
struct Translator {
    std::optional<std::string> inputFile, outputFile, reportType, mapName, configDBFile, edidDBFile, errorMessage;
    bool validate = false, qualifiers = false, envelope = false, debug = false, repeats = false;

    int Execute() {
        ParvolinHandle *handle = runtime.create();
        if (!handle) {
            errorMessage = "ERROR: unexpected error";
            return 1;
        }
        const auto set = [&](int property, const std::optional<std::string> &value) {
            return runtime.setText(handle, property, value ? value->c_str() : nullptr) == 0;
        };
        int result = 1;
        if (set(PARVOLIN_INPUT_FILE, inputFile) && set(PARVOLIN_OUTPUT_FILE, outputFile) &&
            set(PARVOLIN_REPORT_TYPE, reportType) && set(PARVOLIN_MAP_NAME, mapName) &&
            set(PARVOLIN_CONFIG_DB_FILE, configDBFile) && set(PARVOLIN_EDI_DB_FILE, edidDBFile)) {
            runtime.setFlag(handle, PARVOLIN_VALIDATE, validate);
            runtime.setFlag(handle, PARVOLIN_QUALIFIERS, qualifiers);
            runtime.setFlag(handle, PARVOLIN_ENVELOPE, envelope);
            runtime.setFlag(handle, PARVOLIN_DEBUG, debug);
            runtime.setFlag(handle, PARVOLIN_REPEATS, repeats);
            result = runtime.execute(handle);
            if (result != 0) {
                const char *text = runtime.getText(handle, PARVOLIN_ERROR_MESSAGE);
                errorMessage = text ? std::optional<std::string>(text) : std::nullopt;
            }
        } else {
            errorMessage = "ERROR: unexpected error";
        }
        runtime.destroy(handle);
        return result;
    }
};

std::string Fixture(const std::string &name) {
    return arguments.fixtures + "/" + name;
}

std::string Bytes(const std::string &path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

//! The last line of a console text.
std::string LastLine(std::string console) {
    while (!console.empty() && (console.back() == '\n' || console.back() == '\r'))
        console.pop_back();
    const std::size_t start = console.rfind('\n');
    return start == std::string::npos ? console : console.substr(start + 1);
}

//! A folder for one test: provisioned databases for the component, and a user of the batch runner whose data
//! folder holds the same.
class HostFolder {
public:
    HostFolder() : root(MakeTempFolder("parvolin-host-")), user(root + "/batch-home") {
        Provision(Databases());
        Provision(root + "/batch-home/data/ParvolinGui");
    }
    HostFolder(const HostFolder &) = delete;
    HostFolder &operator=(const HostFolder &) = delete;
    ~HostFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string operator/(const std::string &name) const { return root + "/" + name; }
    std::string Databases() const { return root + "/component"; }

    //! Runs ParvolinBatch as this folder's user and gives its console text.
    std::string Batch(const std::vector<std::string> &batchArguments) const {
        return ChildProcess(arguments.batch, batchArguments, user.Environment(true)).Finish().output;
    }

    //! Makes config.db and edid.db (a copy of the built dictionary) in `folder`.
    static void Provision(const std::string &folder) {
        const ProcessResult result =
            ChildProcess(arguments.provision, {"--dictionary", arguments.dictionary, folder}, {}).Finish();
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }

private:
    std::string root;
    UserDataFolder user;
};

TEST(RuntimeHost, LibraryExportsTheCInterface) {
    EXPECT_NE(runtime.module, nullptr);
    ParvolinHandle *handle = runtime.create();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(runtime.getText(handle, PARVOLIN_INPUT_FILE), nullptr);
    EXPECT_EQ(runtime.getFlag(handle, PARVOLIN_VALIDATE), 0);
    EXPECT_EQ(runtime.setText(handle, PARVOLIN_MAP_NAME, "bestätigt"), 0);
    EXPECT_STREQ(runtime.getText(handle, PARVOLIN_MAP_NAME), "bestätigt");
    EXPECT_EQ(runtime.setFlag(handle, 99, 1), -1);
    runtime.destroy(handle);
}

// The component writes the bytes that the batch runner writes for the same input and switches; both start from
// provisioned databases and make the same calls in the same order, so their maps grow alike.
TEST(RuntimeHost, SameOutputsAsTheBatchRunner) {
    HostFolder host;
    struct Case {
        std::optional<std::string> reportType;
        bool qualifiers, envelope;
        std::vector<std::string> switches;
        bool repeats = false;
    };
    const Case cases[] = {
        {std::nullopt, false, false, {}},
        {"csv2", false, false, {"-csv2"}},
        {"csv3", false, false, {"-csv3"}},
        {"xml", false, false, {"-xml"}},
        {"xml", true, true, {"-xml", "-qualifiers", "-envelope"}},
        {std::nullopt, false, false, {"-repeats"}, true},
    };
    int n = 0;
    // The last input holds values that meet a column already filled in their record, which -repeats keeps.
    for (const char *input :
         {"x12/batch/po850.edi", "edifact/batch/orders.edi", "x12/batch/po850-repeated-values.edi"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(input) + " " + c.reportType.value_or("(null)"));
            const std::string componentOut = host / ("component" + std::to_string(n));
            const std::string batchOut = host / ("batch" + std::to_string(n));
            ++n;
            Translator translator;
            translator.inputFile = Fixture(input);
            translator.outputFile = componentOut;
            translator.reportType = c.reportType;
            translator.qualifiers = c.qualifiers;
            translator.envelope = c.envelope;
            translator.repeats = c.repeats;
            translator.configDBFile = host.Databases() + "/config.db";
            translator.edidDBFile = host.Databases() + "/edid.db";
            EXPECT_EQ(translator.Execute(), 0) << translator.errorMessage.value_or("");
            EXPECT_FALSE(translator.mapName);

            std::vector<std::string> batchArguments = {"-input=" + Fixture(input), "-output=" + batchOut};
            batchArguments.insert(batchArguments.end(), c.switches.begin(), c.switches.end());
            const std::string console = host.Batch(batchArguments);
            const std::string expected = Bytes(batchOut);
            EXPECT_FALSE(expected.empty()) << console;
            EXPECT_EQ(Bytes(componentOut), expected);
        }
    }
}

// A missing parameter gives the batch runner's own line; a failed run gives the failure's text, which the batch
// runner prints after "ERROR: ".
TEST(RuntimeHost, FailuresGiveTheBatchRunnersText) {
    HostFolder host;
    Translator translator;
    translator.configDBFile = host.Databases() + "/config.db";
    translator.outputFile = host / "failed.csv";
    EXPECT_EQ(translator.Execute(), 1);
    EXPECT_EQ(translator.errorMessage, LastLine(host.Batch({"-output=" + host / "failed.csv", "-xml"})));

    translator.inputFile = Fixture("batch/dictionary.sql");
    EXPECT_EQ(translator.Execute(), 1);
    ASSERT_TRUE(translator.errorMessage);
    EXPECT_EQ("ERROR: " + *translator.errorMessage,
              LastLine(host.Batch({"-input=" + *translator.inputFile, "-output=" + host / "failed.csv"})));

    translator.inputFile = Fixture("x12/batch/po850.edi");
    translator.edidDBFile = host / "no-such-edid.db";
    EXPECT_EQ(translator.Execute(), 1);
    EXPECT_EQ(translator.errorMessage, "Error: 14,Connection failed.. SQL: " + host / "no-such-edid.db" + "\n" +
                                           host / "no-such-edid.db" + ": unable to open database file");
    EXPECT_FALSE(std::filesystem::exists(host / "no-such-edid.db"));
}

// Paths cross as UTF-8 and the host declares UTF-8 as its code page, so names outside ASCII reach the file
// system unchanged.
TEST(RuntimeHost, NonAsciiPaths) {
    HostFolder host;
    const std::string input = host / "Bestellung ü € 中.edi";
    std::filesystem::copy_file(Fixture("x12/batch/po850.edi"), std::filesystem::u8path(input));
    Translator translator;
    translator.inputFile = input;
    translator.outputFile = host / "Ausgabe éè.xml";
    translator.reportType = "xml";
    translator.configDBFile = host.Databases() + "/config.db";
    EXPECT_EQ(translator.Execute(), 0) << translator.errorMessage.value_or("");
    EXPECT_EQ(Bytes(*translator.outputFile), Bytes(Fixture("batch/x12-format10.xml")));
}

// Translators share nothing: several translate at the same time on one config.db, each with its own files.
TEST(RuntimeHost, TranslatorsOnSeparateThreads) {
    HostFolder host;
    const std::string inputs[] = {Fixture("x12/batch/po850.edi"), Fixture("edifact/batch/orders.edi")};
    std::string expected[2];
    for (int k = 0; k < 2; ++k) {
        Translator single;
        single.inputFile = inputs[k];
        single.outputFile = host / "reference.xml";
        single.reportType = "xml";
        single.configDBFile = host.Databases() + "/config.db";
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(single.Execute(), 0) << single.errorMessage.value_or("");
        expected[k] = Bytes(*single.outputFile);
    }
    constexpr int count = 6;
    std::vector<Translator> translators(count);
    std::vector<int> results(count, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        translators[i].inputFile = inputs[i % 2];
        translators[i].outputFile = host / ("thread" + std::to_string(i) + ".xml");
        translators[i].reportType = "xml";
        translators[i].configDBFile = host.Databases() + "/config.db";
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3 && results[i] == 0; ++round)
                results[i] = translators[i].Execute();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(results[i], 0) << i << ": " << translators[i].errorMessage.value_or("");
        EXPECT_EQ(Bytes(*translators[i].outputFile), expected[i % 2]) << i;
    }
}

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s RUNTIME.DLL BATCH.EXE PROVISION.EXE FIXTURES DICTIONARY\n", argv[0]);
        return 2;
    }
    arguments = {argv[1], argv[2], argv[3], argv[4], argv[5]};
    if (!runtime.Load(arguments.library)) {
        std::fprintf(stderr, "%s: cannot load it or find its functions\n", arguments.library.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
