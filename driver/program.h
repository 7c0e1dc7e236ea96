// The whole program, from the start of the process to its end: the floating-point environment,
// the console-event handler, the batch run, the normal end. main calls it, and so does the build
// of the program made for the fault tests.
#pragma once

namespace grainmap {

[[noreturn]] void run_grainmap();

}  // namespace grainmap
