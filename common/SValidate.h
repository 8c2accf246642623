#pragma once

#include <string>

namespace nxco {

//! Conversions between text and numbers, and small in-place string edits. Nothing here throws.
class SValidate {
public:
    virtual ~SValidate() = default;

    //! Decimal text, with a minus sign when negative.
    static std::string IntToText(int n);
    //! "true" or "false".
    static std::string BoolToText(bool b);
    //! The default stream text of a double: six significant digits.
    static std::string DoubleToText(double x);

    //! The leading decimal integer after optional white space and sign; 0 when there is none. Values beyond the
    //! range of int are clamped to it.
    static int TextToInt(const std::string &text);
    //! True exactly for "true" (letter case counts).
    static bool TextToBool(const std::string &text);
    //! The leading decimal number, read like the C library's atof; 0 when there is none.
    static double TextToDouble(const std::string &text);

    //! Position of the first occurrence of part in text, or -1.
    static int Find(const std::string &text, const std::string &part);
    //! When separator occurs, keeps only what follows its first occurrence and gives true; otherwise false and
    //! text unchanged.
    static bool AfterFirst(std::string &text, const std::string &separator);
    //! When separator occurs, keeps only what precedes its first occurrence and gives true; otherwise false and
    //! text unchanged.
    static bool BeforeFirst(std::string &text, const std::string &separator);

    //! Removes leading ch. A text made only of ch (or empty) is left as it is: a value of blanks stays blanks.
    static void TrimLeft(std::string &text, char ch = ' ');
    //! Removes trailing ch, with the same exception as TrimLeft.
    static void TrimRight(std::string &text, char ch = ' ');
    //! TrimLeft, then TrimRight.
    static void Trim(std::string &text, char ch = ' ');

    //! Replaces every occurrence of from, left to right; inserted text is never searched again. An empty from
    //! changes nothing.
    static void ReplaceAll(std::string &text, const std::string &from, const std::string &to);
};

} // namespace nxco
