#include "driver/program.h"

#include "common/rounding.h"
#include "driver/batch.h"
#include "driver/fatal.h"

namespace grainmap {

void run_grainmap() {
  // Round to nearest for every operation of the polygon test and of the reader.
  use_round_to_nearest();
  // Before anything else starts a thread, so that every thread inherits the blocked signals.
  prepare_process_ends();
  run_batch();
  finish_run();
}

}  // namespace grainmap
