#pragma once
#include <functional>

class TObject;

// An event handler: takes the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// The one road from the window system to the program's handlers. Runs the
// handler, if any, and catches whatever it throws: the error goes to the
// application's error report, and the event ends as if the handler had
// returned. No exception ever travels back into the window system. event
// names the event ("OnClick", ...): the test probes' allocation point just
// before the handler runs.
void DispatchEvent(const TNotifyEvent& handler, TObject* sender, const char* event) noexcept;

// Passes the exception being handled (call it inside a catch block) to the
// application's error report; without an application object, to standard error.
void ReportCurrentException(TObject* sender) noexcept;
