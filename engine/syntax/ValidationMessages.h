#pragma once

namespace nxedi::messages {

// Texts of envelope validation findings. Texts that end in "[" are followed by an element value and a
// closing part below.

//! Line prefixes of ValidationMessage::Format, one per severity.
inline constexpr const char *errorPrefix = " Validation Error: ";
inline constexpr const char *warningPrefix = " Validation Warning: ";
inline constexpr const char *infoPrefix = " Validation Info: ";
//! Between a finding's text and its segment text.
inline constexpr const char *segmentSeparator = ". ";

//! Control-number step, both standards.
inline constexpr const char *missingControlNumber = "Missing control number for current segment";
inline constexpr const char *emptyControlNumber = "Control number is empty for current segment";
inline constexpr const char *controlNumbersDiffer = "Control numbers do not match. Expected value [";
inline constexpr const char *controlNumbersActual = "], actual value [";
inline constexpr const char *closingBracket = "]";
//! Envelope order, both standards: the segment's predecessor may not come before it.
inline constexpr const char *missingSegmentBefore = "Missing segment before this current segment";

//! Message trailer counts (SE, UNT).
inline constexpr const char *missingSegmentCount = "Missing segment count";
inline constexpr const char *wrongSegmentCount = "Segment count is wrong";
inline constexpr const char *invalidSegmentCount = "Segment count is invalid";

//! X12 group trailer (GE).
inline constexpr const char *missingTransactionCount = "Transaction count is missing";
inline constexpr const char *wrongTransactionCount = "Transaction count is wrong";
inline constexpr const char *invalidTransactionCount = "Transaction count is invalid";

//! Group counts of the interchange trailers (IEA, UNZ).
inline constexpr const char *missingGroupCount = "Group count is missing";
inline constexpr const char *wrongGroupCount = "Group count is wrong";
inline constexpr const char *invalidGroupCount = "Group count is invalid";

//! X12 headers (ISA, GS) with too few elements.
inline constexpr const char *missingMandatoryElements = "Missing mandatory elements";
//! Date and time texts; the value follows, then expectedPattern and the pattern.
inline constexpr const char *wrongDateElement4 = "Date and time for current segment element 4 in the wrong format [";
inline constexpr const char *wrongTimeElement5 = "Time for current segment element 5 in the wrong format [";
inline constexpr const char *wrongDateElement9 = "Date and time for current segment element 9 in the wrong format [";
inline constexpr const char *wrongTimeElement10 = "Time for current segment element 10 in the wrong format [";
inline constexpr const char *expectedPattern = "] expected ";
//! ISA14 and ISA15; the value and closingBracket follow.
inline constexpr const char *illegalBoolean = "Illegal boolean value in element 13. Expected [1] or [0] received [";
inline constexpr const char *unknownUsageIndicator =
    "Unknown interchange usage indicator element 14. Expected [P], [T] or [I] received [";
//! X12 end of file.
inline constexpr const char *missingIea = "Missing IEA segment as last segment";

//! EDIFACT group trailer (UNE).
inline constexpr const char *missingMessageCount = "Message count is missing";
inline constexpr const char *wrongMessageCount = "Message count is wrong";
inline constexpr const char *invalidMessageCount = "Message count is invalid";
//! EDIFACT interchange trailer (UNZ) without elements.
inline constexpr const char *missingMessageOrGroupCount = "Message or group count is missing";
//! EDIFACT headers (UNB, UNG) without their preparation date and time.
inline constexpr const char *missingDateElement4 = "Missing date and time for current segment element 4";
//! EDIFACT end of file.
inline constexpr const char *missingUnz = "Missing UNZ segment as last segment";

} // namespace nxedi::messages
