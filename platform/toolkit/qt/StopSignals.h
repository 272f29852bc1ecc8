// Ends the program as its window's close box would when the system asks it
// to stop (SIGTERM, SIGINT, SIGHUP), so that the form's OnClose runs and
// releases what it holds instead of the process dying with it.
#pragma once

#include <functional>

namespace toolkit {

// From now on, a stop signal calls close() from the event loop, once no
// message box is on screen: boxes still up are dismissed first, one after
// the other, so that the code waiting on each carries on as it would for a
// user. Call once.
void CloseOnStopSignals(std::function<void()> close);

}  // namespace toolkit
