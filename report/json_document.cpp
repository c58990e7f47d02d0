#include "report/json_document.h"

#include "records/visible_text.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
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

// Builds the document from the parser's events as the parser's own builder would, and knows
// where it is, as the reader names keys ("run.jobs[2].rates[5]"), so that a value the parser
// refuses can be named by its key. Refuses deep nesting. The values at the left-out keys are
// parsed (a broken one still makes the text no document) but not kept: the fleet report reads
// thousands of files whose every repetition it does not use.
class document_builder : public nlohmann::json_sax<nlohmann::ordered_json> {
  public:
    using json = nlohmann::ordered_json;

    explicit document_builder(const std::vector<std::vector<std::string>>& left_out)
        : left_out_(left_out) {}

    json document;
    bool too_deep = false;
    int error_id = 0; // of the parser's exception; 0: none
    std::string error_text;

    bool null() override { return value(nullptr); }
    bool boolean(bool v) override { return value(v); }
    bool number_integer(number_integer_t v) override { return value(v); }
    bool number_unsigned(number_unsigned_t v) override { return value(v); }
    bool number_float(number_float_t v, const string_t&) override { return value(v); }
    bool string(string_t& v) override { return value(std::move(v)); }
    bool binary(binary_t& v) override { return value(json::binary_t(std::move(v))); }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool key(string_t& key) override {
        level& at = levels_.back();
        at.key = key;
        // A key given twice keeps its last value, as the parser's own builder does.
        at.slot = at.container == nullptr || left_out(key) ? nullptr : &(*at.container)[key];
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        error_id = error.id;
        error_text = error.what();
        return false;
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
        json* container;   // null: a value left out, or inside one
        std::string key;   // in an object: the key whose value comes next
        json* slot;        // in an object: where that value goes; null when it is left out
        std::size_t index; // in a list: the index of the value that comes next
    };

    // Where the next value goes; null when it is not kept.
    json* slot() {
        if (levels_.empty()) {
            return &document;
        }
        level& at = levels_.back();
        if (!at.in_array) {
            return at.slot;
        }
        if (at.container == nullptr) {
            return nullptr;
        }
        at.container->push_back(nullptr);
        return &at.container->back();
    }
    void count_element() {
        if (!levels_.empty() && levels_.back().in_array) {
            ++levels_.back().index;
        }
    }
    template <typename Value> bool value(Value&& v) {
        if (json* target = slot()) {
            *target = std::forward<Value>(v);
        }
        count_element();
        return true;
    }
    bool open(json empty) {
        const bool in_array = empty.is_array();
        json* target = slot();
        if (target != nullptr) {
            *target = std::move(empty);
            // Room for the keys of most objects of a results file at once, rather than a
            // block for every doubling.
            if (!in_array) {
                target->get_ref<json::object_t&>().reserve(8);
            }
        }
        levels_.push_back({in_array, target, {}, nullptr, 0});
        if (levels_.size() > static_cast<std::size_t>(DEEPEST_NESTING)) {
            too_deep = true;
            return false;
        }
        return true;
    }
    bool close() {
        levels_.pop_back();
        count_element();
        return true;
    }
    // Whether the value of key, in the object being parsed, is one not to keep.
    bool left_out(const std::string& key) const {
        for (const std::vector<std::string>& path : left_out_) {
            if (path.size() != levels_.size() || path.back() != key) {
                continue;
            }
            bool same = true;
            for (std::size_t i = 0; same && i + 1 < path.size(); ++i) {
                same = !levels_[i].in_array && levels_[i].key == path[i];
            }
            if (same) {
                return true;
            }
        }
        return false;
    }

    const std::vector<std::vector<std::string>>& left_out_;
    std::vector<level> levels_;
};

// A quick pass over a text that checks it is one JSON document by the grammar the parser
// follows (strings of well-formed UTF-8 without control characters, escapes with paired
// surrogates, numbers that fit a double, at most DEEPEST_NESTING levels, nothing after it)
// and finds where the values at the left-out keys lie. The parser then reads the text
// without them: a results file's repetitions and fingerprints are most of its bytes, and the
// fleet report reads thousands of files. Any text it does not take is left to the parser, so
// that every refusal keeps the parser's own words.
class document_skim {
  public:
    document_skim(std::string_view text, const std::vector<std::vector<std::string>>& left_out)
        : text_(text), left_out_(left_out) {}

    // The spans [begin, end) of the left-out values in text order; nothing when the text is
    // not taken.
    std::optional<std::vector<std::pair<std::size_t, std::size_t>>> spans() {
        skip_space();
        if (!value(0)) {
            return std::nullopt;
        }
        skip_space();
        if (at_ != text_.size()) {
            return std::nullopt;
        }
        return std::move(spans_);
    }

  private:
    bool more() const { return at_ < text_.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(text_[at_]); }
    void skip_space() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
            ++at_;
        }
    }
    bool take(char c) {
        if (more() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool value(int depth) {
        if (!more()) {
            return false;
        }
        switch (text_[at_]) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"':
            return string();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return number();
        }
    }
    bool word(std::string_view expected) {
        if (text_.substr(at_, expected.size()) != expected) {
            return false;
        }
        at_ += expected.size();
        return true;
    }
    bool object(int depth) {
        ++at_;
        if (depth > DEEPEST_NESTING) {
            return false;
        }
        skip_space();
        if (take('}')) {
            return true;
        }
        do {
            skip_space();
            const std::size_t key_start = at_ + 1;
            if (!more() || peek() != '"' || !string()) {
                return false;
            }
            path_.push_back(text_.substr(key_start, at_ - 1 - key_start));
            skip_space();
            if (!take(':')) {
                return false;
            }
            skip_space();
            const std::size_t value_start = at_;
            const bool leave_out = is_left_out();
            if (!value(depth)) {
                return false;
            }
            if (leave_out) {
                spans_.emplace_back(value_start, at_);
            }
            path_.pop_back();
            skip_space();
        } while (take(','));
        return take('}');
    }
    bool array(int depth) {
        ++at_;
        if (depth > DEEPEST_NESTING) {
            return false;
        }
        skip_space();
        if (take(']')) {
            return true;
        }
        path_.push_back(std::nullopt);
        do {
            skip_space();
            if (!value(depth)) {
                return false;
            }
            skip_space();
        } while (take(','));
        path_.pop_back();
        return take(']');
    }
    bool is_left_out() const {
        for (const std::vector<std::string>& keys : left_out_) {
            if (keys.size() != path_.size()) {
                continue;
            }
            bool same = true;
            for (std::size_t i = 0; same && i < keys.size(); ++i) {
                same = path_[i] && *path_[i] == keys[i];
            }
            if (same) {
                return true;
            }
        }
        return false;
    }
    int hex_digit(std::size_t at) const {
        if (at >= text_.size()) {
            return -1;
        }
        const char c = text_[at];
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    }
    // The code unit of "\\uXXXX" at at_ (past it after), or -1.
    long escaped_unit() {
        if (!take('\\') || !take('u')) {
            return -1;
        }
        long unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hex_digit(at_);
            if (digit < 0) {
                return -1;
            }
            unit = unit * 16 + digit;
            ++at_;
        }
        return unit;
    }
    bool string() {
        ++at_; // the opening quote
        while (more()) {
            const unsigned char c = peek();
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                if (at_ + 1 >= text_.size()) {
                    return false;
                }
                const char kind = text_[at_ + 1];
                if (kind == 'u') {
                    const long unit = escaped_unit();
                    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) {
                        return false;
                    }
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        const long low = escaped_unit();
                        if (low < 0xDC00 || low > 0xDFFF) {
                            return false;
                        }
                    }
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(kind) == std::string_view::npos) {
                    return false;
                }
                at_ += 2;
                continue;
            }
            if (c < 0x80) {
                ++at_;
                continue;
            }
            if (!utf8_sequence()) {
                return false;
            }
        }
        return false;
    }
    // One well-formed UTF-8 sequence of two to four bytes (no overlong forms, no surrogates,
    // nothing above U+10FFFF).
    bool utf8_sequence() {
        const unsigned char lead = peek();
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (at_ + length > text_.size()) {
            return false;
        }
        for (int i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(text_[at_ + i]);
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
                return false;
            }
        }
        at_ += length;
        return true;
    }
    bool digits() {
        const std::size_t start = at_;
        while (more() && peek() >= '0' && peek() <= '9') {
            ++at_;
        }
        return at_ > start;
    }
    bool number() {
        const std::size_t start = at_;
        take('-');
        if (take('0')) {
            // no digits may follow a leading zero
        } else if (!more() || peek() < '1' || peek() > '9' || !digits()) {
            return false;
        }
        const std::size_t integer_digits = at_ - start;
        if (take('.') && !digits()) {
            return false;
        }
        bool exponent = false;
        if (more() && (peek() == 'e' || peek() == 'E')) {
            exponent = true;
            ++at_;
            if (!take('+')) {
                take('-');
            }
            if (!digits()) {
                return false;
            }
        }
        // Only a number with an exponent or hundreds of digits can be beyond a double.
        if (exponent || integer_digits > 300) {
            const std::string number(text_.substr(start, at_ - start));
            if (!std::isfinite(std::strtod(number.c_str(), nullptr))) {
                return false;
            }
        }
        return true;
    }

    std::string_view text_;
    const std::vector<std::vector<std::string>>& left_out_;
    std::size_t at_ = 0;
    std::vector<std::optional<std::string_view>> path_; // keys; nothing for a list's entries
    std::vector<std::pair<std::size_t, std::size_t>> spans_;
};

// The text with each span replaced by null, into shorter; spans within another are left to it.
void without_spans(std::string_view text,
                   const std::vector<std::pair<std::size_t, std::size_t>>& spans,
                   std::string& shorter) {
    shorter.clear();
    std::size_t from = 0;
    for (const auto& [begin, end] : spans) {
        if (begin < from) {
            continue;
        }
        shorter.append(text.substr(from, begin - from));
        shorter += "null";
        from = end;
    }
    shorter.append(text.substr(from));
}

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
    return parse_whole_json_document(text, document, problem, {});
}

bool parse_whole_json_document(const std::string& text, nlohmann::ordered_json* document,
                               std::string* problem,
                               const std::vector<std::vector<std::string>>& left_out) {
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        *problem = "a NUL byte at offset " + std::to_string(nul);
        return false;
    }
    if (!left_out.empty()) {
        // A text the quick pass takes is parsed without the left-out values; any other is
        // parsed whole below, and refused in the parser's words.
        if (const auto spans = document_skim(text, left_out).spans()) {
            document_builder builder(left_out);
            // One buffer for every file a thread reads, so that each does not cost a block.
            static thread_local std::string shorter;
            without_spans(text, *spans, shorter);
            bool parsed = false;
            try {
                parsed = nlohmann::ordered_json::sax_parse(shorter, &builder);
            } catch (const nlohmann::ordered_json::exception&) {
                parsed = false;
            }
            if (parsed) {
                *document = std::move(builder.document);
                return true;
            }
        }
    }
    document_builder builder(left_out);
    bool parsed = false;
    try {
        parsed = nlohmann::ordered_json::sax_parse(text, &builder);
    } catch (const nlohmann::ordered_json::exception&) {
        parsed = false;
    }
    if (parsed) {
        *document = std::move(builder.document);
        return true;
    }
    if (builder.too_deep) {
        *problem = "nested deeper than " + std::to_string(DEEPEST_NESTING) + " levels";
    } else if (builder.error_id == 406) {
        // A number beyond the largest double (1e400); the parser names no other range error.
        const std::string key = builder.key();
        *problem = "the number " + number_in(builder.error_text) + "is out of range" +
                   (key.empty() ? "" : " (key \"" + cut_to_line(key) + "\")");
    } else if (builder.error_id / 100 == 1 && starts_with_document(text)) {
        // A document that parses when the rest of the text is allowed is followed by bytes.
        *problem = "bytes after the JSON document";
    } else {
        *problem = "not a JSON document";
    }
    return false;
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
