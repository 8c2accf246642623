/*
 * Converts between text and simple values and edits strings in place, keeping no state between
 * calls. Parsing reports no errors: text without a readable value gives 0 or false. The edits
 * leave a string as it was when they find nothing to work on.
 */
#include "common/SValidate.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace nxco {

std::string SValidate::IntToText(int n) {
    return std::to_string(n);
}

std::string SValidate::BoolToText(bool b) {
    return b ? "true" : "false";
}

std::string SValidate::DoubleToText(double x) {
    std::ostringstream text;
    text << x;
    return text.str();
}

int SValidate::TextToInt(const std::string &text) {
    // strtoll itself stops at the limits of long long, so even a very long number reaches the
    // clamp: "3000000000" gives 2147483647, and "12ab" gives 12.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool SValidate::TextToBool(const std::string &text) {
    return text == "true";
}

double SValidate::TextToDouble(const std::string &text) {
    return std::strtod(text.c_str(), nullptr);
}

int SValidate::Find(const std::string &text, const std::string &part) {
    const size_t position = text.find(part);
    return position == std::string::npos ? -1 : static_cast<int>(position);
}

bool SValidate::AfterFirst(std::string &text, const std::string &separator) {
    const size_t position = text.find(separator);
    if (position == std::string::npos)
        return false;
    // "a=b=c" with "=" becomes "b=c".
    text.erase(0, position + separator.size());
    return true;
}

bool SValidate::BeforeFirst(std::string &text, const std::string &separator) {
    const size_t position = text.find(separator);
    if (position == std::string::npos)
        return false;
    // "a=b=c" with "=" becomes "a"; an empty separator is found at 0 and empties the text.
    text.erase(position);
    return true;
}

void SValidate::TrimLeft(std::string &text, char ch) {
    const size_t first = text.find_first_not_of(ch);
    if (first != std::string::npos)
        text.erase(0, first);
}

void SValidate::TrimRight(std::string &text, char ch) {
    const size_t last = text.find_last_not_of(ch);
    if (last != std::string::npos)
        text.erase(last + 1);
}

void SValidate::Trim(std::string &text, char ch) {
    TrimLeft(text, ch);
    TrimRight(text, ch);
}

void SValidate::ReplaceAll(std::string &text, const std::string &from, const std::string &to) {
    // An empty from is found at every position, so the loop below would not end.
    if (from.empty())
        return;
    size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        // Steps over the inserted text: "aa" with "a" replaced by "ab" gives "abab", where
        // searching it again would find new matches without end.
        position += to.size();
    }
}

} // namespace nxco
