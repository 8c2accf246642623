#pragma once

#include <string>
#include <utility>

namespace nxedi {

//! How serious a validation finding is. The envelope validators make only errors.
enum class ValidationSeverity : int {
    Error = 1,
    Warning = 2,
    Info = 3,
};

//! One finding of envelope validation, with the segment it is about.
class ValidationMessage {
public:
    ValidationMessage() = default;
    ValidationMessage(ValidationSeverity severity, std::string text, std::string segmentText = {}, int segmentIndex = 0)
        : severity(severity), text(std::move(text)), segmentText(std::move(segmentText)), segmentIndex(segmentIndex) {}

    ValidationSeverity GetSeverity() const { return severity; }
    const std::string &GetText() const { return text; }
    const std::string &GetSegmentText() const { return segmentText; }
    int GetSegmentIndex() const { return segmentIndex; }

    //! The printable line: the severity's prefix (none for a value outside ValidationSeverity), the text,
    //! ". " and the segment text. A finding without a segment ends in ". ".
    std::string Format() const;

private:
    //! How serious the finding is.
    ValidationSeverity severity = ValidationSeverity::Error;
    //! What was found.
    std::string text;
    //! The whole segment as SegmentCursor::GetText gives it; empty for the interchange as a whole.
    std::string segmentText;
    //! Token index of the segment; 0 when there is none.
    int segmentIndex = 0;
};

} // namespace nxedi
