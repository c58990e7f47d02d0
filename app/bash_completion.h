#pragma once
// The bash completion of morvanic-benchmark, made from the option table: the options, the
// choices of those that take one, and file or directory names where an option takes them.

#include <string>

std::string bash_completion_script();
