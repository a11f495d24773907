/*
 * Finds each test hook by its exported C name at its first use and calls it if there is one.
 */
#include "TestProbe.h"

#include "CodeLocation.h"

namespace probe {

namespace {

template <class Function>
Function* Lookup(const char* name) {
    // The cast checks nothing: Function must match the exported signature.
    return reinterpret_cast<Function*>(rtl::FindExportedFunction(name));
}

}  // namespace

bool TimersRefused() {
    // The first result is kept, null included, so a hook loaded later stays unseen.
    static auto* refuse = Lookup<bool()>("growth_probe_refuse_timers");
    return refuse != nullptr && refuse();
}

void Event(const std::string& what) {
    static auto* event = Lookup<void(const char*)>("growth_probe_event");
    if (event != nullptr) event(what.c_str());
}

void Allocation(const char* where) {
    static auto* allocation = Lookup<void(const char*)>("growth_probe_allocation");
    if (allocation != nullptr) allocation(where);
}

}  // namespace probe
