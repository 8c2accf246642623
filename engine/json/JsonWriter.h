#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nxedi {

//! Writes JSON text into a buffer that is handed on in pieces as it fills, so that a document of any size takes
//! the memory of one piece. The writer places the commas and colons; the caller opens and closes objects and
//! arrays in a proper order.
//!
//! Every string written comes out as valid JSON whatever its bytes: quotes, backslashes and control characters
//! are escaped, and a byte that is not part of well-formed UTF-8 becomes the ISO 8859-1 character of its value
//! (nxco::Utf8), never a raw byte.
class JsonWriter {
public:
    //! Receives each full piece; null keeps everything in the buffer (Text gives it).
    using Drain = std::function<void(std::string_view)>;

    explicit JsonWriter(Drain drain = nullptr) : drain(std::move(drain)) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    //! The name of the next member of the open object: plain ASCII without quotes or backslashes, written as it is.
    void Key(std::string_view name) {
        BeforeValue();
        char *at = Room(name.size() + 3);
        *at++ = '"';
        std::memcpy(at, name.data(), name.size());
        at += name.size();
        *at++ = '"';
        *at++ = ':';
        Used(at);
        afterKey = true;
    }
    //! A string value: `text` as UTF-8 (see the class comment).
    void String(std::string_view text);
    //! A string value that holds bytes one for one: each byte is the character of its value (U+0000 to U+00FF),
    //! so that any bytes, also those that are no text, come back exactly.
    void Bytes(std::string_view bytes);
    void Number(long long value);
    void Bool(bool value);
    void Null();
    //! JSON text made elsewhere (by another JsonWriter), written as one value.
    void Raw(std::string_view json);
    //! Ends the current line of JSON Lines: the writer must stand outside every object and array.
    void LineEnd();

    //! Shorthands for a member with a string or number value.
    void Member(std::string_view name, std::string_view text) {
        Key(name);
        String(text);
    }
    void MemberNumber(std::string_view name, long long value) {
        Key(name);
        Number(value);
    }

    //! Hands the rest of the buffer on to the drain.
    void Flush();
    //! The text kept (without a drain).
    std::string Text() const { return std::string(buffer.data(), used); }
    std::string_view View() const { return {buffer.data(), used}; }
    //! Forgets the text kept; open objects and arrays stay open.
    void Forget() { used = 0; }
    //! Gives the place in the text kept where the next value belongs, and whether a comma is due before it: the
    //! comma and the value are written elsewhere and put in there when the text is handed on.
    std::size_t Hole(bool &comma) {
        comma = !afterKey && !open.empty() && open.back() != 0;
        BeforeValueWritten();
        return used;
    }
    //! A comma written as it is, for a value made elsewhere (see Hole).
    void Comma() { Put(','); }
    //! How many objects and arrays are open.
    std::size_t Depth() const { return open.size(); }

private:
    //! Notes that a value was written, without a comma.
    void BeforeValueWritten() {
        if (afterKey)
            afterKey = false;
        else if (!open.empty())
            open.back() = 1;
    }
    //! Writes the comma before a value or key where one is due.
    void BeforeValue() {
        if (afterKey) {
            afterKey = false;
            return;
        }
        if (!open.empty()) {
            if (open.back() != 0)
                Put(',');
            open.back() = 1;
        }
    }
    //! Room for `count` more bytes at the end of the buffer; Used(end) then takes what was written.
    char *Room(std::size_t count) {
        if (buffer.size() - used < count)
            buffer.resize(std::max(buffer.size() * 2, used + count));
        return buffer.data() + used;
    }
    void Used(const char *end) { used = static_cast<std::size_t>(end - buffer.data()); }
    void Put(char c) { *Room(1) = c, ++used; }
    void Put(std::string_view text) {
        char *at = Room(text.size());
        std::memcpy(at, text.data(), text.size());
        used += text.size();
    }
    //! Appends `text` quoted and escaped.
    void AppendQuoted(std::string_view text);
    void Grow() {
        if (drain && used >= kPiece)
            Flush();
    }

    static constexpr std::size_t kPiece = std::size_t{1} << 20;

    Drain drain;
    //! The text not yet handed on: its first `used` bytes.
    std::vector<char> buffer;
    std::size_t used = 0;
    //! Per open object or array: whether a member or item was written to it already.
    std::vector<char> open;
    //! A key was written and its value is due.
    bool afterKey = false;
};

} // namespace nxedi
