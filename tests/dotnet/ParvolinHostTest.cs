// A .NET host of quorvane_edi.Parvolin, run under Mono by ctest:
//   mono ParvolinHostTest.exe PARVOLINBATCH PARVOLINPROVISION FIXTURES
// Every translation is made twice, once through the managed class and once by ParvolinBatch with the matching
// switches on a per-user folder of its own, and the two outputs must be the same bytes. Exit code 0 when every
// check held; each failed check prints one line.
using System;
using System.Diagnostics;
using System.IO;
using System.Threading;
using quorvane_edi;

static class ParvolinHostTest
{
    static int failures;
    static string batchProgram, provisionProgram, fixtures, root;

    static int Main(string[] args)
    {
        batchProgram = args[0];
        provisionProgram = args[1];
        fixtures = args[2];
        root = Path.Combine(Path.GetTempPath(), "parvolin-host-" + Guid.NewGuid().ToString("N"));
        Directory.CreateDirectory(root);
        try
        {
            InitialValues();
            SameOutputsAsTheBatchRunner();
            FailuresAndTheirText();
            SameFindingsAsTheBatchRunner();
            NonAsciiPaths();
            TranslatorsOnSeparateThreads();
            AFolderAtOnce();
        }
        finally
        {
            Directory.Delete(root, true);
        }
        Console.WriteLine(failures == 0 ? "all checks passed" : failures + " check(s) failed");
        return failures == 0 ? 0 : 1;
    }

    static void Expect(object expected, object actual, string what)
    {
        if (!Equals(expected, actual))
        {
            failures++;
            Console.WriteLine("FAILED " + what + ": expected [" + expected + "], got [" + actual + "]");
        }
    }

    static void ExpectSameBytes(byte[] expected, byte[] actual, string what)
    {
        int at = 0;
        while (at < expected.Length && at < actual.Length && expected[at] == actual[at])
            at++;
        if (at < expected.Length || at < actual.Length)
        {
            failures++;
            Console.WriteLine("FAILED " + what + ": outputs of " + expected.Length + " and " + actual.Length +
                              " bytes differ from byte " + at);
        }
    }

    static string Fixture(string name)
    {
        return Path.Combine(fixtures, name);
    }

    // A folder under the test's root with config.db and edid.db as a first start finds them.
    static string Provisioned(string folder)
    {
        string path = Path.Combine(root, folder);
        Run(provisionProgram, "\"" + path + "\"", null);
        return path;
    }

    // Starts a program and gives its standard output; with `home`, HOME and XDG_DATA_HOME point into it.
    static string Run(string program, string arguments, string home)
    {
        var start = new ProcessStartInfo(program, arguments);
        start.UseShellExecute = false;
        start.RedirectStandardOutput = true;
        if (home != null)
        {
            start.EnvironmentVariables["HOME"] = home;
            start.EnvironmentVariables["XDG_DATA_HOME"] = Path.Combine(home, "data");
        }
        using (Process process = Process.Start(start))
        {
            string output = process.StandardOutput.ReadToEnd();
            process.WaitForExit();
            return output;
        }
    }

    // The last line that ParvolinBatch printed.
    static string LastLine(string console)
    {
        string[] lines = console.TrimEnd('\n').Split('\n');
        return lines[lines.Length - 1];
    }

    static byte[] Bytes(string path)
    {
        return File.Exists(path) ? File.ReadAllBytes(path) : new byte[0];
    }

    static void InitialValues()
    {
        var p = new Parvolin();
        Expect(true, p.InputFile == null && p.OutputFile == null && p.ReportType == null && p.MapName == null &&
                     p.ConfigDBFile == null && p.EDIDBFile == null && p.ErrorMessage == null && p.FindingsFile == null,
               "string properties start null");
        Expect(false, p.Validate || p.Qualifiers || p.Envelope || p.Debug || p.Repeats || p.Structure,
               "switches start false");
        Expect(256, p.MaxOutputFactor, "MaxOutputFactor starts at 256");
        // A negative factor fails the call before anything is read.
        p.MaxOutputFactor = -1;
        p.InputFile = Fixture("x12/batch/po850.edi");
        p.OutputFile = Path.Combine(root, "negative.csv");
        Expect(1, p.Execute(), "a negative MaxOutputFactor");
        Expect("ERROR: MaxOutputFactor is negative", p.ErrorMessage, "the text of a negative MaxOutputFactor");
        Expect(false, File.Exists(p.OutputFile), "no output of a negative MaxOutputFactor");
    }

    // Both sides start from provisioned databases and make the same calls in the same order, so their maps grow
    // alike; the component is given the dictionary the batch runner loads from its per-user folder.
    static void SameOutputsAsTheBatchRunner()
    {
        string db = Provisioned("component");
        string home = Path.Combine(root, "batch-home");
        Provisioned(Path.Combine("batch-home", "data", "ParvolinGui"));

        // The last input holds values that meet a column already filled in their record, which the repeats
        // switch keeps.
        string[] inputs = { "x12/batch/po850.edi", "edifact/batch/orders.edi", "x12/batch/po850-repeated-values.edi" };
        // ReportType, switches of the managed class, the batch runner's switches
        var cases = new[] {
            new { ReportType = (string)null, Qualifiers = false, Envelope = false, Repeats = false, Switches = "" },
            new { ReportType = "csv2", Qualifiers = false, Envelope = false, Repeats = false, Switches = "-csv2" },
            new { ReportType = "csv3", Qualifiers = false, Envelope = false, Repeats = false, Switches = "-csv3" },
            new { ReportType = "xml", Qualifiers = false, Envelope = false, Repeats = false, Switches = "-xml" },
            new { ReportType = "XML", Qualifiers = false, Envelope = false, Repeats = false, Switches = "-XML" },
            new { ReportType = "xml", Qualifiers = true, Envelope = true, Repeats = false,
                  Switches = "-xml -qualifiers -envelope" },
            new { ReportType = (string)null, Qualifiers = false, Envelope = false, Repeats = true, Switches = "-repeats" },
        };
        int n = 0;
        foreach (string input in inputs)
        {
            foreach (var c in cases)
            {
                string what = input + " " + (c.ReportType ?? "(null)") + " " + c.Switches;
                string managedOut = Path.Combine(root, "managed" + n);
                string batchOut = Path.Combine(root, "batch" + n);
                n++;
                var p = new Parvolin();
                p.InputFile = Fixture(input);
                p.OutputFile = managedOut;
                p.ReportType = c.ReportType;
                p.Qualifiers = c.Qualifiers;
                p.Envelope = c.Envelope;
                p.Repeats = c.Repeats;
                p.ConfigDBFile = Path.Combine(db, "config.db");
                p.EDIDBFile = Path.Combine(db, "edid.db");
                Expect(0, p.Execute(), what + ": result (" + p.ErrorMessage + ")");
                Expect(null, p.MapName, what + ": MapName after the call");

                Run(batchProgram, "\"-input=" + Fixture(input) + "\" \"-output=" + batchOut + "\" " + c.Switches, home);
                byte[] expected = Bytes(batchOut);
                Expect(true, expected.Length > 0, what + ": the batch runner wrote its output");
                ExpectSameBytes(expected, Bytes(managedOut), what);
            }
        }
    }

    // A parameter that is missing gives the batch runner's own line; a failed run gives the failure's text, which
    // the batch runner prints after "ERROR: ". A later success leaves ErrorMessage as it was.
    static void FailuresAndTheirText()
    {
        string db = Provisioned("failures");
        string home = Path.Combine(root, "failures-home");
        Provisioned(Path.Combine("failures-home", "data", "ParvolinGui"));

        var p = new Parvolin();
        p.ConfigDBFile = Path.Combine(db, "config.db");
        p.OutputFile = Path.Combine(root, "failed.csv");
        Expect(1, p.Execute(), "unset input: result");
        Expect(LastLine(Run(batchProgram, "\"-output=" + p.OutputFile + "\" -xml", home)), p.ErrorMessage,
               "unset input: text");

        p.InputFile = Fixture("batch/dictionary.sql");
        Expect(1, p.Execute(), "no interchange: result");
        string console = Run(batchProgram, "\"-input=" + p.InputFile + "\" \"-output=" + p.OutputFile + "\"", home);
        Expect("ERROR: " + p.ErrorMessage, LastLine(console), "no interchange: text");

        string failure = p.ErrorMessage;
        p.InputFile = Fixture("x12/batch/po850.edi");
        Expect(0, p.Execute(), "success after a failure: result");
        Expect(failure, p.ErrorMessage, "success after a failure: ErrorMessage kept");

        p.EDIDBFile = Path.Combine(root, "no-such-edid.db");
        Expect(1, p.Execute(), "dictionary missing: result");
        // The storage layer's text, then a line with the file and SQLite's description of the failure.
        Expect("Error: 14,Connection failed.. SQL: " + p.EDIDBFile + "\n" + p.EDIDBFile + ": unable to open database file",
               p.ErrorMessage, "dictionary missing: text");
        Expect(false, File.Exists(p.EDIDBFile), "dictionary missing: no file created");
    }

    // Structure and FindingsFile give the findings file that -structure and -findings= give, Error findings
    // included, and the run still succeeds.
    static void SameFindingsAsTheBatchRunner()
    {
        string db = Provisioned("findings");
        string home = Path.Combine(root, "findings-home");
        Provisioned(Path.Combine("findings-home", "data", "ParvolinGui"));

        var p = new Parvolin();
        p.InputFile = Fixture("edifact/structure/orders-faults.edi");
        p.OutputFile = Path.Combine(root, "findings.csv");
        p.ConfigDBFile = Path.Combine(db, "config.db");
        p.EDIDBFile = Path.Combine(db, "edid.db");
        p.FindingsFile = Path.Combine(root, "component-findings.csv");
        p.Structure = true;
        Expect(0, p.Execute(), "structure: result (" + p.ErrorMessage + ")");
        string batchFindings = Path.Combine(root, "batch-findings.csv");
        Run(batchProgram, "\"-input=" + p.InputFile + "\" \"-output=" + Path.Combine(root, "batch-findings-out.csv") +
            "\" -structure \"-findings=" + batchFindings + "\"", home);
        Expect(true, Bytes(batchFindings).Length > 0, "structure: the batch runner wrote its findings");
        ExpectSameBytes(Bytes(batchFindings), Bytes(p.FindingsFile), "structure: findings file");
    }

    // Paths cross as UTF-8, so names outside ASCII reach the file system unchanged.
    static void NonAsciiPaths()
    {
        string db = Provisioned("Datenbank \u00fc");
        string input = Path.Combine(root, "Bestellung \u00fc \u20ac \u4e2d.edi");
        File.Copy(Fixture("x12/batch/po850.edi"), input);
        var p = new Parvolin();
        p.InputFile = input;
        p.OutputFile = Path.Combine(root, "Ausgabe \u00e9\u00e8.xml");
        p.ReportType = "xml";
        p.ConfigDBFile = Path.Combine(db, "config.db");
        Expect(0, p.Execute(), "non-ASCII paths: result (" + p.ErrorMessage + ")");
        ExpectSameBytes(File.ReadAllBytes(Fixture("batch/x12-format10.xml")), Bytes(p.OutputFile), "non-ASCII paths");
    }

    // Objects share nothing: several translate at the same time, each with its own files, on one config.db. The
    // maps exist before they start, so each output equals what one object alone writes with that map.
    // ExecuteFolder writes what the batch runner's folder call writes, and reports the same lines.
    static void AFolderAtOnce()
    {
        string db = Provisioned("folder");
        string input = Path.Combine(root, "folder-in");
        Directory.CreateDirectory(input);
        File.Copy(Fixture("x12/batch/po850.edi"), Path.Combine(input, "po 1.edi"));
        File.Copy(Fixture("edifact/batch/orders.edi"), Path.Combine(input, "orders.edi"));
        File.WriteAllText(Path.Combine(input, "notes.txt"), "not an interchange\n");
        var p = new Parvolin();
        p.InputFile = input;
        p.OutputFile = Path.Combine(root, "folder-out");
        p.ConfigDBFile = Path.Combine(db, "config.db");
        Expect(0, p.ExecuteFolder(), "folder: result (" + p.ErrorMessage + ")");
        Expect(null, p.ErrorMessage, "folder: no failure text");
        Expect(true, p.FolderReport != null && p.FolderReport.Contains("po 1.edi: map \"850 - BLUEHERON\", 2 records") &&
                         p.FolderReport.Contains("notes.txt: skipped, not an interchange file") &&
                         p.FolderReport.Contains("Total: 3 files, 2 translated, 0 failed, 1 skipped"),
               "folder: the report (" + p.FolderReport + ")");
        var single = new Parvolin();
        single.InputFile = Fixture("x12/batch/po850.edi");
        single.OutputFile = Path.Combine(root, "folder-single.csv");
        single.ConfigDBFile = Path.Combine(Provisioned("folder-single"), "config.db");
        Expect(0, single.Execute(), "folder: single reference");
        ExpectSameBytes(Bytes(single.OutputFile), Bytes(Path.Combine(p.OutputFile, "po 1.csv")), "folder: output");
    }

    static void TranslatorsOnSeparateThreads()
    {
        string db = Provisioned("threads");
        string[] inputs = { Fixture("x12/batch/po850.edi"), Fixture("edifact/batch/orders.edi") };
        var expected = new string[inputs.Length];
        for (int k = 0; k < inputs.Length; k++)
        {
            var single = new Parvolin();
            single.InputFile = inputs[k];
            single.OutputFile = Path.Combine(root, "thread-reference.xml");
            single.ReportType = "xml";
            single.ConfigDBFile = Path.Combine(db, "config.db");
            for (int round = 0; round < 2; round++)
                Expect(0, single.Execute(), "thread reference " + k + " (" + single.ErrorMessage + ")");
            expected[k] = File.ReadAllText(single.OutputFile);
        }

        const int count = 6;
        var results = new int[count];
        var translators = new Parvolin[count];
        var threads = new Thread[count];
        for (int i = 0; i < count; i++)
        {
            string input = Path.Combine(root, "thread-in" + i + ".edi");
            File.Copy(inputs[i % 2], input);
            var p = new Parvolin();
            p.InputFile = input;
            p.OutputFile = Path.Combine(root, "thread-out" + i + ".xml");
            p.ReportType = "xml";
            p.ConfigDBFile = Path.Combine(db, "config.db");
            translators[i] = p;
            int slot = i;
            threads[i] = new Thread(() =>
            {
                for (int round = 0; round < 3 && results[slot] == 0; round++)
                    results[slot] = translators[slot].Execute();
            });
        }
        foreach (Thread thread in threads)
            thread.Start();
        foreach (Thread thread in threads)
            thread.Join();
        for (int i = 0; i < count; i++)
        {
            Expect(0, results[i], "thread " + i + ": result (" + translators[i].ErrorMessage + ")");
            Expect(true, expected[i % 2] == File.ReadAllText(translators[i].OutputFile), "thread " + i + ": output");
        }
    }
}
