/*
 * Writes an array of numbers as decimal text, one per line, replacing what the file chosen through
 * the environment held before.
 */
#include "exit_log.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

void write_exit_log(const char* variable, const int64_t* values, size_t count) {
    const char* path = std::getenv(variable);
    if (path == nullptr) return;
    FILE* f = std::fopen(path, "w");
    if (f == nullptr) return;
    for (size_t i = 0; i < count; ++i) std::fprintf(f, "%lld\n", static_cast<long long>(values[i]));
    std::fclose(f);
}

}  // namespace bench
