// run_batch: the whole batch run.
//
// Banner, prompt, the sample-file name from console input, the sample file connected as 10 and
// "grainmap.out" as 20, one report line (or error line) per record, the closing message, both
// files disconnected. Returns normally; every failure of the environment ends the process inside
// report_fatal instead (fatal.h). The records of the sample loop go out through a RecordWriter
// (record_writer.h), in order, one write call each.
#pragma once

namespace grainmap {

void run_batch();

}  // namespace grainmap
