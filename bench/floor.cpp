// The system-call floor of a grainmap run, for the whole-run benchmark: reads the sample file in
// 8192-byte blocks and, for every line, makes the write calls that grainmap makes for a sample
// (one report record of the given length to grainmap.out, and `console_records` records to
// standard output), without parsing, classifying or formatting anything.
//
// usage: grainmap_floor SAMPLE_FILE REPORT_RECORD_LENGTH CONSOLE_RECORDS_PER_SAMPLE
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kBlockSize = 8192;

void write_record(int fd, const std::string& record) {
  if (::write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int in = ::open(argv[1], O_RDONLY);
  const int out = ::open("grainmap.out", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || out < 0) return 1;
  const auto report_length = std::max<std::size_t>(std::strtoul(argv[2], nullptr, 10), 2);
  const int console_records = std::atoi(argv[3]);
  const std::string report(report_length - 2, 'x');
  const std::string report_record = report + "\r\n";
  // The unknown-texture warning: an empty record, then the text.
  const std::string console_records_of_sample[] = {
      "\r\n", " Texture not found for  60.0 sand and  60.0 clay\r\n"};

  char block[kBlockSize];
  for (;;) {
    const ssize_t got = ::read(in, block, sizeof block);
    if (got < 0) return 1;
    if (got == 0) break;
    const char* const end = block + got;
    for (const char* at = std::find(static_cast<const char*>(block), end, '\n'); at != end; at = std::find(at + 1, end, '\n')) {
      for (int i = 0; i < console_records; ++i) write_record(STDOUT_FILENO, console_records_of_sample[i % 2]);
      write_record(out, report_record);
    }
  }
  return ::close(out) == 0 ? 0 : 1;
}
