/*
 * Returns the dictionary path fixed at compile time by a macro.
 */
#include "storage/tools/DefaultDictionary.h"

std::string DefaultDictionary() {
    return PARVOLIN_BUILT_DICTIONARY;
}
