/*
 * Runs sway and weston as headless Wayland compositors, each constructor making a runtime folder,
 * starting the compositor and polling until it is ready. A step that fails ends the constructor
 * early. Sway's screenshots, window closing and tree dump all go through run_client, which runs
 * one command-line client to its end per call.
 */
#include "wayland_session.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "process.h"

namespace e2e {
namespace {

// The compositor's socket in the runtime folder, once it is there.
std::string find_socket(const std::string& dir) {
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("wayland-") && !name.ends_with(".lock")) return name;
    }
    return "";
}

}  // namespace

Sway::Sway(int width, int height, int scale) {
    if (!make_runtime_dir()) return;
    {
        // The inner scope closes the stream, so the whole file is written before sway starts and
        // reads it.
        std::ofstream config(dir_ + "/config");
        config << "output HEADLESS-1 resolution " << width << "x" << height << " scale " << scale << "\n"
               << "default_border none\n"
               << "xwayland disable\n";
    }
    // Readable by other users whatever the umask, because sway may run as the unprivileged user.
    chmod((dir_ + "/config").c_str(), 0644);
    if (!start({"sway", "--config", dir_ + "/config"},
               {"PATH=/usr/bin:/bin", "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                "WLR_LIBINPUT_NO_DEVICES=1"})) {
        return;
    }
    // sway names its socket itself (wayland-1, most likely). Ready once the
    // compositor accepts clients and shows its output.
    const bool up = wait_ready([&] {
        // Cheapest check first: the name is looked up until found and then kept, and grim is
        // started only once the socket accepts connections.
        if (socket_.empty()) socket_ = find_socket(dir_);
        return !socket_.empty() && socket_accepts(socket_path()) && screenshot().has_value();
    });
    if (!up) error_ = "sway did not start (are the sway and grim packages installed?)";
}

bool Sway::run_client(const std::vector<std::string>& args, std::string* out) const {
    Spawn client;
    client.args = args;
    // The test process's own display variables are dropped first, then the compositor's entries
    // replace any of the same name.
    client.environment = environment_for_display("");
    set_environment(client.environment, client_environment());
    return run_to_end(client, out);
}

std::optional<Image> Sway::screenshot() const {
    std::string ppm;
    if (!run_client({"grim", "-t", "ppm", "-"}, &ppm)) return std::nullopt;
    // P6, width, height, maximum 255, then RGB bytes.
    int width = 0, height = 0, top = 0, header = 0;
    // %n stores how many characters were read and does not add to the result, so 3 means all three
    // numbers were found. For a 2x1 picture with the header "P6 2 1 255", it is 10. One whitespace
    // byte follows, so the pixels start at 11 and the data must hold at least 17 bytes.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &top, &header) != 3 || top != 255) {
        return std::nullopt;
    }
    const size_t start = static_cast<size_t>(header) + 1;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (ppm.size() < start + 3 * count) return std::nullopt;
    Image image{width, height, std::vector<uint32_t>(count)};
    for (size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + start + 3 * i);
        // Packs the bytes as 0xRRGGBB: 255, 128, 0 becomes 0xFF8000. Reading them as unsigned
        // keeps values above 127 from turning negative.
        image.rgb[i] = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    return image;
}

std::string Sway::ipc_socket() const {
    std::string socket;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, error)) {
        const std::string name = entry.path().filename().string();
        // If several entries match, the last one listed wins; with none the result is empty, which
        // callers treat as failure.
        if (name.starts_with("sway-ipc.")) socket = entry.path().string();
    }
    return socket;
}

bool Sway::close_window(const std::string& title) const {
    const std::string socket = ipc_socket();
    if (socket.empty()) return false;
    // True means that swaymsg exited with status 0; nothing here waits for the window to
    // disappear.
    return run_client({"swaymsg", "-s", socket, "[title=\"" + title + "\"] kill"}, nullptr);
}

std::string Sway::window_tree() const {
    const std::string socket = ipc_socket();
    std::string tree;
    if (socket.empty() || !run_client({"swaymsg", "-s", socket, "-t", "get_tree"}, &tree)) return "";
    return tree;
}

Weston::Weston() {
    // The name is chosen here and passed to weston, so unlike with sway no search of the folder is
    // needed.
    socket_ = "wayland-kavort";
    if (!make_runtime_dir()) return;
    if (!start({"weston", "--backend=headless-backend.so", "--socket=" + socket_, "--idle-time=0"},
               {"PATH=/usr/bin:/bin"})) {
        return;
    }
    if (!wait_ready([&] { return socket_accepts(socket_path()); })) {
        error_ = "weston did not start (is the weston package installed?)";
    }
}

}  // namespace e2e
