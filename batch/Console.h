#pragma once

namespace nxbatch {

//! Prepares the console for the program: text goes out as UTF-8 bytes, lines end with LF alone, and a run
//! interrupted (Ctrl+C, SIGINT, SIGTERM) leaves no partial output file behind.
void PrepareConsole();

//! From now on the first interrupt (SIGINT or SIGTERM; on Windows also Ctrl+C and Ctrl+Break at the console)
//! asks the program to stop instead of ending it, so that it can finish the files in progress: StopRequested then
//! gives true. A second interrupt ends the program as before, partial output files removed. An interrupt the
//! process ignores stays ignored.
void StopOnInterrupt();

//! Whether an interrupt asked the program to stop since StopOnInterrupt.
bool StopRequested();

} // namespace nxbatch
