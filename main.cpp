// grainmap: classifies soil samples in the Portuguese soil texture triangle.
#include <cfenv>

#include "driver/batch.h"
#include "driver/fatal.h"

int main() {
  // Round to nearest for every double operation of the polygon test.
  std::fesetround(FE_TONEAREST);
  // Before anything else starts a thread, so that every thread inherits the blocked signals.
  grainmap::prepare_process_ends();
  grainmap::run_batch();
  grainmap::finish_run();
}
