/*
 * Turns a finding into one printable line: the severity picks the prefix, then text and segment
 * follow.
 */
#include "engine/syntax/ValidationMessage.h"

#include "engine/syntax/ValidationMessages.h"

namespace nxedi {

std::string ValidationMessage::Format() const {
    std::string line;
    // No default case: an unlisted value leaves the line empty before the text.
    switch (severity) {
    case ValidationSeverity::Error:
        line = messages::errorPrefix;
        break;
    case ValidationSeverity::Warning:
        line = messages::warningPrefix;
        break;
    case ValidationSeverity::Info:
        line = messages::infoPrefix;
        break;
    }
    line += text;
    line += messages::segmentSeparator;
    line += segmentText;
    return line;
}

} // namespace nxedi
