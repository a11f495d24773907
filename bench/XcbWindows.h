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

inline xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

inline std::string Name(xcb_connection_t* c, xcb_window_t w) {
    const xcb_atom_t wmName = Atom(c, "_NET_WM_NAME"), utf8 = Atom(c, "UTF8_STRING");
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, wmName, utf8, 0, 256), nullptr);
    std::string name;
    if (reply != nullptr) name.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

// The client windows the window manager lists.
inline std::vector<xcb_window_t> Clients(xcb_connection_t* c, xcb_window_t root) {
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
    std::vector<xcb_window_t> windows;
    if (reply != nullptr) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        windows.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return windows;
}

// The first listed client window of this name.
inline std::optional<xcb_window_t> FindClient(xcb_connection_t* c, xcb_window_t root, const std::string& name) {
    for (xcb_window_t w : Clients(c, root))
        if (Name(c, w) == name) return w;
    return std::nullopt;
}

// What the screen shows in a rectangle of a window's client coordinates,
// as 0x00RRGGBB words, top row first; empty when it cannot be read.
inline std::vector<std::uint32_t> Pixels(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, int x, int y,
                                         int width, int height) {
    std::vector<std::uint32_t> pixels;
    auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, static_cast<int16_t>(x),
                                                                            static_cast<int16_t>(y)), nullptr);
    if (at == nullptr) return pixels;
    auto* image = xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, at->dst_x, at->dst_y,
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

}  // namespace xcb_windows
