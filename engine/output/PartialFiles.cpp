#include "engine/output/PartialFiles.h"

#include "engine/output/PartialFilesSystem.h"

#include <array>
#include <atomic>
#include <cstring>
#include <string_view>

namespace nxedi {

namespace {

constexpr std::string_view kPartial = ".partial.";
//! Room for ".<pid>.<n>" with both numbers at their longest.
constexpr std::size_t kNumbersRoom = 2 * (1 + 10);
//! The longest file name (not path) the file systems take.
constexpr std::size_t kNameMax = 255;

//! This host's name, as partial file names carry it.
const std::string &HostName() {
    static const std::string name = ComputerName();
    return name;
}

//! The folder of `target` and the start that every partial file name of `target` has: "." and the target's
//! file name (shortened where the whole name would grow too long), then ".partial.".
std::pair<std::string, std::string> FolderAndPrefix(const std::string &target) {
    auto [folder, stem] = SplitFolder(target);
    const std::size_t room = 1 + kPartial.size() + HostName().size() + kNumbersRoom;
    stem.resize(std::min(stem.size(), room < kNameMax ? kNameMax - room : 0));
    return {folder, "." + stem + std::string(kPartial)};
}

//! Reads a decimal number that is all of `text`; false for anything else.
bool ReadNumber(std::string_view text, long &number) {
    if (text.empty() || text.size() > 10)
        return false;
    number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    return true;
}

// The names the signal handler removes. Fixed storage, since the handler may neither allocate nor lock: a
// slot is free (0), being filled or emptied by its owner (1), or holds a name (2).
constexpr int kSlotCount = 16;
//! The longest path a slot holds, with its NUL.
constexpr std::size_t kPathRoom = 4096;
struct Slot {
    std::atomic<int> state{0};
    char path[kPathRoom];
};
std::array<Slot, kSlotCount> slots;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");

void RemoveRegisteredFiles() {
    for (Slot &slot : slots) {
        if (slot.state.load() == 2)
            RemoveFileNow(slot.path);
    }
}

} // namespace

std::string PartialFileName(const std::string &target) {
    static std::atomic<unsigned> counter{0};
    const auto [folder, prefix] = FolderAndPrefix(target);
    std::string name = prefix;
    name.append(HostName());
    name.append(".").append(std::to_string(CurrentProcessId()));
    name.append(".").append(std::to_string(counter.fetch_add(1)));
    return InFolder(folder, name);
}

void RemoveLeftoverPartialFiles(const std::string &target) {
    const auto [folder, prefix] = FolderAndPrefix(target);
    const std::string host = HostName();
    for (const auto &[name, path] : FolderEntries(folder)) {
        if (!name.starts_with(prefix))
            continue;
        // The rest is "<host>.<pid>.<n>"; a host name may hold dots, so the numbers are read from the end.
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const std::size_t lastDot = rest.rfind('.');
        if (lastDot == std::string_view::npos || lastDot == 0)
            continue;
        const std::size_t pidDot = rest.rfind('.', lastDot - 1);
        long pid = 0;
        long number = 0;
        if (pidDot == std::string_view::npos || rest.substr(0, pidDot) != host ||
            !ReadNumber(rest.substr(pidDot + 1, lastDot - pidDot - 1), pid) ||
            !ReadNumber(rest.substr(lastDot + 1), number) || pid <= 0 || pid == CurrentProcessId())
            continue;
        if (ProcessIsGone(pid))
            RemoveFileNow(path.c_str());
    }
}

void PartialFileRegistration::Keep(const std::string &path) {
    Forget();
    if (path.size() >= kPathRoom)
        return;
    for (int i = 0; i < kSlotCount; ++i) {
        int expected = 0;
        if (slots[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
            slots[i].state.store(2);
            slot = i;
            return;
        }
    }
}

void PartialFileRegistration::Forget() {
    if (slot < 0)
        return;
    slots[slot].state.store(0);
    slot = -1;
}

void RemovePartialFilesOnSignals() {
    RemoveOnInterrupt(RemoveRegisteredFiles);
    FailWritesPastFileSizeLimit();
}

} // namespace nxedi
