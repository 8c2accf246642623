#pragma once

#include <gtest/gtest.h>

#include <string>

//! Whether the tests run as a Windows program.
bool RunsOnWindows();

//! Ends the current test as skipped on Windows, where what it checks does not exist (POSIX permissions, symbolic
//! links, devices, signals). tests/windows/README.md lists every use with its reason.
#define POSIX_ONLY(reason)                                                                                             \
    do {                                                                                                               \
        if (RunsOnWindows())                                                                                           \
            GTEST_SKIP() << "POSIX only: " << (reason);                                                                \
    } while (false)

//! Whether POSIX permissions keep this test run from writing where they deny it: false for the super-user, who
//! writes anywhere, and on Windows.
bool PermissionsApply();

//! Sets the environment variable `name` of this process to `value`; an empty value removes it.
void SetVariable(const char *name, const std::string &value);
