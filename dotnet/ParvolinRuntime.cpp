/*
 * Turns C calls on an opaque handle into calls on the translator inside it. The property functions
 * test the handle and the number first, and only then cast the number to one of the translator's
 * enums. They refuse a call with -1 or null, while the two execute functions answer a null handle
 * with 1. Exceptions are caught here where a string is copied; the execute methods are noexcept
 * themselves.
 */
#include "dotnet/ParvolinRuntime.h"

#include "dotnet/Parvolin.h"

#include <new>

// The handle is the translator itself; the C side only ever sees the incomplete type.
struct ParvolinHandle {
    nxnet::Parvolin translator;
};

// C numbers are cast straight to the enums, so both lists must agree: the highest text number, 8,
// plus 1 must equal TextCount, 9. A mismatch in a checked number stops the build.
static_assert(PARVOLIN_FINDINGS_FILE + 1 == nxnet::Parvolin::TextCount);
static_assert(static_cast<int>(nxnet::Parvolin::Text::FolderReport) == PARVOLIN_FOLDER_REPORT);
static_assert(static_cast<int>(nxnet::Parvolin::Text::ErrorMessage) == PARVOLIN_ERROR_MESSAGE);
static_assert(static_cast<int>(nxnet::Parvolin::Text::FindingsFile) == PARVOLIN_FINDINGS_FILE);
static_assert(static_cast<int>(nxnet::Parvolin::Text::EDIDBFile) == PARVOLIN_EDI_DB_FILE);
static_assert(PARVOLIN_STRUCTURE + 1 == nxnet::Parvolin::FlagCount);
static_assert(static_cast<int>(nxnet::Parvolin::Flag::Structure) == PARVOLIN_STRUCTURE);
static_assert(static_cast<int>(nxnet::Parvolin::Flag::Debug) == PARVOLIN_DEBUG);
static_assert(static_cast<int>(nxnet::Parvolin::Flag::Repeats) == PARVOLIN_REPEATS);
static_assert(PARVOLIN_MAX_OUTPUT_FACTOR + 1 == nxnet::Parvolin::NumberCount);
static_assert(static_cast<int>(nxnet::Parvolin::Number::MaxOutputFactor) == PARVOLIN_MAX_OUTPUT_FACTOR);

namespace {

// Set and Get index their arrays without a range check, so the number has to be tested before the
// cast.
bool IsText(int property) {
    return property >= 0 && property < nxnet::Parvolin::TextCount;
}

bool IsNumber(int property) {
    return property >= 0 && property < nxnet::Parvolin::NumberCount;
}

} // namespace

ParvolinHandle *parvolin_create(void) {
    return new (std::nothrow) ParvolinHandle;
}

void parvolin_destroy(ParvolinHandle *handle) {
    delete handle;
}

int parvolin_set_text(ParvolinHandle *handle, int property, const char *value) {
    if (handle == nullptr || !IsText(property))
        return -1;
    const auto which = static_cast<nxnet::Parvolin::Text>(property);
    try {
        // The copy is made before Set moves it in, so when memory runs out the old value is still
        // there.
        if (value == nullptr)
            handle->translator.Set(which, std::nullopt);
        else
            handle->translator.Set(which, std::string(value));
    } catch (...) {
        return -1;
    }
    return 0;
}

const char *parvolin_get_text(const ParvolinHandle *handle, int property) {
    if (handle == nullptr || !IsText(property))
        return nullptr;
    const std::optional<std::string> &text = handle->translator.Get(static_cast<nxnet::Parvolin::Text>(property));
    // An empty text gives a pointer to an empty string, which lets the host tell it from a null
    // property.
    return text ? text->c_str() : nullptr;
}

int parvolin_set_flag(ParvolinHandle *handle, int property, int value) {
    // Numbers 5 to 7 are refused although the flag array has slots for them.
    if (handle == nullptr || !nxnet::Parvolin::IsFlag(property))
        return -1;
    handle->translator.Set(static_cast<nxnet::Parvolin::Flag>(property), value != 0);
    return 0;
}

int parvolin_get_flag(const ParvolinHandle *handle, int property) {
    if (handle == nullptr || !nxnet::Parvolin::IsFlag(property))
        return -1;
    return handle->translator.Get(static_cast<nxnet::Parvolin::Flag>(property)) ? 1 : 0;
}

int parvolin_set_number(ParvolinHandle *handle, int property, int value) {
    // Refusing negatives keeps a value set here distinct from the -1 that parvolin_get_number
    // gives for an error.
    if (handle == nullptr || !IsNumber(property) || value < 0)
        return -1;
    handle->translator.Set(static_cast<nxnet::Parvolin::Number>(property), value);
    return 0;
}

int parvolin_get_number(const ParvolinHandle *handle, int property) {
    if (handle == nullptr || !IsNumber(property))
        return -1;
    return handle->translator.Get(static_cast<nxnet::Parvolin::Number>(property));
}

int parvolin_execute(ParvolinHandle *handle) {
    if (handle == nullptr)
        return 1;
    return handle->translator.Execute();
}

int parvolin_execute_folder(ParvolinHandle *handle) {
    if (handle == nullptr)
        return 1;
    return handle->translator.ExecuteFolder();
}
