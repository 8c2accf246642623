/*
 * Answers the platform questions for POSIX systems, where an effective user id of 0 means the
 * super-user.
 */
#include "support/Platform.h"

#include <cstdlib>
#include <unistd.h>

bool RunsOnWindows() {
    return false;
}

bool PermissionsApply() {
    return geteuid() != 0;
}

void SetVariable(const char *name, const std::string &value) {
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
}
