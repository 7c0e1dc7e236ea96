// The file-name line read from console input, with standard input on a pipe of the test's own.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

#include "driver/console_line.h"

namespace grainmap {
namespace {

// Standard input replaced by a pipe for the length of a test.
class PipedInput {
 public:
  PipedInput() {
    EXPECT_EQ(::pipe(ends_), 0);
    saved_ = ::dup(STDIN_FILENO);
    ::dup2(ends_[0], STDIN_FILENO);
  }
  ~PipedInput() {
    ::dup2(saved_, STDIN_FILENO);
    for (const int fd : {saved_, ends_[0], ends_[1]}) ::close(fd);
  }
  PipedInput(const PipedInput&) = delete;
  PipedInput& operator=(const PipedInput&) = delete;

  void type(std::string_view text) const {
    EXPECT_EQ(::write(ends_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void end() {
    ::close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
  int saved_ = -1;
};

std::string next_line() {
  std::array<char, 12> head;
  head.fill('.');
  const std::size_t stored = read_console_line(head).stored;
  return std::string(head.data(), head.size()) + "|" + std::to_string(stored);
}

TEST(ReadConsoleLine, TakesTheHeadOfEachLine) {
  PipedInput input;
  input.type("s.txt\r\nab\rc\nabcdefghijklmnop\nabcdefghijk\r\n\n\r\n\x1A\x1A\nlast");
  input.end();
  EXPECT_EQ(next_line(), "s.txt.......|5");  // the CR before the LF is not part of the line
  EXPECT_EQ(next_line(), "ab\rc........|4");  // a CR inside the line is
  EXPECT_EQ(next_line(), "abcdefghijkl|12");
  EXPECT_EQ(next_line(), "abcdefghijk.|11");
  EXPECT_EQ(next_line(), "............|0");
  EXPECT_EQ(next_line(), "............|0");
  EXPECT_EQ(next_line(), "\x1A\x1A..........|2");  // only a lone 0x1A ends the input
  EXPECT_EQ(next_line(), "last........|4");       // a last line without LF
}

// Only a CR before an LF ends the line; the input's end keeps the last one.
TEST(ReadConsoleLine, KeepsACarriageReturnAtTheEndOfTheInput) {
  PipedInput input;
  input.type("s.txt\r");
  input.end();
  EXPECT_EQ(next_line(), "s.txt\r......|6");
}

// An interrupted read is no failure on this host: the line still arrives.
TEST(ReadConsoleLine, ReadsOnAfterAnInterruption) {
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};  // no SA_RESTART: a blocked read returns EINTR
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &before), 0);
  PipedInput input;
  const pthread_t reader = ::pthread_self();
  std::thread interrupter([&] {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ::pthread_kill(reader, SIGUSR1);
    }
    input.type("s.txt\n");
  });
  const std::string line = next_line();
  interrupter.join();
  ::sigaction(SIGUSR1, &before, nullptr);
  EXPECT_EQ(line, "s.txt.......|5");
}

}  // namespace
}  // namespace grainmap
