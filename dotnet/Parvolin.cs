// The managed face of the translator: quorvane_edi.Parvolin keeps its properties in managed fields and hands
// them to libParvolinRuntime.so (found next to this assembly) for each Execute.
using System;
using System.Runtime.InteropServices;

namespace quorvane_edi
{
    /// <summary>Translates one X12 or EDIFACT interchange file per Execute into CSV or XML, or every interchange
    /// file of a folder per ExecuteFolder.</summary>
    public class Parvolin
    {
        /// <summary>Path of the interchange file to translate. Initially null.</summary>
        public string InputFile { get; set; }
        /// <summary>Path of the output file, written by the run and put in place when complete; never the input
        /// file or a database. Initially null.</summary>
        public string OutputFile { get; set; }
        /// <summary>"csv2" (CSV without column names), "csv3" (vertical CSV), "xml", "json" (the interchange as
        /// one JSON document), "jsonl" (JSON Lines, one object per message); anything else, null
        /// included: CSV with a line of column names. Compared case-sensitively. Initially null.</summary>
        public string ReportType { get; set; }
        /// <summary>Translation map; null or empty: the map of the file's interchange identity. Execute never
        /// changes it. Initially null.</summary>
        public string MapName { get; set; }
        /// <summary>Path of the map database config.db. Initially null.</summary>
        public string ConfigDBFile { get; set; }
        /// <summary>Path of the dictionary database edid.db, loaded before each run when not empty. Initially
        /// null.</summary>
        public string EDIDBFile { get; set; }
        /// <summary>The failure text of the last failed Execute; a successful Execute leaves it as it was.
        /// Initially null.</summary>
        public string ErrorMessage { get; set; }
        /// <summary>Validate the interchange envelopes. Initially false.</summary>
        public bool Validate { get; set; }
        /// <summary>Also output qualifier and identifier fields. Initially false.</summary>
        public bool Qualifiers { get; set; }
        /// <summary>Also translate the envelope segments. Initially false.</summary>
        public bool Envelope { get; set; }
        /// <summary>Print the run's detail messages to standard output. Initially false.</summary>
        public bool Debug { get; set; }
        /// <summary>Put repeated values in numbered columns: a further, different value of a column in the same
        /// record goes to "name (2)", "name (3)", ... instead of being left out. Initially false.</summary>
        public bool Repeats { get; set; }
        /// <summary>The most output a run writes, as a multiple of the input file's size, and 16 MiB more: a table
        /// whose output would pass that fails the run before the output file is written. 0: no limit; a negative
        /// value fails Execute. Initially 256.</summary>
        public int MaxOutputFactor { get; set; } = 256;
        /// <summary>The lines of the last ExecuteFolder: one per file (name, map, records, findings, time), then
        /// the totals. Initially null.</summary>
        public string FolderReport { get; set; }
        /// <summary>Check each message against its structure (segments, loops and segment groups, elements, codes)
        /// before translating. The findings never stop the run; FindingsFile receives them. Initially false.</summary>
        public bool Structure { get; set; }
        /// <summary>Path of a file that receives every finding of the run (envelope findings with Validate,
        /// structure findings with Structure) as UTF-8 CSV with a header line; never the input, the output or a
        /// database. Null or empty: no findings file. Initially null.</summary>
        public string FindingsFile { get; set; }

        /// <summary>Every string property null, every switch false, MaxOutputFactor 256.</summary>
        public Parvolin()
        {
        }

        /// <summary>Translates InputFile into OutputFile: 0 when the run completed, 1 when it did not, and then
        /// ErrorMessage holds the reason. A null string property counts as empty text. Failures of the run never
        /// surface as exceptions; a missing libParvolinRuntime.so does (DllNotFoundException).</summary>
        public int Execute()
        {
            return Call(false);
        }

        /// <summary>Translates every interchange file of the folder InputFile, in name order and on every core,
        /// into a file of the same name with the format's extension in the folder OutputFile, as the batch runner's
        /// folder call does; files that are no interchange are skipped. 0 when no file failed; 1 when one did or
        /// the call was refused, and then ErrorMessage holds the failed files' lines and failures. FolderReport
        /// holds the lines of every file and the totals.</summary>
        public int ExecuteFolder()
        {
            return Call(true);
        }

        private int Call(bool folder)
        {
            IntPtr handle = Native.parvolin_create();
            if (handle == IntPtr.Zero)
            {
                ErrorMessage = UnexpectedError;
                return 1;
            }
            try
            {
                if (!SetText(handle, Native.InputFile, InputFile) || !SetText(handle, Native.OutputFile, OutputFile) ||
                    !SetText(handle, Native.ReportType, ReportType) || !SetText(handle, Native.MapName, MapName) ||
                    !SetText(handle, Native.ConfigDBFile, ConfigDBFile) ||
                    !SetText(handle, Native.EDIDBFile, EDIDBFile) ||
                    !SetText(handle, Native.FindingsFile, FindingsFile))
                {
                    ErrorMessage = UnexpectedError;
                    return 1;
                }
                Native.parvolin_set_flag(handle, Native.Validate, Validate ? 1 : 0);
                Native.parvolin_set_flag(handle, Native.Qualifiers, Qualifiers ? 1 : 0);
                Native.parvolin_set_flag(handle, Native.Envelope, Envelope ? 1 : 0);
                Native.parvolin_set_flag(handle, Native.Debug, Debug ? 1 : 0);
                Native.parvolin_set_flag(handle, Native.Repeats, Repeats ? 1 : 0);
                Native.parvolin_set_flag(handle, Native.Structure, Structure ? 1 : 0);
                if (Native.parvolin_set_number(handle, Native.MaxOutputFactor, MaxOutputFactor) != 0)
                {
                    ErrorMessage = NegativeOutputFactor;
                    return 1;
                }

                int result = folder ? Native.parvolin_execute_folder(handle) : Native.parvolin_execute(handle);
                if (result != 0)
                    ErrorMessage = Marshal.PtrToStringUTF8(Native.parvolin_get_text(handle, Native.ErrorMessage));
                if (folder)
                    FolderReport = Marshal.PtrToStringUTF8(Native.parvolin_get_text(handle, Native.FolderReport));
                return result;
            }
            finally
            {
                Native.parvolin_destroy(handle);
            }
        }

        private const string UnexpectedError = "ERROR: unexpected error";
        private const string NegativeOutputFactor = "ERROR: MaxOutputFactor is negative";

        private static bool SetText(IntPtr handle, int property, string value)
        {
            return Native.parvolin_set_text(handle, property, value) == 0;
        }

        // The C interface of ParvolinRuntime.h. Strings go in as UTF-8 (null stays a null pointer); texts that
        // the library owns come back as pointers and are copied at once.
        private static class Native
        {
            private const string Library = "ParvolinRuntime";

            public const int InputFile = 0;
            public const int OutputFile = 1;
            public const int ReportType = 2;
            public const int MapName = 3;
            public const int ConfigDBFile = 4;
            public const int EDIDBFile = 5;
            public const int ErrorMessage = 6;
            public const int FolderReport = 7;
            public const int FindingsFile = 8;

            public const int Validate = 0;
            public const int Qualifiers = 1;
            public const int Envelope = 2;
            public const int Debug = 3;
            public const int Repeats = 4;
            public const int Structure = 8;

            public const int MaxOutputFactor = 0;

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern IntPtr parvolin_create();

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern void parvolin_destroy(IntPtr handle);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern int parvolin_set_text(IntPtr handle, int property,
                                                       [MarshalAs(UnmanagedType.LPUTF8Str)] string value);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern IntPtr parvolin_get_text(IntPtr handle, int property);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern int parvolin_set_flag(IntPtr handle, int property, int value);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern int parvolin_set_number(IntPtr handle, int property, int value);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern int parvolin_execute(IntPtr handle);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern int parvolin_execute_folder(IntPtr handle);
        }
    }
}
