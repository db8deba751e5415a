// A program started through a small shell script that first sets up what the
// test needs (redirections, the environment) and then execs it, so the
// program keeps the script's process and its pid; removed at the end.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace e2e {

class ProgramWrapper {
public:
    // The script runs `setup` (shell lines, may be empty), then execs
    // `program` with its arguments and the shell redirections `redirections`.
    ProgramWrapper(const std::string& program, const std::string& redirections,
                   const std::string& setup = "") {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavort-wrapper-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        dir_ = pattern;
        script_ = (dir_ / "run").string();
        std::ofstream(script_) << "#!/bin/sh\n"
                               << setup << "\nexec '" << program << "' \"$@\" " << redirections << "\n";
        chmod(script_.c_str(), 0755);
    }
    ~ProgramWrapper() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    ProgramWrapper(const ProgramWrapper&) = delete;
    ProgramWrapper& operator=(const ProgramWrapper&) = delete;

    // Empty when the folder could not be made.
    const std::string& script() const { return script_; }
    // A path in the script's folder, there for the test's own files.
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }

private:
    std::filesystem::path dir_;
    std::string script_;
};

}  // namespace e2e
