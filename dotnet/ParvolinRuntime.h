#pragma once

/* The C interface of libParvolinRuntime.so (ParvolinRuntime.dll on Windows), the only symbols the library exports. A
 * handle is one translator (nxnet::Parvolin): its string properties start null and its switches false. Strings cross as
 * NUL-terminated UTF-8, the narrow encoding of the platform; a null pointer stands for a null property. No function
 * lets an exception or a C++ type out. One handle is used by one thread at a time; separate handles share nothing. */

#ifdef __cplusplus
extern "C" {
#endif

#ifdef _WIN32
#define PARVOLIN_API __declspec(dllexport)
#else
#define PARVOLIN_API __attribute__((visibility("default")))
#endif

/* The string properties, by number. */
enum ParvolinText {
    PARVOLIN_INPUT_FILE = 0,
    PARVOLIN_OUTPUT_FILE = 1,
    PARVOLIN_REPORT_TYPE = 2,
    PARVOLIN_MAP_NAME = 3,
    PARVOLIN_CONFIG_DB_FILE = 4,
    PARVOLIN_EDI_DB_FILE = 5,
    PARVOLIN_ERROR_MESSAGE = 6,
    PARVOLIN_FOLDER_REPORT = 7,
    PARVOLIN_FINDINGS_FILE = 8
};

/* The switches, by number. */
enum ParvolinFlag {
    PARVOLIN_VALIDATE = 0,
    PARVOLIN_QUALIFIERS = 1,
    PARVOLIN_ENVELOPE = 2,
    PARVOLIN_DEBUG = 3,
    PARVOLIN_REPEATS = 4,
    /* 5 to 7 are no switch. */
    PARVOLIN_STRUCTURE = 8
};

/* The number properties, by number. */
enum ParvolinNumber { PARVOLIN_MAX_OUTPUT_FACTOR = 0 };

typedef struct ParvolinHandle ParvolinHandle;

/* A new translator, or null when there is no memory for it. */
PARVOLIN_API ParvolinHandle *parvolin_create(void);
/* Releases a translator; a null handle is ignored. */
PARVOLIN_API void parvolin_destroy(ParvolinHandle *handle);

/* Sets a string property to a copy of `value` (null: the property becomes null). Gives 0, or -1 for a null
 * handle, an unknown property or a lack of memory (the property is then unchanged). */
PARVOLIN_API int parvolin_set_text(ParvolinHandle *handle, int property, const char *value);
/* A string property, or null when it is null or the handle or property is unknown. The text belongs to the
 * translator and stays valid until the property is next set, the translator executes, or it is destroyed. */
PARVOLIN_API const char *parvolin_get_text(const ParvolinHandle *handle, int property);

/* Sets a switch (any non-zero value is true). Gives 0, or -1 for a null handle or an unknown switch. */
PARVOLIN_API int parvolin_set_flag(ParvolinHandle *handle, int property, int value);
/* A switch as 1 or 0, or -1 for a null handle or an unknown switch. */
PARVOLIN_API int parvolin_get_flag(const ParvolinHandle *handle, int property);

/* Sets a number property. Gives 0, or -1 for a null handle, an unknown property or a negative value (the property
 * is then unchanged). */
PARVOLIN_API int parvolin_set_number(ParvolinHandle *handle, int property, int value);
/* A number property, or -1 for a null handle or an unknown property. */
PARVOLIN_API int parvolin_get_number(const ParvolinHandle *handle, int property);

/* Translates with the current properties: 0 when the run completed, 1 when it did not, and then the
 * PARVOLIN_ERROR_MESSAGE property holds the reason. A null handle gives 1. */
PARVOLIN_API int parvolin_execute(ParvolinHandle *handle);

/* Translates every interchange file of the folder PARVOLIN_INPUT_FILE into the folder PARVOLIN_OUTPUT_FILE: 0 when
 * no file failed, 1 when one did or the call was refused, and then PARVOLIN_ERROR_MESSAGE holds the failures.
 * PARVOLIN_FOLDER_REPORT holds one line per file and the totals. A null handle gives 1. */
PARVOLIN_API int parvolin_execute_folder(ParvolinHandle *handle);

#ifdef __cplusplus
}
#endif
