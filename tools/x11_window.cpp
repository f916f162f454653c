/*
 * Finds, captures and closes another program's window by asking the X server again and again.
 * Requests on a window run inside checked, which turns an X error into a false result, so a window
 * that vanishes midway counts as a plain failure. The wait functions repeat the one-shot ones
 * until a steady-clock deadline. request_failed and Xlib's error handler are shared by the whole
 * process, so these functions must not run on two threads at once.
 */
#include "tools/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace {

// Windows can vanish between any two requests (the client is running on its own), so a
// BadWindow or BadMatch is an answer here, not a reason to exit as Xlib's default handler
// would. The handler only notes that a request failed.
bool request_failed = false;

int note_error(Display*, XErrorEvent*) {
    request_failed = true;
    return 0;
}

// Runs fn with errors noted instead of fatal, waiting for the server's answer to every
// request fn made; returns whether none of them failed.
template <typename Fn>
bool checked(Display* display, Fn fn) {
    // Errors arrive asynchronously. This first sync delivers those of earlier requests to the old
    // handler, so fn is not blamed for them; the one after fn collects its own before the old
    // handler returns. Calls must not be nested, since an inner one would reset request_failed and
    // lose the outer one's errors.
    XSync(display, False);
    request_failed = false;
    XErrorHandler previous = XSetErrorHandler(note_error);
    fn();
    XSync(display, False);
    XSetErrorHandler(previous);
    return !request_failed;
}

using clock_type = std::chrono::steady_clock;

clock_type::time_point deadline_after(double seconds) {
    return clock_type::now() + std::chrono::duration_cast<clock_type::duration>(
                                   std::chrono::duration<double>(seconds));
}

void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

bool viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    Status status = 0;
    const bool ok = checked(display, [&] { status = XGetWindowAttributes(display, window, &attributes); });
    // The attributes are filled in only on success, so they are read last. IsViewable also needs
    // every ancestor to be mapped.
    return ok && status && attributes.map_state == IsViewable;
}

bool has_title(Display* display, Window window, const std::string& title) {
    bool match = false;
    // The result of checked can be ignored: match stays false unless a title was really read and
    // compared.
    checked(display, [&] {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            match = title == name;
            XFree(name);
        }
        if (match) return;
        const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so at most 1024 * 4 = 4096 bytes are read. The
        // call also succeeds when the property is absent or has another type, which is why type
        // and format are tested below.
        if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format,
                               &count, &after, &data) == Success && data) {
            match = type == utf8 && format == 8 && title == std::string(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
    });
    return match;
}

// Depth-first below parent; a window manager puts a client's top-level window a level or
// two below the root, inside its frame.
Window search(Display* display, Window parent, const std::string& title, int depth) {
    Window root_return = None, parent_return = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!checked(display, [&] { XQueryTree(display, parent, &root_return, &parent_return, &children, &count); }))
        return None;
    Window found = None;
    // All children are tried before any of their subtrees, so a match on this level wins over a
    // deeper one. A window with the right title that is not viewable is passed over and the search
    // goes on.
    for (unsigned int k = 0; k < count && found == None; ++k) {
        if (has_title(display, children[k], title) && viewable(display, children[k])) found = children[k];
    }
    // With a depth of 3 from the root, this reaches children, grandchildren and
    // great-grandchildren, and no further.
    for (unsigned int k = 0; k < count && found == None && depth > 1; ++k)
        found = search(display, children[k], title, depth - 1);
    if (children) XFree(children);
    return found;
}

int lowest_bit(unsigned long mask) {
    int shift = 0;
    // The test for a zero mask keeps the loop from running forever.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// One channel of a pixel, scaled from however many bits the visual gives it to 8.
unsigned char channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    const unsigned long value = (pixel & mask) >> lowest_bit(mask);
    const unsigned long top = mask >> lowest_bit(mask);
    // Adding top / 2 rounds to nearest. For mask 0xF800 top is 31, so a value of 16 gives (4080 +
    // 15) / 31 = 132, and 31 gives exactly 255.
    return static_cast<unsigned char>((value * 255 + top / 2) / top);
}

}  // namespace

bool x11_image::uniform() const {
    // k % 3 picks the same channel of the first pixel. An empty or one-pixel image counts as
    // uniform.
    for (size_t k = 3; k < rgb.size(); ++k)
        if (rgb[k] != rgb[k % 3]) return false;
    return true;
}

Window find_window_by_title(Display* display, const std::string& title) {
    return search(display, DefaultRootWindow(display), title, 3);
}

Window wait_for_window(Display* display, const std::string& title, double timeout_s) {
    const auto deadline = deadline_after(timeout_s);
    for (;;) {
        const Window window = find_window_by_title(display, title);
        // The clock is read after the search, so at least one search is made however short the
        // timeout.
        if (window != None || clock_type::now() >= deadline) return window;
        pause_briefly();
    }
}

bool window_size(Display* display, Window window, int& width, int& height) {
    XWindowAttributes attributes;
    Status status = 0;
    if (!checked(display, [&] { status = XGetWindowAttributes(display, window, &attributes); }) || !status)
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

bool capture_window(Display* display, Window window, x11_image& image) {
    int width = 0, height = 0;
    if (!window_size(display, window, width, height) || width <= 0 || height <= 0) return false;
    XImage* shot = nullptr;
    checked(display, [&] {
        shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                         AllPlanes, ZPixmap);
    });
    // The window can vanish or change after its size was read, and then there is no image.
    // Returning before image is touched keeps the caller's last good capture.
    if (!shot) return false;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    unsigned char* out = image.rgb.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            *out++ = channel(pixel, shot->red_mask);
            *out++ = channel(pixel, shot->green_mask);
            *out++ = channel(pixel, shot->blue_mask);
        }
    }
    XDestroyImage(shot);
    return true;
}

bool wait_until_drawn(Display* display, Window window, double timeout_s, x11_image& image) {
    const auto deadline = deadline_after(timeout_s);
    x11_image previous;
    for (;;) {
        const bool captured = capture_window(display, window, image);
        // captured has to be tested, because after a failed capture image still holds the older
        // picture and would equal previous. previous starts empty, so success takes at least two
        // captures, and a change of size counts as a difference.
        if (captured && !image.uniform() && image == previous) return true;
        if (clock_type::now() >= deadline) return false;
        if (captured) previous = image;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
}

bool close_window(Display* display, Window window) {
    const Atom wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom wm_delete = XInternAtom(display, "WM_DELETE_WINDOW", False);
    bool speaks_protocol = false;
    const bool sent = checked(display, [&] {
        Atom* protocols = nullptr;
        int count = 0;
        if (XGetWMProtocols(display, window, &protocols, &count)) {
            for (int k = 0; k < count; ++k) speaks_protocol = speaks_protocol || protocols[k] == wm_delete;
            XFree(protocols);
        }
        // Leaving here causes no X error, so sent alone would be true; the return below therefore
        // tests speaks_protocol too.
        if (!speaks_protocol) return;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = wm_protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(wm_delete);
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window. Success means only that the request was sent; the client may still take its time
        // or refuse, so wait_until_gone has to confirm the closing.
        XSendEvent(display, window, False, NoEventMask, &event);
    });
    return sent && speaks_protocol;
}

bool wait_until_gone(Display* display, Window window, double timeout_s) {
    const auto deadline = deadline_after(timeout_s);
    for (;;) {
        // A destroyed window makes the attribute request fail, which viewable reports as false,
        // just as for an unmapped one.
        if (!viewable(display, window)) return true;
        if (clock_type::now() >= deadline) return false;
        pause_briefly();
    }
}
