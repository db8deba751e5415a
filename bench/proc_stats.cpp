/*
 * Takes a snapshot of a running process from Linux's /proc. Context switches and the thread count
 * are gathered task by task, memory comes from the process-wide smaps_rollup, and CPU time from
 * the e2e helper. The counters are running totals, so a rate needs two samples and their
 * difference.
 */
#include "proc_stats.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "x_session.h"

namespace bench {
namespace {

long field_kb(const std::string& line, const char* name) {
    const std::string prefix = std::string(name) + ":";
    // The colon makes the whole field name match; -1 marks another line, so that a real 0 still
    // counts.
    if (!line.starts_with(prefix)) return -1;
    return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
}

}  // namespace

ProcessSample sample_process(pid_t pid) {
    ProcessSample s;
    const std::string proc = "/proc/" + std::to_string(pid);
    DIR* tasks = opendir((proc + "/task").c_str());
    if (tasks == nullptr) return s;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        // The process's own status file counts the switches of its main thread only, hence the sum
        // over tasks.
        std::ifstream status(proc + "/task/" + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:")) {
                // 24 is the length of the prefix with its colon, as 27 is below.
                s.voluntary_switches += std::atoll(line.c_str() + 24);
            } else if (line.starts_with("nonvoluntary_ctxt_switches:")) {
                s.involuntary_switches += std::atoll(line.c_str() + 27);
            }
        }
        ++s.threads;
    }
    closedir(tasks);
    std::ifstream rollup(proc + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (const long kb = field_kb(line, "Rss"); kb >= 0) s.resident_kb = kb;
        if (const long kb = field_kb(line, "Private_Clean"); kb >= 0) s.private_kb += kb;
        if (const long kb = field_kb(line, "Private_Dirty"); kb >= 0) s.private_kb += kb;
    }
    s.cpu_seconds = e2e::process_cpu_seconds(pid);
    s.ok = s.threads > 0 && s.resident_kb > 0 && s.cpu_seconds >= 0;
    return s;
}

}  // namespace bench
