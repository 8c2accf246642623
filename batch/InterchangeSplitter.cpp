/*
 * Cuts a parsed X12 or EDIFACT document into texts that each carry their own envelope. One pass
 * over the document's segments sorts them by tag into interchanges, groups and messages, with a
 * few flags telling what is open. Split then puts parts together from these pieces, repeating the
 * interchange header and trailer around each group or message and setting the trailer counts to 1.
 * An interchange that needs no cutting is passed on with its bytes unchanged. Headers are copied
 * as they are, so parts of one interchange carry the same control references.
 */
#include "batch/InterchangeSplitter.h"

#include "engine/syntax/EdiDocument.h"

#include <cctype>
#include <string_view>

namespace nxbatch {

namespace {

//! One functional group (or the messages of an interchange outside any group, with no header or trailer).
struct Group {
    // Also takes segments that stand between the group header and the first message.
    std::string header;
    std::vector<std::string> messages;
    std::string trailer;
};

//! One interchange as its parts: the header (with a service string advice before it), the groups, the trailer.
struct Interchange {
    std::string header;
    std::vector<Group> groups;
    std::string trailer;
    //! The bytes as they are in the file.
    std::string whole;
};

// X12 and EDIFACT tags fall into the same roles, so the sorting below needs no case for either
// standard.
enum class Role {
    InterchangeHeader,
    InterchangeTrailer,
    GroupHeader,
    GroupTrailer,
    MessageHeader,
    MessageTrailer,
    Other
};

Role RoleOf(std::string_view tag) {
    if (tag == "ISA" || tag == "UNB" || tag == "UNA")
        return Role::InterchangeHeader;
    if (tag == "IEA" || tag == "UNZ")
        return Role::InterchangeTrailer;
    if (tag == "GS" || tag == "UNG")
        return Role::GroupHeader;
    if (tag == "GE" || tag == "UNE")
        return Role::GroupTrailer;
    if (tag == "ST" || tag == "UNH")
        return Role::MessageHeader;
    if (tag == "SE" || tag == "UNT")
        return Role::MessageTrailer;
    return Role::Other;
}

//! A trailer segment whose count (its first element, "GE*2*..." or "UNZ+2+...") says 1. A segment of another
//! shape stays as it is.
std::string CountingOne(const std::string &trailer) {
    // "GE*12*7~" gives at = 2, digits = 3 and end = 5, hence "GE*1*7~". An empty trailer stops
    // with at = 0 and "GE**7~" with end == digits; both come back unchanged, before substr could
    // be given a start past the end.
    std::size_t at = 0;
    while (at < trailer.size() && std::isalnum(static_cast<unsigned char>(trailer[at])))
        ++at;
    const std::size_t digits = at + 1;
    std::size_t end = digits;
    while (end < trailer.size() && std::isdigit(static_cast<unsigned char>(trailer[end])))
        ++end;
    if (at == 0 || end == digits)
        return trailer;
    return trailer.substr(0, digits) + "1" + trailer.substr(end);
}

//! The interchanges of `document`, each segment with the bytes up to the next segment (its terminator and line
//! break).
std::vector<Interchange> Interchanges(const nxedi::EdiDocument &document) {
    std::vector<Interchange> interchanges;
    const std::string_view bytes(document.Bytes().Data(), static_cast<std::size_t>(document.Bytes().GetLength()));
    // Segment starts are collected first because a segment's bytes run to the start of the next
    // one, the last to the end of the document.
    std::vector<int> segments;
    for (int i = 0; i < document.GetTokenCount(); ++i) {
        if (document.GetTokenKind(i) == nxedi::EdiTokenKind::Segment)
            segments.push_back(i);
    }
    // What is open: the message, the group, the interchange.
    bool inMessage = false, inGroup = false, inInterchange = false, afterAdvice = false;
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const int token = segments[s];
        const std::size_t start = document.GetTokenStart(token);
        const std::size_t end = s + 1 < segments.size() ? document.GetTokenStart(segments[s + 1]) : bytes.size();
        const std::string segment(bytes.substr(start, end - start));
        // The tag is looked for in the token right after the segment token. Where that is no tag,
        // the segment's first three characters serve, which is enough to recognise UNA.
        std::string tag = document.GetTokenKind(token + 1) == nxedi::EdiTokenKind::Tag
                              ? document.GetTokenText(token + 1)
                              : document.GetTokenText(token).substr(0, 3);
        const Role role = RoleOf(tag);
        // UNA opens the interchange and the UNB right after it joins it, so the pair makes one
        // interchange, not two. Segments ahead of any header still get an interchange, since
        // back() below needs one.
        if (role == Role::InterchangeHeader && !(tag != "UNA" && afterAdvice)) {
            interchanges.emplace_back();
            inMessage = inGroup = false;
        } else if (!inInterchange && interchanges.empty()) {
            interchanges.emplace_back();
        }
        inInterchange = true;
        afterAdvice = tag == "UNA";
        Interchange &interchange = interchanges.back();
        interchange.whole += segment;
        // Gives the open group, or the last one if it has neither header nor trailer, so that
        // successive EDIFACT messages outside groups gather in one. After a closed group, a
        // message outside any group starts a new one.
        auto openGroup = [&]() -> Group & {
            if (interchange.groups.empty() || (!inGroup && !interchange.groups.back().header.empty()) ||
                (!inGroup && !interchange.groups.back().trailer.empty()))
                interchange.groups.emplace_back();
            return interchange.groups.back();
        };
        switch (role) {
        case Role::InterchangeHeader:
            interchange.header += segment;
            break;
        case Role::InterchangeTrailer:
            interchange.trailer += segment;
            inInterchange = inGroup = inMessage = false;
            break;
        case Role::GroupHeader:
            interchange.groups.emplace_back();
            interchange.groups.back().header = segment;
            inGroup = true;
            inMessage = false;
            break;
        case Role::GroupTrailer:
            openGroup().trailer += segment;
            inGroup = inMessage = false;
            break;
        case Role::MessageHeader:
            openGroup().messages.push_back(segment);
            inMessage = true;
            break;
        case Role::MessageTrailer:
        case Role::Other:
            // A segment outside a message goes where it keeps its place: before the first message
            // to the group's header, later to the message before it. Outside groups, one ahead of
            // the first group (such as TA1) joins the interchange header and is repeated in every
            // part cut from it.
            if (inMessage) {
                openGroup().messages.back() += segment;
            } else if (inGroup) {
                Group &group = openGroup();
                (group.messages.empty() ? group.header : group.messages.back()) += segment;
            } else if (interchange.groups.empty()) {
                interchange.header += segment;
            } else {
                interchange.groups.back().trailer += segment;
            }
            // Cleared only now, so that the message trailer itself still joins its message.
            if (role == Role::MessageTrailer)
                inMessage = false;
            break;
        }
    }
    return interchanges;
}

} // namespace

std::optional<SplitLevel> InterchangeSplitter::LevelOf(const std::string &text) {
    if (text == "interchange")
        return SplitLevel::Interchange;
    if (text == "group")
        return SplitLevel::Group;
    if (text == "message")
        return SplitLevel::Message;
    return std::nullopt;
}

std::vector<std::string> InterchangeSplitter::Split(const nxedi::EdiDocument &document, SplitLevel level) {
    std::vector<std::string> parts;
    for (const Interchange &interchange : Interchanges(document)) {
        std::size_t messages = 0;
        for (const Group &group : interchange.groups)
            messages += group.messages.size();
        // With one group or none there is nothing to cut by group, and with at most one message
        // nothing to cut by message.
        const bool whole = level == SplitLevel::Interchange ||
                           (interchange.groups.size() <= 1 && (level == SplitLevel::Group || messages <= 1));
        if (whole) {
            parts.push_back(interchange.whole);
            continue;
        }
        const std::string trailer = CountingOne(interchange.trailer);
        for (const Group &group : interchange.groups) {
            // A group without messages still gives a part at message level; the loop below would
            // drop it.
            if (level == SplitLevel::Group || group.messages.empty()) {
                std::string part = interchange.header + group.header;
                for (const std::string &message : group.messages)
                    part += message;
                parts.push_back(part + group.trailer + trailer);
                continue;
            }
            // Two groups of 2 and 1 messages give three parts at message level: the first group's
            // "GE*2" becomes "GE*1" in both of its parts, while the second group's trailer is kept
            // as it is.
            const std::string groupTrailer = group.messages.size() > 1 ? CountingOne(group.trailer) : group.trailer;
            for (const std::string &message : group.messages)
                parts.push_back(interchange.header + group.header + message + groupTrailer + trailer);
        }
    }
    return parts;
}

} // namespace nxbatch
