#include "common/DateTime.h"

#include "common/LocalTime.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

namespace nxco {

namespace {

//! Days per month, index 1 to 12, for a common year.
constexpr int kDaysPerMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

//! Two-digit years below this belong to the 2000s; the others are kept as given.
constexpr int kCenturyPivot = 90;

//! Days from 1970-01-01 to a proleptic Gregorian date; month 1 to 12, day within the month.
long long DayNumber(long long y, long long m, long long d) {
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

//! The inverse of DayNumber.
void CivilDate(long long z, long long &y, long long &m, long long &d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

int ClampToInt(long long value) {
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool IsSeparator(char v) {
    return v == '-' || v == '.' || v == '/' || v == ':';
}

} // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second) {
    Set(year, month, day, hour, minute, second);
}

// Value and pattern are read side by side until either ends. Separators in the value consume the pattern byte
// at their position unused; any other value byte is a digit (letters count as 0) added to the field that the
// pattern byte names. A capital P in the value moves the hour by twelve, as in "1P30" for 22:30.
DateTime::DateTime(const char *value, const char *pattern) {
    const std::string_view v = value ? value : "";
    const std::string_view p = pattern ? pattern : "";
    long long acc[6] = {0, 0, 0, 0, 0, 0}; // year, month, day, hour, minute, second
    for (size_t i = 0; i < v.size() && i < p.size(); ++i) {
        const char vc = v[i];
        if (IsSeparator(vc))
            continue;
        const long long digit = vc >= '0' && vc <= '9' ? vc - '0' : 0;
        int field = -1;
        switch (p[i]) {
        case 'Y':
        case 'y':
            field = 0;
            break;
        case 'M':
            field = 1;
            break;
        case 'D':
        case 'd':
            field = 2;
            break;
        case 'H':
        case 'h':
            field = 3;
            break;
        case 'm':
            field = 4;
            break;
        case 'S':
        case 's':
            field = 5;
            break;
        default:
            break;
        }
        // Patterns are short; saturating keeps an absurdly long one from overflowing.
        if (field >= 0 && acc[field] < INT_MAX)
            acc[field] = acc[field] * 10 + digit;
        if (vc == 'P') {
            acc[3] += 12;
            if (acc[3] == 24)
                acc[3] = 0;
        }
    }
    Set(ClampToInt(acc[0]), ClampToInt(acc[1]), ClampToInt(acc[2]), ClampToInt(acc[3]), ClampToInt(acc[4]),
        ClampToInt(acc[5]));
}

DateTime &DateTime::operator=(const DateTime &other) {
    year = other.year;
    month = other.month;
    day = other.day;
    hour = other.hour;
    minute = other.minute;
    second = other.second;
    return *this;
}

DateTime &DateTime::PreviousDay() {
    --day;
    if (day > 0)
        return *this;
    --month;
    if (month == 0) {
        month = 12;
        --year;
    }
    day = DaysInMonth();
    return *this;
}

DateTime &DateTime::NextDay() {
    ++day;
    if (day > DaysInMonth()) {
        day = 1;
        ++month;
        if (month > 12) {
            month = 1;
            ++year;
        }
    }
    return *this;
}

// Day stepping keeps a calendar date a calendar date, so once the value is one, the remaining steps are done
// at once through day numbers. Values outside the calendar are stepped one day at a time until they join it.
DateTime DateTime::Shifted(long long steps) const {
    DateTime result(*this);
    while (steps > 0 && !result.HasCalendarDate()) {
        result.NextDay();
        --steps;
    }
    while (steps < 0 && !result.HasCalendarDate()) {
        result.PreviousDay();
        ++steps;
    }
    if (steps != 0)
        result.ShiftCalendarDate(steps);
    return result;
}

DateTime DateTime::AddDays(int n) const {
    return Shifted(n);
}

DateTime DateTime::SubtractDays(int n) const {
    return Shifted(-static_cast<long long>(n));
}

int DateTime::DaysBetween(const DateTime &other) const {
    const int order = Compare(other);
    if (order < 0)
        return ClampToInt(-static_cast<long long>(other.DaysBetween(*this)));
    if (order == 0)
        return 0;
    if (HasCalendarDate() && other.HasCalendarDate()) {
        // Stepping other's date up to this date leaves other's time of day; if that is still earlier than this
        // object's time, one more step is needed.
        const long long days = DayNumber(year, month, day) - DayNumber(other.year, other.month, other.day);
        return ClampToInt(days + (other.CompareTime(*this) < 0 ? 1 : 0));
    }
    DateTime walker(other);
    long long steps = 0;
    while (walker < *this) {
        walker.NextDay();
        ++steps;
    }
    return ClampToInt(steps);
}

void DateTime::Set(int year, int month, int day, int hour, int minute, int second) {
    this->year = year < kCenturyPivot ? year + 2000 : year;
    this->month = month;
    this->day = day;
    this->hour = hour;
    this->minute = minute;
    this->second = second;
}

void DateTime::SetNow() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = LocalTime(now);
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
}

bool DateTime::IsValid() const {
    return year >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth() && hour >= 0 && hour <= 23 &&
           minute >= 0 && minute <= 59;
}

int DateTime::Compare(const DateTime &other) const {
    const int mine[6] = {year, month, day, hour, minute, second};
    const int theirs[6] = {other.year, other.month, other.day, other.hour, other.minute, other.second};
    for (int i = 0; i < 6; ++i) {
        if (mine[i] != theirs[i])
            return ClampToInt(static_cast<long long>(mine[i]) - theirs[i]);
    }
    return 0;
}

bool DateTime::IsLeapYear() const {
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int DateTime::DaysInMonth() const {
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear() ? 29 : kDaysPerMonth[month];
}

std::string DateTime::ToString() const {
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

std::string DateTime::ToDateString() const {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

bool DateTime::HasCalendarDate() const {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth();
}

int DateTime::CompareTime(const DateTime &other) const {
    if (hour != other.hour)
        return hour < other.hour ? -1 : 1;
    if (minute != other.minute)
        return minute < other.minute ? -1 : 1;
    if (second != other.second)
        return second < other.second ? -1 : 1;
    return 0;
}

void DateTime::ShiftCalendarDate(long long n) {
    long long y = 0, m = 0, d = 0;
    CivilDate(DayNumber(year, month, day) + n, y, m, d);
    year = ClampToInt(y);
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

bool IsValidDateTime(const std::string &value, const char *pattern) {
    DateTime parsed(value.c_str(), pattern);
    const std::string_view p = pattern ? pattern : "";
    if (p == "hhmm" || p == "hhmmss" || p == "hhmmssff") {
        parsed.SetYear(2002);
        parsed.SetMonth(1);
        parsed.SetDay(1);
    }
    return parsed.IsValid();
}

} // namespace nxco
