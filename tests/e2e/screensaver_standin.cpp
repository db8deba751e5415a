// A stand-in for the desktop's screen saver on a private session bus: owns
// org.freedesktop.ScreenSaver and answers its calls, writing each call to
// standard output as a line of tab-separated words, "ready" first once the
// name is owned:
//   Inhibit <application> <reason> <cookie>
//   UnInhibit <cookie>
//   <method>                    any other method of the interface
#include <dbus/dbus.h>

#include <cstdio>
#include <cstring>

namespace {

// Serves both as the bus name to own and as the interface a call must carry.
constexpr char kName[] = "org.freedesktop.ScreenSaver";

// Sends one reply to each call. `reply` stays null when the arguments of Inhibit or UnInhibit
// don't parse, and that selects the error reply; no line is printed then.
void answer(DBusConnection* bus, DBusMessage* call) {
    const char* member = dbus_message_get_member(call);
    DBusMessage* reply = nullptr;
    // Kept across calls and incremented before use, so the first cookie is 42 and the next 43.
    // UnInhibit prints the cookie it is given without checking that it was handed out.
    static dbus_uint32_t next_cookie = 41;
    if (std::strcmp(member, "Inhibit") == 0) {
        const char* application = nullptr;
        const char* reason = nullptr;
        if (dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &application, DBUS_TYPE_STRING, &reason,
                                  DBUS_TYPE_INVALID)) {
            const dbus_uint32_t cookie = ++next_cookie;
            std::printf("Inhibit\t%s\t%s\t%u\n", application, reason, static_cast<unsigned>(cookie));
            reply = dbus_message_new_method_return(call);
            dbus_message_append_args(reply, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
        }
    } else if (std::strcmp(member, "UnInhibit") == 0) {
        dbus_uint32_t cookie = 0;
        if (dbus_message_get_args(call, nullptr, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID)) {
            std::printf("UnInhibit\t%u\n", static_cast<unsigned>(cookie));
            reply = dbus_message_new_method_return(call);
        }
    } else {
        std::printf("%s\n", member);
        reply = dbus_message_new_method_return(call);
    }
    if (reply == nullptr)
        reply = dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "unexpected arguments");
    // Output to a pipe is buffered, so the line is flushed before the reply is queued. A caller
    // that has its reply can then count on the line being written.
    std::fflush(stdout);
    dbus_connection_send(bus, reply, nullptr);
    dbus_message_unref(reply);
}

}  // namespace

int main() {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
    if (bus == nullptr) {
        std::fprintf(stderr, "no session bus: %s\n", error.message);
        return 1;
    }
    // Without queueing, the request fails at once if another process holds the name, instead of
    // waiting for it behind that owner.
    if (dbus_bus_request_name(bus, kName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        std::fprintf(stderr, "cannot own %s\n", kName);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // Blocks without a time limit, and also writes out replies queued by dbus_connection_send. One
    // read may bring several messages, so the inner loop empties the queue before blocking again.
    while (dbus_connection_read_write(bus, -1)) {
        while (DBusMessage* message = dbus_connection_pop_message(bus)) {
            // Signals and other messages that aren't calls are dropped without a reply.
            if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
                if (dbus_message_has_interface(message, kName)) {
                    answer(bus, message);
                } else {
                    DBusMessage* reply = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD,
                                                                "not a screen saver method");
                    dbus_connection_send(bus, reply, nullptr);
                    dbus_message_unref(reply);
                }
            }
            // A popped message belongs to this loop. It is released only after answer() returns,
            // because the strings read there point into it.
            dbus_message_unref(message);
        }
    }
    return 0;
}
