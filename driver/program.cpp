#include "driver/program.h"

#include "common/ieee_arithmetic.h"
#include "driver/batch.h"
#include "driver/fatal.h"

namespace grainmap {

void run_grainmap() {
  // IEEE arithmetic for the whole process, its console-event thread included; the libraries'
  // entries then find it set and change nothing.
  use_ieee_arithmetic();
  // Before anything else starts a thread, so that every thread inherits the blocked signals.
  prepare_process_ends();
  run_batch();
  finish_run();
}

}  // namespace grainmap
