// The interrupt key during a run of grainmap-map: the files it is making are taken away, so
// that it leaves no part of a map behind, and the run ends with the host's interrupted status.
//
// Contract:
//  1. new_temporary(path, also) makes a temporary beside `path` (sample_file/output_file.h) and
//     adds it, and its name followed by `also` (a sidecar GDAL may write), to the files taken
//     away when a console event (the interrupt key, the break key, the console closed:
//     host/console_events.h) ends the run, in one step: an event that comes meanwhile waits, and
//     then takes them away.
//  2. rename_over(from, to) renames a listed file over its final name (host::replace_file) and
//     takes it off the list; discard(path) removes it and takes it off. Neither can run while
//     the handler removes the files: a file is renamed whole or removed, never both.
//  3. end_on_console_events registers the handler: it removes the files listed at that
//     moment, ends a progress line on a terminal, writes "grainmap-map: interrupted; no map
//     written" on its own line to standard error and ends the process with
//     host::interrupted_exit_status(). A final name is only ever replaced by rename_over: an
//     earlier map keeps what it held unless its new one was complete.
#pragma once

#include <string_view>

#include "host/types.h"
#include "sample_file/output_file.h"

namespace grainmap::map {

TemporaryFile new_temporary(std::string_view path, std::string_view also);

host::ErrorReason rename_over(std::string_view from, std::string_view to);

void discard(std::string_view path);

void end_on_console_events();

}  // namespace grainmap::map
