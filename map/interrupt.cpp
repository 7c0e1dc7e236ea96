/*
 * Keeps one list of unfinished files, which the console event handler removes before it ends the
 * process. Making, renaming and removing a file each hold the same lock as the handler, so the
 * list and the disk change together.
 */
#include "map/interrupt.h"

#include <mutex>
#include <string>
#include <vector>

#include "host/console_events.h"
#include "host/files.h"
#include "host/process.h"

namespace grainmap::map {
namespace {

std::mutex g_lock;
std::vector<std::string> g_unfinished;

void end_interrupted(host::ConsoleEvent) {
  // Never released: the process ends holding it, so that no rename starts meanwhile.
  g_lock.lock();
  // A listed sidecar may never have been written, so a failed removal is passed over.
  for (const std::string& path : g_unfinished) (void)host::remove_file(path);
  if (host::is_terminal(host::standard_output())) {
    (void)host::write_bytes(host::standard_output(), "\n");
  }
  (void)host::write_bytes(host::standard_error(), "grainmap-map: interrupted; no map written\n");
  host::exit_process(host::interrupted_exit_status());
}

}  // namespace

TemporaryFile new_temporary(std::string_view path, std::string_view also) {
  const std::lock_guard<std::mutex> locked(g_lock);
  TemporaryFile temporary = temporary_beside(path);
  if (temporary.opened.failure == host::OpenFailure::None) {
    g_unfinished.push_back(temporary.name);
    g_unfinished.push_back(temporary.name + std::string(also));
  }
  return temporary;
}

host::ErrorReason rename_over(std::string_view from, std::string_view to) {
  const std::lock_guard<std::mutex> locked(g_lock);
  const host::ErrorReason renamed = host::replace_file(from, to);
  // After a failed rename the file stays listed, and the handler or a later discard still removes
  // it.
  if (!renamed.failed()) std::erase(g_unfinished, from);
  return renamed;
}

void discard(std::string_view path) {
  const std::lock_guard<std::mutex> locked(g_lock);
  (void)host::remove_file(path);
  std::erase(g_unfinished, path);
}

void end_on_console_events() { host::listen_for_console_events(end_interrupted); }

}  // namespace grainmap::map
