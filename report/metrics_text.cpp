/*
 * Builds the metrics text in memory, line by line. family sets the name that later sample calls
 * write under, so it has to come first; sample renders its labels and number through
 * metric_label_value and metric_value. The time parser stands apart and works by calendar
 * arithmetic alone, so the machine's time zone has no effect.
 */
#include "report/metrics_text.h"

#include "records/visible_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

void metrics_text::family(std::string_view name, std::string_view type, std::string_view help) {
    family_name_ = std::string(METRIC_PREFIX) + std::string(name);
    series_.clear();
    text_ += "# HELP " + family_name_ + " " + std::string(help) + "\n";
    text_ += "# TYPE " + family_name_ + " " + std::string(type) + "\n";
}

void metrics_text::sample(const metric_labels& labels, double value) {
    std::string series;
    for (const auto& [name, label_value] : labels) {
        series +=
            (series.empty() ? "{" : ",") + name + "=\"" + metric_label_value(label_value) + "\"";
    }
    if (!series.empty()) {
        series += "}";
    }
    // Series are compared as rendered text, so the same labels in another order count as a
    // different series. An empty label set renders as an empty string and is likewise kept once
    // per family.
    if (std::find(series_.begin(), series_.end(), series) != series_.end()) {
        return;
    }
    series_.push_back(series);
    text_ += family_name_ + series + " " + metric_value(value) + "\n";
}

std::string metric_label_value(std::string_view text) {
    std::string escaped;
    for (const char c : visible_text(text)) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string metric_value(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "+Inf" : "-Inf";
    }
    // The shortest form of a double fits in 24 characters, so the conversion cannot run out of
    // room; to_chars adds no NUL, hence the end pointer.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

namespace {

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
long long days_from_civil(long long year, unsigned month, unsigned day) {
    // Years are counted from March, which puts the leap day last. For 1970-01-01 the year becomes
    // 1969, era 4, year_of_era 369, day_of_year 306 and day_of_era 135080; 4 * 146097 + 135080 -
    // 719468 is 0.
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
    const unsigned day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<long long>(day_of_era) - 719468;
}

// Does not check the length: the caller must know that at + count lies within text.
bool digits_at(std::string_view text, std::size_t at, std::size_t count, int* value) {
    *value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        *value = *value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

double unix_seconds_of_utc_text(std::string_view text) {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    // "yyyy-mm-ddThh:mm:ssZ"
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return none;
    }
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits_at(text, 0, 4, &year) || !digits_at(text, 5, 2, &month) ||
        !digits_at(text, 8, 2, &day) || !digits_at(text, 11, 2, &hour) ||
        !digits_at(text, 14, 2, &minute) || !digits_at(text, 17, 2, &second)) {
        return none;
    }
    // Second 60 admits a leap second, which yields the same number as the following midnight.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return none;
    }
    const long long days =
        days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second);
}
