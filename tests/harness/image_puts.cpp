/*
 * Counts the image requests of one X client by having the server record them. It takes two
 * connections: control_ creates and ends the record context, while data_ carries the recorded
 * stream. No thread runs here, so recorded requests reach count_put only when count() processes
 * them, and the resets and queries therefore call it first. If the setup fails, context_ stays 0
 * and so does the count.
 */
#include "image_puts.h"

#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <cstring>

namespace e2e {

namespace {

constexpr unsigned char kShmPutImage = 3;  // MIT-SHM's minor opcode of ShmPutImage

// A 32-bit field of a recorded request at this byte offset, in the recorded
// client's byte order.
uint32_t request_card32(const XRecordInterceptData* intercepted, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, intercepted->data + offset, sizeof value);
    if (intercepted->client_swapped) value = __builtin_bswap32(value);
    return value;
}

// A SendEvent request carries a 12-byte header and then the event; a
// ClientMessage of format 32 has its type first, then its window and message
// type, and from byte 12 its data (the protocol's atom, the stamp).
constexpr size_t kSentEvent = 12;
bool answers_ping(const XRecordInterceptData* intercepted, const RecordedPuts& recorded) {
    // data_len counts units of 4 bytes: a full request is 12 + 32 = 44 bytes, or 11 units.
    if (intercepted->data_len * 4 < kSentEvent + 32) return false;
    // The top bit of an event's type only marks it as sent by a client, so it is masked off before
    // the comparison.
    return (intercepted->data[kSentEvent] & 0x7f) == ClientMessage &&
           request_card32(intercepted, kSentEvent + 12) == recorded.ping_atom &&
           request_card32(intercepted, kSentEvent + 16) == recorded.stamp;
}

// The closure is the RecordedPuts.
void count_put(char* closure, XRecordInterceptData* intercepted) {
    RecordedPuts& recorded = *reinterpret_cast<RecordedPuts*>(closure);
    if (intercepted->category == XRecordFromClient && intercepted->data_len > 0) {
        // The context records nothing but the put requests and SendEvent, so whatever is not a
        // SendEvent is a put, and MIT-SHM's opcode, which the server assigns, need not be known
        // here.
        if (intercepted->data[0] != X_SendEvent) {
            if (!recorded.awaited) ++recorded.count;
        } else if (recorded.awaited && answers_ping(intercepted, recorded)) {
            recorded.awaited = false;
            recorded.answer_seen = true;
        }
    }
    // The callback owns each block it is given, including those that carry no request, so this
    // runs on every path.
    XRecordFreeData(intercepted);
}

}  // namespace

ImagePuts::ImagePuts(const std::string& display, Window owned) {
    control_ = XOpenDisplay(display.c_str());
    data_ = XOpenDisplay(display.c_str());
    int major = 0, minor = 0;
    if (control_ == nullptr || data_ == nullptr || XRecordQueryVersion(control_, &major, &minor) == 0) return;
    recorded_.ping_atom = XInternAtom(control_, "_NET_WM_PING", False);
    XRecordRange* ranges[3] = {XRecordAllocRange(), XRecordAllocRange(), nullptr};
    int count = 2;
    if (ranges[0] == nullptr || ranges[1] == nullptr) {
        for (XRecordRange* range : ranges) {
            if (range != nullptr) XFree(range);
        }
        return;
    }
    ranges[0]->core_requests.first = ranges[0]->core_requests.last = X_PutImage;
    ranges[1]->core_requests.first = ranges[1]->core_requests.last = X_SendEvent;
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(control_, "MIT-SHM", &opcode, &event, &error) != 0 &&
        (ranges[2] = XRecordAllocRange()) != nullptr) {
        ranges[2]->ext_requests.ext_major.first = ranges[2]->ext_requests.ext_major.last =
            static_cast<unsigned char>(opcode);
        ranges[2]->ext_requests.ext_minor.first = ranges[2]->ext_requests.ext_minor.last = kShmPutImage;
        count = 3;
    }
    // A resource's ID names the client that made it.
    XRecordClientSpec client = owned;
    context_ = XRecordCreateContext(control_, 0, &client, 1, ranges, count);
    for (XRecordRange* range : ranges) {
        if (range != nullptr) XFree(range);
    }
    // The server must have created the context before the other connection asks to enable it;
    // requests on two connections have no order of their own.
    XSync(control_, False);
    if (context_ != 0 &&
        XRecordEnableContextAsync(data_, context_, count_put, reinterpret_cast<char*>(&recorded_)) == 0) {
        XRecordFreeContext(control_, context_);
        context_ = 0;
    }
}

ImagePuts::~ImagePuts() {
    if (context_ != 0) {
        // The disable goes over control_, since data_ is taken up by the recording until it ends.
        XRecordDisableContext(control_, context_);
        XRecordFreeContext(control_, context_);
        XSync(control_, False);
    }
    if (data_ != nullptr) XCloseDisplay(data_);
    if (control_ != nullptr) XCloseDisplay(control_);
}

long ImagePuts::count() {
    // Handles what has arrived and does not wait for more, so a put may show up only in a later
    // call.
    if (context_ != 0) XRecordProcessReplies(data_);
    return recorded_.count;
}

void ImagePuts::reset() {
    // Puts that have already arrived are taken in first, or they would be counted after the reset.
    count();
    recorded_.count = 0;
}

void ImagePuts::reset_at_ping_answer(long stamp) {
    reset();
    // The event carries the stamp in a 32-bit field, so it is kept and compared at that width.
    recorded_.stamp = static_cast<uint32_t>(stamp);
    recorded_.awaited = true;
    recorded_.answer_seen = false;
}

bool ImagePuts::ping_answer_recorded() {
    count();
    return recorded_.answer_seen;
}

}  // namespace e2e
