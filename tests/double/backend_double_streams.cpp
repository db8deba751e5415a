/*
 * Output piles up in the shared Double's strings, and input is played from its script, one entry
 * at most per read.
 */
#include <cstring>

#include "backend_double.h"
#include "services/backend.h"

namespace backend {

using backend_double::hooks;

void write_standard_output(const char* text, size_t length) { hooks().out.append(text, length); }

void show_text_without_picture(const char* text) { hooks().without_picture += text; }

bool standard_input_is_stream() { return hooks().stream; }

int64_t read_standard_input(uint8_t* bytes, int64_t size) {
    backend_double::Double& d = hooks();
    if (d.reads.empty()) return 0;
    if (!d.reads.front()) {
        d.reads.pop_front();
        return kNoInputYet;
    }
    // Copied out first, since pop_front destroys the entry.
    std::string next = *d.reads.front();
    d.reads.pop_front();
    if (static_cast<int64_t>(next.size()) > size) {
        ++d.oversized_reads;
        // The tail is saved before resize cuts it off: "hello" read with size 2 gives "he" and
        // leaves "llo" in front.
        d.reads.push_front(next.substr(static_cast<size_t>(size)));
        next.resize(static_cast<size_t>(size));
    }
    std::memcpy(bytes, next.data(), next.size());
    return static_cast<int64_t>(next.size());
}

}  // namespace backend
