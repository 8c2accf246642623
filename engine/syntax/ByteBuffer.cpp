/*
 * Stores a file's bytes contiguously, grown singly or by Extend and then Commit, and reads them by
 * checked index or pattern search.
 */
#include "engine/syntax/ByteBuffer.h"

#include "common/ExceptionCo.h"

#include <cstring>

namespace nxedi {

void ByteBuffer::Append(char c) {
    if (bytes.Size() >= maxLength)
        throw std::bad_alloc();
    bytes.PushBack(c);
}

char *ByteBuffer::Extend(std::size_t count) {
    // Subtracting avoids the wraparound that adding a huge count to the size could cause.
    if (count > maxLength - bytes.Size())
        throw std::bad_alloc();
    std::size_t wanted = bytes.Size() + count;
    if (wanted > bytes.Capacity()) {
        // With capacity 100, wanting 150 reserves 200, while wanting 500 reserves 500.
        std::size_t doubled = bytes.Capacity() * 2;
        bytes.Reserve(wanted > doubled ? wanted : doubled);
    }
    return bytes.Data() + bytes.Size();
}

char ByteBuffer::At(int pos) const {
    if (pos < 0 || pos >= GetLength())
        throw new nxco::ExceptionCo("Wrong index");
    return bytes[static_cast<std::size_t>(pos)];
}

int ByteBuffer::Find(const char *pattern, int patternLength, int from, int limit) const {
    const int length = GetLength();
    if (limit <= 0 || limit > length)
        limit = length;
    if (from < 0)
        from = 0;
    if (patternLength <= 0)
        return from < limit ? from : -1;
    // A 3-byte pattern under limit 100 is last tried at 97.
    for (int p = from; p + patternLength <= limit; ++p) {
        if (std::memcmp(bytes.Data() + p, pattern, static_cast<std::size_t>(patternLength)) == 0)
            return p;
    }
    return -1;
}

} // namespace nxedi
