// A TCP display in front of a local X server, for measuring what a program
// sends over the network: it listens on 127.0.0.1 at 6000 + N for a free N,
// forwards every connection to the server's Unix socket, counts the bytes in
// each direction, and can limit both to a link's rate.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class XRelay {
public:
    // `server` is the X server's display (":N"); `bytes_per_second` 0 is unlimited.
    XRelay(const std::string& server, int64_t bytes_per_second = 0);
    ~XRelay();
    XRelay(const XRelay&) = delete;
    XRelay& operator=(const XRelay&) = delete;

    bool ok() const { return listen_fd_ >= 0; }
    std::string display() const { return "localhost:" + std::to_string(number_); }
    int64_t to_server() const { return to_server_; }
    int64_t to_client() const { return to_client_; }

private:
    void run();

    std::string socket_path_;
    int64_t rate_;
    int listen_fd_ = -1;
    int number_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<int64_t> to_server_{0}, to_client_{0};
    std::thread thread_;
};
