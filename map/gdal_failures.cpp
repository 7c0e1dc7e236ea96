/*
 * Holds the first failure GDAL reports until it is forgotten. A mutex guards the shared state,
 * since reports may come from any thread: a caller forgets before a GDAL operation and asks after
 * it.
 */
#include "map/gdal_failures.h"

#include <cpl_error.h>

#include <mutex>

namespace grainmap::map {
namespace {

std::mutex g_lock;
std::string g_first_failure;  // empty: none since the last forget
bool g_failed = false;

void keep_failure(CPLErr level, CPLErrorNum, const char* message) {
  if (level != CE_Failure && level != CE_Fatal) return;
  const std::lock_guard<std::mutex> locked(g_lock);
  if (g_failed) return;
  g_failed = true;
  // A null message still counts as a failure through g_failed; gdal_failure then answers with
  // `otherwise`.
  g_first_failure = message == nullptr ? "" : message;
}

}  // namespace

void collect_gdal_failures() { CPLSetErrorHandler(keep_failure); }

void forget_gdal_failures() {
  const std::lock_guard<std::mutex> locked(g_lock);
  g_failed = false;
  g_first_failure.clear();
}

bool gdal_failed() {
  const std::lock_guard<std::mutex> locked(g_lock);
  return g_failed;
}

std::string gdal_failure(std::string_view otherwise) {
  const std::lock_guard<std::mutex> locked(g_lock);
  std::string message =
      g_failed && !g_first_failure.empty() ? g_first_failure : std::string(otherwise);
  // "Write error. \n" becomes "Write error"; `otherwise` is trimmed the same way.
  while (!message.empty() &&
         (message.back() == '.' || message.back() == ' ' || message.back() == '\n')) {
    message.pop_back();
  }
  return message;
}

}  // namespace grainmap::map
