#include "common/DateTime.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using nxco::DateTime;
using nxco::IsValidDateTime;

namespace {

struct Fields {
    int year, month, day, hour, minute, second;
};

void ExpectFields(const DateTime &value, const Fields &expected) {
    EXPECT_EQ(value.GetYear(), expected.year);
    EXPECT_EQ(value.GetMonth(), expected.month);
    EXPECT_EQ(value.GetDay(), expected.day);
    EXPECT_EQ(value.GetHour(), expected.hour);
    EXPECT_EQ(value.GetMinute(), expected.minute);
    EXPECT_EQ(value.GetSecond(), expected.second);
}

//! Builds a value without the two-digit year rule, as the validators' clock patterns do.
DateTime Raw(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    DateTime value(2000, month, day, hour, minute, second);
    value.SetYear(year);
    return value;
}

//! The reference for day arithmetic: one NextDay or PreviousDay per day.
DateTime Stepped(DateTime value, long n) {
    for (; n > 0; --n)
        value.NextDay();
    for (; n < 0; ++n)
        value.PreviousDay();
    return value;
}

//! The reference for DaysBetween: count NextDay steps from the earlier value.
int SteppedBetween(const DateTime &later, const DateTime &earlier) {
    if (later < earlier)
        return -SteppedBetween(earlier, later);
    DateTime walker(earlier);
    int steps = 0;
    while (walker < later) {
        walker.NextDay();
        ++steps;
    }
    return steps;
}

} // namespace

// Envelope dates and times are checked by reading the value under a pattern and asking whether the result is a
// real date; pure time patterns fix the date so only the clock decides. Seconds are read but never judged.
TEST(DateTimePattern, IsValidDateTime) {
    struct Case {
        const char *value;
        const char *pattern;
        bool valid;
    };
    const Case cases[] = {
        {"000229", "YYMMDD", true},  // 2000 is a leap year
        {"010229", "YYMMDD", false}, // 2001 is not
        {"991231", "YYMMDD", true},
        {"991301", "YYMMDD", false},
        {"20101301", "YYYYMMDD", false},
        {"20100431", "YYYYMMDD", false},
        {"20100430", "YYYYMMDD", true},
        {"2359", "hhmm", true},
        {"2400", "hhmm", false},
        {"2360", "hhmm", false},
        {"235999", "hhmmss", true}, // seconds are not tested
        {"23595999", "hhmmssff", true},
        {"", "hhmm", true},    // hour and minute 0
        {"", "YYMMDD", false}, // month 0
        {"abcdef", "YYMMDD", false},
        {"abcd", "hhmm", true},
        {"99-12-31", "YYMMDD", true}, // reads as year 99, month 1, day 2
        {"1P30", "hhmm", true},
        {"991231:2359", "yyMMdd:HHmm", true},
        {"991231:2460", "yyMMdd:HHmm", false},
        {"991231:2400", "yyMMdd:HHmm", false},
        {"000000", "hhmmss", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.pattern);
        EXPECT_EQ(IsValidDateTime(c.value, c.pattern), c.valid);
    }
}

// Value and pattern are walked side by side. Separators in the value swallow the pattern position they stand on;
// letters read as zero digits; a capital P adds twelve hours (24 becomes 0); the end of either text ends the
// reading; two-digit years below 90 belong to the 2000s.
TEST(DateTimePattern, ParsedFields) {
    struct Case {
        const char *value;
        const char *pattern;
        Fields expected;
    };
    const Case cases[] = {
        {"991231", "YYMMDD", {99, 12, 31, 0, 0, 0}},
        {"891231", "YYMMDD", {2089, 12, 31, 0, 0, 0}},
        {"20100704", "YYYYMMDD", {2010, 7, 4, 0, 0, 0}},
        {"99-12-31", "YYMMDD", {99, 1, 2, 0, 0, 0}},
        {"1P30", "hhmm", {2000, 0, 0, 22, 30, 0}},
        {"12P0", "hhmm", {2000, 0, 0, 0, 0, 0}}, // 12 + 12 wraps to 0
        {"123456", "hhmmss", {2000, 0, 0, 12, 34, 56}},
        {"12345678", "hhmmssff", {2000, 0, 0, 12, 34, 56}},
        {"1234567890", "hhmm", {2000, 0, 0, 12, 34, 0}}, // cut at the pattern's end
        {"12", "hhmmss", {2000, 0, 0, 12, 0, 0}},        // missing fields stay 0
        {"100701:0930", "yyMMdd:HHmm", {2010, 7, 1, 9, 30, 0}},
        {"1a", "YY", {2010, 0, 0, 0, 0, 0}},
        {"12", "Mx", {2000, 1, 0, 0, 0, 0}}, // unknown pattern bytes read nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.pattern);
        ExpectFields(DateTime(c.value, c.pattern), c.expected);
    }
}

TEST(DateTimePattern, NullTextsReadAsEmpty) {
    ExpectFields(DateTime(nullptr, "hhmm"), {2000, 0, 0, 0, 0, 0});
    ExpectFields(DateTime("1234", nullptr), {2000, 0, 0, 0, 0, 0});
}

// The six-number form applies the two-digit year rule: below 90 is in the 2000s, anything else is kept.
TEST(DateTimeSet, YearRule) {
    const std::array<std::pair<int, int>, 6> years{
        {{0, 2000}, {89, 2089}, {90, 90}, {95, 95}, {2010, 2010}, {-1, 1999}}};
    for (const auto &[given, stored] : years) {
        SCOPED_TRACE(given);
        EXPECT_EQ(DateTime(given, 1, 1, 0, 0, 0).GetYear(), stored);
    }
}

// A real date needs a year from 0, a month from 1 to 12, a day within the month and a clock time; the second is
// never judged.
TEST(DateTimeSet, IsValid) {
    struct Case {
        DateTime value;
        bool valid;
    };
    const Case cases[] = {
        {Raw(0, 1, 1), true},
        {Raw(-1, 1, 1), false},
        {Raw(2000, 0, 1), false},
        {Raw(2000, 13, 1), false},
        {Raw(2000, 1, 0), false},
        {Raw(2000, 1, 31), true},
        {Raw(1900, 2, 29), false},
        {Raw(2000, 2, 29), true},
        {Raw(2004, 2, 29), true},
        {Raw(2000, 1, 1, 24), false},
        {Raw(2000, 1, 1, -1), false},
        {Raw(2000, 1, 1, 0, 60), false},
        {Raw(2000, 1, 1, 23, 59, 99), true},
        {Raw(2000, 1, 1, 0, 0, -5), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.ToString());
        EXPECT_EQ(c.value.IsValid(), c.valid);
    }
}

TEST(DateTimeSet, DefaultIsAllZero) {
    ExpectFields(DateTime(), {0, 0, 0, 0, 0, 0});
}

TEST(DateTimeSet, SetNowGivesAValidLocalTime) {
    DateTime now;
    now.SetNow();
    EXPECT_TRUE(now.IsValid()) << now.ToString();
    EXPECT_GE(now.GetYear(), 2020);
}

// Compare gives this object's field minus the other's for the first field that differs, in the order year,
// month, day, hour, minute, second; the operators follow its sign.
TEST(DateTimeCompare, FirstDifferingField) {
    struct Case {
        DateTime left, right;
        int compare;
    };
    const Case cases[] = {
        {Raw(2010, 5, 5, 5, 5, 5), Raw(2010, 5, 5, 5, 5, 5), 0},
        {Raw(2012, 1, 1), Raw(2010, 12, 31), 2},
        {Raw(2010, 3, 1), Raw(2010, 7, 1), -4},
        {Raw(2010, 3, 9, 1), Raw(2010, 3, 2, 23), 7},
        {Raw(2010, 3, 9, 1, 0, 10), Raw(2010, 3, 9, 1, 0, 40), -30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left.ToString() + " vs " + c.right.ToString());
        EXPECT_EQ(c.left.Compare(c.right), c.compare);
        EXPECT_EQ(c.left == c.right, c.compare == 0);
        EXPECT_EQ(c.left != c.right, c.compare != 0);
        EXPECT_EQ(c.left < c.right, c.compare < 0);
        EXPECT_EQ(c.left <= c.right, c.compare <= 0);
        EXPECT_EQ(c.left > c.right, c.compare > 0);
        EXPECT_EQ(c.left >= c.right, c.compare >= 0);
    }
}

TEST(DateTimeCompare, ExtremeFieldsDoNotOverflow) {
    EXPECT_GT(Raw(2147483647, 1, 1).Compare(Raw(-2147483647 - 1, 1, 1)), 0);
    EXPECT_LT(Raw(-2147483647 - 1, 1, 1).Compare(Raw(2147483647, 1, 1)), 0);
}

TEST(DateTimeText, ZeroPadded) {
    EXPECT_EQ(Raw(7, 3, 4, 5, 6, 9).ToString(), "0007-03-04 05:06:09");
    EXPECT_EQ(Raw(2010, 12, 31, 23, 59, 58).ToString(), "2010-12-31 23:59:58");
    EXPECT_EQ(Raw(987, 1, 2).ToDateString(), "0987-01-02");
}

TEST(DateTimeText, AssignmentCopiesAllFields) {
    DateTime target;
    const DateTime source = Raw(2011, 2, 3, 4, 5, 6);
    EXPECT_EQ(&(target = source), &target);
    ExpectFields(target, {2011, 2, 3, 4, 5, 6});
}

// Stepping one day rolls over month and year ends, with February 29 only in leap years.
TEST(DateTimeDays, SingleSteps) {
    struct Case {
        DateTime from;
        Fields next, previous;
    };
    const Case cases[] = {
        {Raw(2004, 2, 28), {2004, 2, 29, 0, 0, 0}, {2004, 2, 27, 0, 0, 0}},
        {Raw(2003, 2, 28), {2003, 3, 1, 0, 0, 0}, {2003, 2, 27, 0, 0, 0}},
        {Raw(2003, 3, 1), {2003, 3, 2, 0, 0, 0}, {2003, 2, 28, 0, 0, 0}},
        {Raw(2000, 3, 1), {2000, 3, 2, 0, 0, 0}, {2000, 2, 29, 0, 0, 0}},
        {Raw(2010, 12, 31, 8, 9, 10), {2011, 1, 1, 8, 9, 10}, {2010, 12, 30, 8, 9, 10}},
        {Raw(2011, 1, 1), {2011, 1, 2, 0, 0, 0}, {2010, 12, 31, 0, 0, 0}},
        {Raw(2010, 4, 30), {2010, 5, 1, 0, 0, 0}, {2010, 4, 29, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from.ToString());
        DateTime next(c.from), previous(c.from);
        EXPECT_EQ(&next.NextDay(), &next);
        EXPECT_EQ(&previous.PreviousDay(), &previous);
        ExpectFields(next, c.next);
        ExpectFields(previous, c.previous);
    }
}

// Out-of-range values must not read past the month table.
TEST(DateTimeDays, StepsOutsideTheCalendarStayDefined) {
    ExpectFields(DateTime().NextDay(), {0, 1, 1, 0, 0, 0});
    ExpectFields(Raw(2010, 13, 5).NextDay(), {2011, 1, 1, 0, 0, 0});
    ExpectFields(Raw(2010, 1, 40).NextDay(), {2010, 2, 1, 0, 0, 0});
    ExpectFields(Raw(2010, 1, 1).PreviousDay(), {2009, 12, 31, 0, 0, 0});
    EXPECT_EQ(Raw(2010, 0, 5).DaysInMonth(), 0);
}

// Adding or subtracting n days gives exactly what n single steps give, including from values outside the
// calendar, and leaves the source and the time of day alone.
TEST(DateTimeDays, AddAndSubtractMatchSingleSteps) {
    const DateTime starts[] = {Raw(2000, 2, 28, 13, 14, 15),
                               Raw(1999, 12, 31),
                               Raw(1900, 3, 1),
                               Raw(0, 1, 1),
                               Raw(2010, 1, 40),
                               Raw(2010, 13, 2),
                               Raw(2010, 0, 0),
                               Raw(2010, 5, -3)};
    const int counts[] = {0, 1, 2, 27, 28, 29, 31, 59, 60, 365, 366, 1461, 36524, 146097, 146098};
    for (const DateTime &start : starts) {
        for (const int n : counts) {
            for (const int signed_n : {n, -n}) {
                SCOPED_TRACE(start.ToString() + " + " + std::to_string(signed_n));
                const DateTime expected = Stepped(start, signed_n);
                EXPECT_EQ(start.AddDays(signed_n).ToString(), expected.ToString());
                EXPECT_EQ(start.SubtractDays(-signed_n).ToString(), expected.ToString());
            }
        }
    }
    const DateTime source = Raw(2010, 6, 15, 1, 2, 3);
    source.AddDays(10);
    source.SubtractDays(10);
    EXPECT_EQ(source.ToString(), "2010-06-15 01:02:03");
}

// A 400-year cycle has exactly 146097 days, which pins far jumps without stepping through them.
TEST(DateTimeDays, FarJumps) {
    constexpr int kCycles = 14000;
    constexpr int kCycleDays = 146097;
    const DateTime start = Raw(2000, 1, 1, 6, 7, 8);
    EXPECT_EQ(start.AddDays(kCycles * kCycleDays).ToString(), "5602000-01-01 06:07:08");
    EXPECT_EQ(start.SubtractDays(kCycles * kCycleDays).ToString(), "-5598000-01-01 06:07:08");
    EXPECT_EQ(Raw(5602000, 1, 1).DaysBetween(Raw(2000, 1, 1)), kCycles * kCycleDays);

    // The most negative count has no positive counterpart in int; it must still move the full distance.
    constexpr int kMost = -2147483647 - 1;
    constexpr int kRest = kMost + kCycles * kCycleDays;
    EXPECT_EQ(start.AddDays(kMost).ToString(), start.SubtractDays(kCycles * kCycleDays).AddDays(kRest).ToString());
    EXPECT_EQ(start.SubtractDays(kMost).ToString(), start.AddDays(kCycles * kCycleDays).SubtractDays(kRest).ToString());
}

// DaysBetween counts whole NextDay steps from the earlier value until it is no longer earlier, so a later time
// of day on the later date costs one more step; swapping the operands negates the answer.
TEST(DateTimeDays, DaysBetween) {
    struct Case {
        DateTime later, earlier;
        int days;
    };
    const Case cases[] = {
        {Raw(2010, 1, 2, 0, 0, 0), Raw(2010, 1, 1, 12, 0, 0), 1},
        {Raw(2010, 1, 2, 12, 0, 0), Raw(2010, 1, 1, 0, 0, 0), 2},
        {Raw(2010, 1, 2, 12, 0, 0), Raw(2010, 1, 1, 12, 0, 0), 1},
        {Raw(2010, 1, 1, 0, 0, 1), Raw(2010, 1, 1, 0, 0, 0), 1},
        {Raw(2010, 1, 1), Raw(2010, 1, 1), 0},
        {Raw(2001, 3, 1), Raw(2000, 3, 1), 365},
        {Raw(2000, 3, 1), Raw(1999, 3, 1), 366},
        {Raw(2400, 1, 1), Raw(2000, 1, 1), 146097},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.later.ToString() + " - " + c.earlier.ToString());
        EXPECT_EQ(c.later.DaysBetween(c.earlier), c.days);
        EXPECT_EQ(c.earlier.DaysBetween(c.later), -c.days);
    }
}

TEST(DateTimeDays, DaysBetweenMatchesSingleSteps) {
    const DateTime values[] = {Raw(2000, 2, 28, 13, 0, 0),
                               Raw(2000, 3, 1, 12, 59, 59),
                               Raw(1999, 12, 31, 23, 0, 0),
                               Raw(2003, 7, 4),
                               Raw(2000, 2, 28, 13, 0, 1),
                               Raw(2001, 1, 40, 1, 0, 0),
                               Raw(2002, 13, 1),
                               Raw(2000, 0, 0, 5, 0, 0)};
    for (const DateTime &a : values) {
        for (const DateTime &b : values) {
            SCOPED_TRACE(a.ToString() + " - " + b.ToString());
            EXPECT_EQ(a.DaysBetween(b), SteppedBetween(a, b));
        }
    }
}
