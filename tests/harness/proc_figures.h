// Figures of a running process from /proc: its CPU time and the memory it
// holds, for the tests' limits and the benchmarks.
#pragma once

#include <sys/types.h>

namespace e2e {

// CPU time of a whole process so far, all its threads, in seconds (from
// /proc); -1 when it cannot be read. Threads that have ended are not counted.
double process_cpu_seconds(pid_t pid);
// Resident memory of a process in kB that no file backs: its heap, stacks and
// shared memory (RssAnon + RssShmem from /proc). The pages of its program and
// libraries are left out: the kernel drops and reads those back as it likes.
// -1 when it cannot be read.
long process_resident_kb(pid_t pid);

}  // namespace e2e
