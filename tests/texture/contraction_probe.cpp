// Two sums of a product, compiled with the contracted libraries' flags: the first shows that
// those flags do make this compiler fuse, the second that unfused keeps the product apart.
#include "common/unfused.h"

namespace grainmap::probe {

double fused_where_allowed(double a, double b, double c) { return a * b + c; }

double kept_apart(double a, double b, double c) { return unfused(a * b) + c; }

}  // namespace grainmap::probe
