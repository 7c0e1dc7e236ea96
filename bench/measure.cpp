// Runs one program and prints its wall, user and system time and its peak resident set, for
// bench/whole_run.py. A small launcher of its own, because a child's peak includes what its
// parent had resident when it forked.
//
// usage: grainmap_measure STDIN_FILE PROGRAM [ARGUMENT...]
// prints: wall_seconds user_seconds system_seconds peak_rss_kib exit_status
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int input = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  const int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (input < 0 || discard < 0) return 2;
  const double start = now();
  const pid_t child = ::vfork();
  if (child == 0) {
    ::dup2(input, STDIN_FILENO);
    ::dup2(discard, STDOUT_FILENO);
    ::dup2(discard, STDERR_FILENO);
    ::execv(argv[2], argv + 2);
    ::_exit(127);
  }
  if (child < 0) return 2;
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return 2;
  const double wall = now() - start;
  std::printf("%.6f %.6f %.6f %ld %d\n", wall, seconds(usage.ru_utime), seconds(usage.ru_stime),
              usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
