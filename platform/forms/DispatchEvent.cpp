#include <cstdio>
#include <exception>

#include "TApplication.h"
#include "TNotifyEvent.h"
#include "TestProbe.h"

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

void DispatchEvent(const TNotifyEvent& handler, TObject* sender, const char* event) noexcept {
    if (!handler) return;
    try {
        // A test may have the handler find no memory, as if it had asked for some.
        probe::Allocation(event);
        handler(sender);
    } catch (...) {
        ReportCurrentException(sender);
    }
}
