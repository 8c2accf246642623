#pragma once

namespace nxbatch {

//! Prepares the console for the program: text goes out as UTF-8 bytes, lines end with LF alone, and a run
//! interrupted (Ctrl+C, SIGINT, SIGTERM) leaves no partial output file behind.
void PrepareConsole();

} // namespace nxbatch
