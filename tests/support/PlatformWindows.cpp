#include "support/Platform.h"

bool RunsOnWindows() {
    return true;
}

bool PermissionsApply() {
    return false;
}
