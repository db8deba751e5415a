// The logs the benchmark copies of the program write when they end: numbers,
// one a line, into the file an environment variable names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

// Writes count numbers to the file named by the environment variable; nothing
// when it is unset or the file cannot be opened.
void write_exit_log(const char* variable, const int64_t* values, size_t count);

}  // namespace bench
