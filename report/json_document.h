#pragma once
// Strict reading of a JSON document from a file that anyone may have written: the whole file
// is the document, and whole numbers are taken only within the range their key allows. The
// document type is the one the results file uses (keys in the order written).

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// Parses text as one JSON document and nothing else (white space may follow it). On failure
// returns false and sets *problem to one line: "not a JSON document", "a NUL byte at offset
// N" (the parser would take it for the end of its input and ignore what follows), "bytes
// after the JSON document", or "nested deeper than 64 levels" (which would only cost time and
// memory: no document of this program nests more than a few levels).
bool parse_whole_json_document(const std::string& text, nlohmann::ordered_json* document,
                               std::string* problem);
// The same, leaving out of the document the values at the given keys (each a path of object
// keys from the top, e.g. {"run", "verification", "fingerprints"}): they are parsed, so that
// the text must still be one whole document, but not kept.
bool parse_whole_json_document(const std::string& text, nlohmann::ordered_json* document,
                               std::string* problem,
                               const std::vector<std::vector<std::string>>& left_out);

// The value as a whole number when it is one from lowest to highest; nothing for any other
// value, a whole number beyond 64 bits included (never cut to fit).
std::optional<long long> whole_number_in_range(const nlohmann::ordered_json& value,
                                               long long lowest, long long highest);
