/*
 * Turns a start time into seconds since 1970, checking the form first, then the ranges, and only
 * then counting days.
 */
#include "fleet/start_time.h"

namespace {

// The number of the digits text[at, at + count); -1 when one is no digit.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
std::int64_t days_since_epoch(int year, int month, int day) {
    // Counted from 1 March, so that the leap day ends the year.
    const std::int64_t y = month <= 2 ? year - 1 : year;
    // Rounds down for negative years: January of year 0 counts as year -1, which belongs to era
    // -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t year_of_era = y - era * 400;
    // March becomes month 0 and February month 11; (153 * m + 2) / 5 is the number of days before
    // month m, e.g. 31 for April (m = 1).
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01.
    return era * 146097 + day_of_era - 719468;
}

} // namespace

std::optional<std::int64_t> start_time_seconds(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    const int year = digits_at(text, 0, 4);
    const int month = digits_at(text, 5, 2);
    const int day = digits_at(text, 8, 2);
    const int hour = digits_at(text, 11, 2);
    const int minute = digits_at(text, 14, 2);
    const int second = digits_at(text, 17, 2);
    // The month is checked before days_in_month uses it as an index. A -1 from digits_at fails
    // these tests too, and so does a leap second, written as 60.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    return (days_since_epoch(year, month, day) * 24 + hour) * 3600 + minute * 60 + second;
}
