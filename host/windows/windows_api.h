// <windows.h> as the Windows host's sources take it: without the min and max macros, which
// would stand in for std::min and std::max, and without the parts this program never uses.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
