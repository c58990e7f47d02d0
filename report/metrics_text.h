#pragma once
// The Prometheus text exposition format (version 0.0.4), as the node exporter's textfile
// collector reads it: families of samples, each family with its help and type lines first.
// Every label value is made safe here, so no text from a file or an option can end a value
// early, start a line of its own or add a sample.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Every family the program writes starts with this.
inline constexpr std::string_view METRIC_PREFIX = "morvanic_benchmark_";

using metric_labels = std::vector<std::pair<std::string, std::string>>; // name, value

class metrics_text {
  public:
    // Starts a family: name without the prefix, type ("gauge"), one line of help.
    void family(std::string_view name, std::string_view type, std::string_view help);
    // A sample of the family last started. A label set the family already has is left out: a
    // second sample of the same series would make the whole file unreadable.
    void sample(const metric_labels& labels, double value);
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    std::string family_name_;
    std::vector<std::string> series_; // label sets of the current family, as written
};

// A label value as the format writes it between its quotes: characters a terminal would act
// on written out as visible_text does (so the value is valid UTF-8 on one line), then
// backslash and double quote escaped.
std::string metric_label_value(std::string_view text);

// A sample value: the shortest decimal that reads back as the same double; NaN, +Inf, -Inf.
std::string metric_value(double value);

// Seconds since 1970-01-01T00:00:00Z of a time written as the program writes it
// ("2025-03-01T12:00:00Z"); NaN for any other text.
double unix_seconds_of_utc_text(std::string_view text);
