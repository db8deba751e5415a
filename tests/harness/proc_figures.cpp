#include "proc_figures.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace e2e {

double process_cpu_seconds(pid_t pid) {
    // Nanoseconds on a CPU of every thread, where the kernel keeps them.
    const std::string proc = "/proc/" + std::to_string(pid);
    if (DIR* tasks = opendir((proc + "/task").c_str())) {
        double total = 0;
        bool all = true;
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream stat(proc + "/task/" + entry->d_name + "/schedstat");
            long long ns = -1;
            if (!(stat >> ns)) all = false;
            total += static_cast<double>(ns) * 1e-9;
        }
        closedir(tasks);
        if (all && total > 0) return total;
    }
    // Otherwise clock ticks of user and system time from the process's stat.
    std::ifstream in(proc + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    // The command name (field 2) may hold spaces; count fields after its ')'.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = -1, stime = -1;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    if (utime < 0 || stime < 0) return -1;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long process_resident_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long anonymous = -1, shared = -1;
    while (std::getline(in, line)) {
        if (line.starts_with("RssAnon:")) anonymous = std::strtol(line.c_str() + 8, nullptr, 10);
        if (line.starts_with("RssShmem:")) shared = std::strtol(line.c_str() + 9, nullptr, 10);
    }
    return anonymous < 0 || shared < 0 ? -1 : anonymous + shared;
}

}  // namespace e2e
