// The exit sequence, which may run on the console-event thread while the main thread is inside
// an operation on a connection. One test: the sequence runs once per process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/connection.h"
#include "host/files.h"

namespace grainmap {
namespace {

namespace fs = std::filesystem;

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "grainmap-exit-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
};

// A connection marked busy is one that another thread is reading or writing right now. The
// sequence takes its handle before it looks at the mark, so that an operation that marks the
// connection only after that look finds no handle, instead of one closed under it.
TEST(ExitSequence, ClosesIdleFilesAndNeverOneInUse) {
  const TemporaryDirectory dir;
  std::ofstream(dir.path("s.txt")) << "40 20\n";
  ASSERT_TRUE(connect_file(kSampleFile, dir.path("s.txt"), ConnectStatus::Old).ok());
  ASSERT_TRUE(connect_file(kReportFile, dir.path("grainmap.out"), ConnectStatus::Unknown).ok());
  std::array<char, 1> byte{};
  FileConnection& in_use = *read_from(kSampleFile, byte).connection;
  FileConnection& idle = *read_from(kReportFile, {}).connection;
  const host::Handle in_use_handle = in_use.handle.load();
  const host::Handle idle_handle = idle.handle.load();

  in_use.busy.store(true);
  run_exit_sequence();
  EXPECT_TRUE(host::identity_of(in_use_handle).has_value()) << "a handle in use was closed";
  EXPECT_FALSE(host::identity_of(idle_handle).has_value()) << "an idle file was left open";
  EXPECT_EQ(in_use.handle.load(), host::kNoHandle) << "the busy connection kept its handle";
  in_use.busy.store(false);

  // Work done once: a second request finds nothing, also the handle left to the process end.
  run_exit_sequence();
  EXPECT_TRUE(host::identity_of(in_use_handle).has_value());
  EXPECT_TRUE(read_from(kSampleFile, byte).got.failure.failed());
}

}  // namespace
}  // namespace grainmap
