#pragma once
// What the desktop measurements ask of the X display: the client windows
// the window manager lists, their names, and the pixels they show.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace xcb_windows {

// The connection to the display of DISPLAY, with the atoms the questions
// below need, interned once: the probes ask them every few milliseconds.
class Display {
public:
    Display() : FConnection(xcb_connect(nullptr, nullptr)) {
        if (!Connected()) return;
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        FClientList = Atom("_NET_CLIENT_LIST");
        FWmName = Atom("_NET_WM_NAME");
        FUtf8 = Atom("UTF8_STRING");
    }
    ~Display() { xcb_disconnect(FConnection); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool Connected() const { return xcb_connection_has_error(FConnection) == 0; }

    // The first client window of this name the window manager lists.
    std::optional<xcb_window_t> FindClient(const std::string& name) const {
        for (xcb_window_t w : Clients())
            if (Name(w) == name) return w;
        return std::nullopt;
    }

    // What the screen shows in a rectangle of a window's client coordinates,
    // as 0x00RRGGBB words, top row first; empty when it cannot be read.
    std::vector<std::uint32_t> Pixels(xcb_window_t w, int x, int y, int width, int height) const {
        std::vector<std::uint32_t> pixels;
        auto* at = xcb_translate_coordinates_reply(
            FConnection, xcb_translate_coordinates(FConnection, w, FRoot, static_cast<int16_t>(x), static_cast<int16_t>(y)),
            nullptr);
        if (at == nullptr) return pixels;
        auto* image = xcb_get_image_reply(FConnection,
                                          xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FRoot, at->dst_x, at->dst_y,
                                                        static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
                                          nullptr);
        std::free(at);
        if (image == nullptr) return pixels;
        const auto* words = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
        pixels.assign(words, words + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
        std::free(image);
        return pixels;
    }

private:
    xcb_atom_t Atom(const char* name) const {
        auto* reply = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    std::string Name(xcb_window_t w) const {
        auto* reply = xcb_get_property_reply(FConnection, xcb_get_property(FConnection, 0, w, FWmName, FUtf8, 0, 256), nullptr);
        std::string name;
        if (reply != nullptr)
            name.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        return name;
    }

    std::vector<xcb_window_t> Clients() const {
        auto* reply = xcb_get_property_reply(
            FConnection, xcb_get_property(FConnection, 0, FRoot, FClientList, XCB_ATOM_WINDOW, 0, 1024), nullptr);
        std::vector<xcb_window_t> windows;
        if (reply != nullptr) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            windows.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return windows;
    }

    xcb_connection_t* FConnection;
    xcb_window_t FRoot = 0;
    xcb_atom_t FClientList = XCB_ATOM_NONE, FWmName = XCB_ATOM_NONE, FUtf8 = XCB_ATOM_NONE;
};

}  // namespace xcb_windows
