#include "report/json_document.h"

#include "records/visible_text.h"

#include <vector>

namespace {

// Deeper than any document of this program (a results file nests five levels); a deeper one
// would only cost memory and time.
constexpr int DEEPEST_NESTING = 64;

struct too_deep {};

// Accepts every value and remembers nothing: parsing with it only tells where a document
// ends.
struct document_end_finder : nlohmann::json_sax<nlohmann::ordered_json> {
    int depth = 0;
    bool open() { return ++depth <= DEEPEST_NESTING; }
    bool close() { return --depth, true; }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

// Whether the text starts with a whole JSON document, whatever follows it.
bool starts_with_document(const std::string& text) {
    document_end_finder finder;
    return nlohmann::ordered_json::sax_parse(text, &finder,
                                             nlohmann::ordered_json::input_format_t::json, false);
}

// Where the parser is in the document, as the reader names keys ("run.jobs[2].rates[5]"), so
// that a value the parser refuses can be named by its key. Also refuses deep nesting.
class document_position {
  public:
    bool follow(nlohmann::ordered_json::parse_event_t event, const nlohmann::ordered_json& parsed) {
        using event_t = nlohmann::ordered_json::parse_event_t;
        switch (event) {
        case event_t::object_start:
        case event_t::array_start:
            levels_.push_back({event == event_t::array_start, {}, 0});
            if (levels_.size() > static_cast<std::size_t>(DEEPEST_NESTING)) {
                throw too_deep{};
            }
            break;
        case event_t::key:
            levels_.back().key = parsed.get<std::string>();
            break;
        case event_t::object_end:
        case event_t::array_end:
            levels_.pop_back();
            count_element();
            break;
        case event_t::value:
            count_element();
            break;
        }
        return true;
    }

    // The key of the value being parsed; empty at the top.
    std::string key() const {
        std::string path;
        for (const level& at : levels_) {
            if (at.in_array) {
                path += "[" + std::to_string(at.index) + "]";
            } else {
                path += (path.empty() ? "" : ".") + visible_text(at.key);
            }
        }
        return path;
    }

  private:
    struct level {
        bool in_array;
        std::string key;   // in an object: the key whose value comes next
        std::size_t index; // in a list: the index of the value that comes next
    };
    void count_element() {
        if (!levels_.empty() && levels_.back().in_array) {
            ++levels_.back().index;
        }
    }
    std::vector<level> levels_;
};

// A text from the file cut to a length that fits a line.
std::string cut_to_line(std::string text) {
    constexpr std::size_t LONGEST = 80;
    if (text.size() > LONGEST) {
        text.resize(LONGEST);
        text += "...";
    }
    return text;
}

// The number the parser could not hold, from its message ("... parsing '1e400'").
std::string number_in(const std::string& message) {
    const std::size_t start = message.find('\'');
    const std::size_t end = message.rfind('\'');
    if (start == std::string::npos || end <= start) {
        return "";
    }
    return cut_to_line(visible_text(message.substr(start + 1, end - start - 1))) + " ";
}

} // namespace

bool parse_whole_json_document(const std::string& text, nlohmann::ordered_json* document,
                               std::string* problem) {
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        *problem = "a NUL byte at offset " + std::to_string(nul);
        return false;
    }
    document_position position;
    const auto follow = [&position](int, nlohmann::ordered_json::parse_event_t event,
                                    nlohmann::ordered_json& parsed) {
        return position.follow(event, parsed);
    };
    try {
        *document = nlohmann::ordered_json::parse(text, follow);
        return true;
    } catch (const too_deep&) {
        *problem = "nested deeper than " + std::to_string(DEEPEST_NESTING) + " levels";
        return false;
    } catch (const nlohmann::ordered_json::parse_error&) {
        // A document that parses when the rest of the text is allowed is followed by bytes.
        if (starts_with_document(text)) {
            *problem = "bytes after the JSON document";
        } else {
            *problem = "not a JSON document";
        }
        return false;
    } catch (const nlohmann::ordered_json::out_of_range& error) {
        // A number beyond the largest double (1e400); the parser names no other range error.
        const std::string key = position.key();
        *problem = "the number " + number_in(error.what()) + "is out of range" +
                   (key.empty() ? "" : " (key \"" + cut_to_line(key) + "\")");
        return false;
    } catch (const nlohmann::ordered_json::exception&) {
        *problem = "not a JSON document";
        return false;
    }
}

std::optional<long long> whole_number_in_range(const nlohmann::ordered_json& value,
                                               long long lowest, long long highest) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<unsigned long long>();
        if (highest >= 0 && number <= static_cast<unsigned long long>(highest) &&
            static_cast<long long>(number) >= lowest) {
            return static_cast<long long>(number);
        }
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<long long>();
        if (number >= lowest && number <= highest) {
            return number;
        }
    }
    return std::nullopt;
}
