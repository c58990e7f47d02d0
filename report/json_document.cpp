#include "report/json_document.h"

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

} // namespace

bool parse_whole_json_document(const std::string& text, nlohmann::ordered_json* document,
                               std::string* problem) {
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        *problem = "a NUL byte at offset " + std::to_string(nul);
        return false;
    }
    const auto refuse_deep_nesting = [](int depth, nlohmann::ordered_json::parse_event_t,
                                        nlohmann::ordered_json&) {
        if (depth >= DEEPEST_NESTING) { // depth counts from 0
            throw too_deep{};
        }
        return true;
    };
    try {
        *document = nlohmann::ordered_json::parse(text, refuse_deep_nesting);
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
