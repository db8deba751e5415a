// What /proc tells about a running process: CPU time, context switches,
// threads and memory, summed over all its threads.
#pragma once

#include <sys/types.h>

namespace bench {

struct ProcessSample {
    bool ok = false;
    double cpu_seconds = 0;
    // Each voluntary switch is the process blocking, so one wake-up later.
    long long voluntary_switches = 0;
    long long involuntary_switches = 0;
    int threads = 0;
    long resident_kb = 0;
    long private_kb = 0;  // Private_Clean + Private_Dirty
};

ProcessSample sample_process(pid_t pid);

}  // namespace bench
