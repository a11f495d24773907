#include <cstdio>
#include <exception>

#include "TApplication.h"
#include "TNotifyEvent.h"

void ReportCurrentException(TObject* sender) noexcept {
    try {
        if (Application != nullptr) {
            Application->HandleException(sender);
            return;
        }
        throw;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "unknown error\n");
    }
}

void DispatchEvent(const TNotifyEvent& handler, TObject* sender) noexcept {
    if (!handler) return;
    try {
        handler(sender);
    } catch (...) {
        ReportCurrentException(sender);
    }
}
