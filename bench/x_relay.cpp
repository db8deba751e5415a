/*
 * Carries X client connections from a loopback TCP port to the server's Unix socket and back,
 * counting the bytes each way and, given a rate, holding them back as a slow link would. The
 * constructor finds a port and starts one thread, whose poll loop does all the forwarding. Each
 * accepted client becomes two directions sharing the same two sockets. The destructor wakes that
 * thread through a pipe and joins it.
 */
#include "x_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Monotonic, so setting the system clock cannot stretch or cut a simulated delay.
int64_t now_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Returns a connected descriptor that the caller must close, or -1. The zeroed address and the
// copy one byte short keep the path terminated.
int connect_unix(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One direction of a connection through a link of limited rate: bytes read
// wait in `pending` until the link has carried the ones before them.
struct Direction {
    int from, to;
    // Bytes are counted as they are read, before the link delays them.
    std::atomic<int64_t>* counter;
    std::vector<char> pending;
    int64_t link_free_ns = 0;  // when the link has sent everything so far
};

}  // namespace

XRelay::XRelay(const std::string& server, int64_t bytes_per_second) : rate_(bytes_per_second) {
    // For ":99" this gives /tmp/.X11-unix/X99.
    socket_path_ = "/tmp/.X11-unix/X" + server.substr(server.find(':') + 1);
    // Display n listens on TCP port 6000 + n, so 40 means port 6040. A port already taken fails to
    // bind and the next is tried, up to 99.
    for (int n = 40; n < 100 && listen_fd_ < 0; ++n) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(6000 + n));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 8) == 0) {
            listen_fd_ = fd;
            number_ = n;
        } else {
            close(fd);
        }
    }
    // Without a port or a pipe no thread starts, and the destructor then has nothing to join.
    if (listen_fd_ < 0 || pipe(wake_) != 0) return;
    thread_ = std::thread([this] { run(); });
}

XRelay::~XRelay() {
    if (thread_.joinable()) {
        const char c = 0;
        (void)!write(wake_[1], &c, 1);
        // The join comes before the closing below, because the thread polls these descriptors
        // until it ends.
        thread_.join();
    }
    for (int fd : {listen_fd_, wake_[0], wake_[1]}) {
        if (fd >= 0) close(fd);
    }
}

void XRelay::run() {
    std::vector<Direction> directions;  // pairs: client to server, server to client
    std::vector<int> fds;
    const auto drop_pair = [&](size_t i) {
        // Either half finds its pair: 2 and 3 both give 2. Each socket appears in both halves, so
        // closing those of the first is enough.
        const size_t first = i - i % 2;
        close(directions[first].from);
        close(directions[first].to);
        directions.erase(directions.begin() + static_cast<long>(first),
                         directions.begin() + static_cast<long>(first) + 2);
    };
    for (;;) {
        std::vector<pollfd> polls{{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        int timeout_ms = -1;
        const int64_t now = now_ns();
        for (Direction& d : directions) {
            // Read more only once what waits has gone out.
            polls.push_back({d.from, static_cast<short>(d.pending.empty() ? POLLIN : 0), 0});
            if (!d.pending.empty()) {
                timeout_ms = std::max<int>(0, static_cast<int>((d.link_free_ns - now) / 1'000'000) + 1);
            }
        }
        poll(polls.data(), polls.size(), timeout_ms);
        if (polls[0].revents != 0) break;
        if (polls[1].revents & POLLIN) {
            const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 ? connect_unix(socket_path_) : -1;
            if (server >= 0) {
                directions.push_back({client, server, &to_server_, {}, 0});
                directions.push_back({server, client, &to_client_, {}, 0});
            } else if (client >= 0) {
                close(client);
            }
        }
        for (size_t i = 0; i < directions.size(); ++i) {
            Direction& d = directions[i];
            if (d.pending.empty() && (polls[2 + i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[65536];
                const ssize_t n = read(d.from, buffer, sizeof buffer);
                if (n <= 0) {
                    drop_pair(i);
                    break;  // the indexes have moved; poll again
                }
                *d.counter += n;
                d.pending.assign(buffer, buffer + n);
                const int64_t start = std::max(d.link_free_ns, now_ns());
                // A chunk starts after the one before it has left. At 1,250,000 bytes a second,
                // 65,536 bytes occupy the link for about 52 ms; a rate of 0 adds no delay.
                d.link_free_ns = rate_ > 0 ? start + n * 1'000'000'000 / rate_ : start;
            }
            if (!d.pending.empty() && now_ns() >= d.link_free_ns) {
                size_t sent = 0;
                while (sent < d.pending.size()) {
                    const ssize_t n = write(d.to, d.pending.data() + sent, d.pending.size() - sent);
                    if (n <= 0) break;
                    sent += static_cast<size_t>(n);
                }
                d.pending.clear();
            }
        }
    }
    // Steps by pairs, so that each socket is closed once.
    for (size_t i = 0; i < directions.size(); i += 2) {
        close(directions[i].from);
        close(directions[i].to);
    }
}
