// grainmap: classifies soil samples in the Portuguese soil texture triangle.
#include "driver/program.h"

int main() { grainmap::run_grainmap(); }
