#pragma once

#include "engine/syntax/EdiDocument.h"
#include "engine/syntax/SegmentCursor.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace parvolin::test {

//! A document loaded from text and parsed.
inline std::unique_ptr<nxedi::EdiDocument> ParseText(std::string_view text) {
    auto document = std::make_unique<nxedi::EdiDocument>();
    for (char c : text)
        document->AppendByte(c);
    document->Parse();
    return document;
}

//! The tags of every segment, in file order.
inline std::vector<std::string> Tags(const nxedi::EdiDocument &document) {
    std::vector<std::string> tags;
    auto cursor = document.GetCursor();
    while (cursor.Next())
        tags.push_back(cursor.GetTag());
    return tags;
}

//! Each segment as its elements joined by '|', components shown as written.
inline std::vector<std::string> Elements(const nxedi::EdiDocument &document) {
    std::vector<std::string> segments;
    auto cursor = document.GetCursor();
    while (cursor.Next()) {
        std::string line = cursor.GetTag();
        for (int n = 0; n < cursor.GetElementCount(); ++n)
            line += "|" + cursor.GetElement(n);
        segments.push_back(line);
    }
    return segments;
}

//! Fields joined by a separator. Built by appending: GCC 12 warns falsely on chains of literal + string.
inline std::string Join(const std::vector<std::string> &fields, char separator) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += separator;
        text += fields[i];
    }
    return text;
}

//! The standard X12 interchange header: 106 bytes with its terminator, sender padded to 15 characters.
inline std::string IsaHeader(const std::string &sender = "SENDER", char element = '*', char component = ':',
                             char terminator = '~') {
    std::string paddedSender = sender;
    paddedSender.resize(15, ' ');
    std::string header = Join({"ISA", "00", "          ", "00", "          ", "ZZ", paddedSender, "ZZ",
                               "RECEIVER       ", "101127", "1719", "U", "00400", "000000001", "0", "P", ""},
                              element);
    header += component;
    header += terminator;
    return header;
}

} // namespace parvolin::test
