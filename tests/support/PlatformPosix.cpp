#include "support/Platform.h"

#include <unistd.h>

bool RunsOnWindows() {
    return false;
}

bool PermissionsApply() {
    return geteuid() != 0;
}
