#pragma once

#include <string>

namespace nxco {

//! A calendar date and clock time in plain local values (no time zone). Nothing keeps the fields in range:
//! any numbers may be held, and IsValid tells whether they form a real date and time.
class DateTime {
public:
    //! All six fields 0.
    DateTime() = default;
    DateTime(const DateTime &other) = default;
    //! Through Set, so the two-digit year rule applies.
    DateTime(int year, int month, int day, int hour, int minute, int second);
    //! Parses value under pattern (see the source for the reading rules); null pointers read as empty text.
    DateTime(const char *value, const char *pattern);
    virtual ~DateTime() = default;

    virtual bool operator==(const DateTime &other) const { return Compare(other) == 0; }
    virtual bool operator!=(const DateTime &other) const { return Compare(other) != 0; }
    virtual bool operator>=(const DateTime &other) const { return Compare(other) >= 0; }
    virtual bool operator>(const DateTime &other) const { return Compare(other) > 0; }
    virtual bool operator<=(const DateTime &other) const { return Compare(other) <= 0; }
    virtual bool operator<(const DateTime &other) const { return Compare(other) < 0; }
    //! Copies the six fields.
    virtual DateTime &operator=(const DateTime &other);
    //! One calendar day back, in place.
    virtual DateTime &PreviousDay();
    //! One calendar day forward, in place.
    virtual DateTime &NextDay();
    //! A copy n days later; the time of day is carried unchanged.
    virtual DateTime AddDays(int n) const;
    //! Signed number of NextDay steps from other until it is no longer earlier than this object; a later time of
    //! day on this object's date takes one more step.
    virtual int DaysBetween(const DateTime &other) const;
    //! A copy n days earlier; the time of day is carried unchanged.
    virtual DateTime SubtractDays(int n) const;

    //! Stores the six numbers; a year below 90 is taken as 2000 + year, any other year as given.
    void Set(int year, int month, int day, int hour, int minute, int second);
    //! The local clock, with a four-digit year.
    void SetNow();
    void SetYear(int value) { year = value; }
    void SetMonth(int value) { month = value; }
    void SetDay(int value) { day = value; }

    int GetYear() const { return year; }
    int GetMonth() const { return month; }
    int GetDay() const { return day; }
    int GetHour() const { return hour; }
    int GetMinute() const { return minute; }
    int GetSecond() const { return second; }

    //! A real date with year >= 0 and a clock time; the second is not tested.
    bool IsValid() const;
    //! This object's field minus the other's for the first differing field (year, month, day, hour, minute,
    //! second), or 0.
    int Compare(const DateTime &other) const;
    bool IsLeapYear() const;
    //! Days of the current month in the current year; 0 for a month outside 1 to 12.
    int DaysInMonth() const;
    //! "YYYY-MM-DD hh:mm:ss".
    std::string ToString() const;
    //! "YYYY-MM-DD".
    std::string ToDateString() const;

private:
    //! Whether year, month and day name a calendar day, so day arithmetic may use day numbers.
    bool HasCalendarDate() const;
    //! Compares hour, minute and second only.
    int CompareTime(const DateTime &other) const;
    //! A copy moved by a signed number of day steps.
    DateTime Shifted(long long steps) const;
    //! Moves a calendar date by n days through day numbers.
    void ShiftCalendarDate(long long n);

    //! Full year, such as 2010.
    int year = 0;
    //! 1 to 12 when valid.
    int month = 0;
    //! 1 to 31 when valid.
    int day = 0;
    //! 0 to 23 when valid.
    int hour = 0;
    //! 0 to 59 when valid.
    int minute = 0;
    //! Read but never tested for validity.
    int second = 0;
};

//! Parses value under pattern and tells whether it is a real date and time. For the pure time patterns "hhmm",
//! "hhmmss" and "hhmmssff" the date is taken as 2002-01-01 so that only the clock part decides.
bool IsValidDateTime(const std::string &value, const char *pattern);

} // namespace nxco
