#pragma once

namespace KelvuWindows {

// A GUI program has no console of its own. Started from a console, it writes to that console; started
// from a debugger without one, it opens a new console; otherwise it stays without. Call before anything
// writes to standard output or error.
void attachConsole();

} // namespace KelvuWindows
