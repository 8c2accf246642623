#include "support/Platform.h"

#include <cstdlib>

bool RunsOnWindows() {
    return true;
}

bool PermissionsApply() {
    return false;
}

void SetVariable(const char *name, const std::string &value) {
    // An empty value removes the variable.
    _putenv_s(name, value.c_str());
}
