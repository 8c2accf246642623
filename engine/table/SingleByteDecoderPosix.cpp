/*
 * Converts through one iconv descriptor, opened by the constructor and reused by each Append,
 * which is why calls must not overlap; Append needs IsOpen() to be true.
 */
#include "engine/table/SingleByteDecoder.h"

#include <array>
#include <cerrno>
#include <iconv.h>

namespace nxedi {

struct SingleByteDecoder::State {
    explicit State(iconv_t converter) : converter(converter) {}
    ~State() { iconv_close(converter); }
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    iconv_t converter;
};

SingleByteDecoder::SingleByteDecoder(const std::string &characterSet) {
    const iconv_t opened = iconv_open("UTF-8", characterSet.c_str());
    // iconv_open signals failure with -1, not null; state then stays null.
    if (opened != reinterpret_cast<iconv_t>(-1))
        state = std::make_unique<State>(opened);
}

SingleByteDecoder::~SingleByteDecoder() = default;

void SingleByteDecoder::Append(std::string_view text, std::string &out) const {
    iconv_t cd = state->converter;
    // Drops any conversion state left by an earlier call.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(text.data()); // iconv's interface; the input is only read
    std::size_t inLeft = text.size();
    std::array<char, 256> chunk;
    while (true) {
        char *outAt = chunk.data();
        std::size_t outLeft = chunk.size();
        const std::size_t result = iconv(cd, &in, &inLeft, &outAt, &outLeft);
        out.append(chunk.data(), static_cast<std::size_t>(outAt - chunk.data()));
        if (result != static_cast<std::size_t>(-1) || inLeft == 0)
            break;
        // The chunk is full, and iconv has moved `in` past what it converted: 300 bytes of 0xE9
        // from ISO-8859-1 take rounds of 128, 128 and 44.
        if (errno == E2BIG)
            continue;
        // A position the single-byte set leaves undefined.
        out.append(replacementCharacter);
        // iconv stops at the byte it rejects, so without this step the loop would not end.
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}

} // namespace nxedi
