// The end of the process on Windows.
#include "host/process.h"

#include "host/windows/windows_api.h"

namespace grainmap::host {

// WriteFile to a pipe whose reader has gone fails with its own reason: no signal to set aside.
void report_writes_without_reader() {}

void yield_processor() { ::Sleep(0); }

void wait_for_process_end() {
  for (;;) ::Sleep(INFINITE);
}

// TerminateProcess rather than ExitProcess: ExitProcess stops the other threads wherever they
// are and then runs every library's detach code, which takes the loader lock and the locks of
// the C runtime. The console-event thread ends the process while the main thread may be inside
// a write, holding such a lock, and the end must not wait for it. TerminateProcess ends the
// process at once; nothing is lost, because every record already went to the host in its own
// WriteFile, and the host closes the handles.
void exit_process(std::uint32_t status) {
  ::TerminateProcess(::GetCurrentProcess(), status);
  ::ExitProcess(status);  // not reached: the process ends inside TerminateProcess
}

}  // namespace grainmap::host
