#pragma once

#include <string>

namespace nxedi {

//! Partial files: the named temporary files an output is written to, beside its target, where the file system
//! cannot make a file without a name. A partial file of `out.csv` is called `.out.csv.partial.<host>.<pid>.<n>`:
//! hidden, and saying which file it becomes and which run (the host's name, the process id) writes it. A run
//! removes its own partial files however it ends but the hardest way: normally through OutputFile, on SIGTERM
//! and SIGINT through the handler that RemovePartialFilesOnSignals installs. What a killed run (SIGKILL, a power
//! cut) leaves, the next run that writes the same target removes (RemoveLeftoverPartialFiles).

//! A fresh partial file name for `target` (a path whose folder is where the partial file goes). Long target
//! names are shortened in it so that it stays a valid file name.
std::string PartialFileName(const std::string &target);

//! Removes the partial files of `target` whose run is gone: the same host, and a process id that no longer
//! exists. Those of a live run, of this process and of another host stay. Never throws.
void RemoveLeftoverPartialFiles(const std::string &target);

//! Keeps a partial file's name where the signal handler finds it, until Forget; at most a fixed number at a
//! time (a name that does not fit is not kept, and a later run removes the file if this one cannot).
class PartialFileRegistration {
public:
    PartialFileRegistration() = default;
    ~PartialFileRegistration() { Forget(); }
    PartialFileRegistration(const PartialFileRegistration &) = delete;
    PartialFileRegistration &operator=(const PartialFileRegistration &) = delete;

    //! Keeps `path` in place of any name kept before. Call it once the file exists.
    void Keep(const std::string &path);
    //! Lets the name go. Call it once the file no longer has that name (removed or renamed).
    void Forget();

private:
    int slot = -1;
};

//! Installs the handler of SIGTERM and SIGINT that removes the process's partial files and then ends the
//! process as the signal would have, and makes a write past the file size limit (ulimit -f) fail as a write, so
//! that the run reports "Unable to write output file." and removes its partial file instead of being ended by
//! SIGXFSZ. For programs, which own their signals; a library used by other programs never calls it. A signal the
//! process ignores stays ignored.
void RemovePartialFilesOnSignals();

} // namespace nxedi
