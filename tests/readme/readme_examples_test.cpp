// The shell examples of README.md, run against the built programs: each must print exactly what
// the README shows under it.
//
// What an example is (the README's examples follow these rules):
//  1. An example is a line of a code block (indented by four blanks, or between ``` fences)
//     that starts with "$ " after the block's indentation. The rest of the line is a command for
//     /bin/sh; a "# ..." at its end is the shell's own comment.
//  2. The lines under it, up to the next "$ " line or the end of the block, are what the command
//     writes, standard output and standard error together, as a terminal shows them: a CR LF
//     line end shows as a line end, every blank counts. No line under it: it writes nothing.
//     The exit status is not shown and not checked.
//  3. A line "..." alone stands for any number of lines left out, none included.
//  4. A line that holds grainmap's prompt (kPrompt) shows after the prompt what the user types
//     there, as the terminal echoes it: that text and Enter are the command's standard input.
//     A command with no prompt shown reads an empty standard input.
//  5. The examples run in the order of the README, one after another in one fresh copy of
//     examples/, as a reader who follows the README from its top: a file that one example writes
//     is there for the next. The built programs are on PATH by their own names (as after
//     installing) and in ../build/tool/ (as in a clone after the set-up command).
//  6. A line that starts with "$ " outside a code block fails the test: it would read as an
//     example and go unchecked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"

namespace grainmap::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrompt = "Enter input filename up to 12 characters: ";
constexpr std::string_view kLeftOut = "...";
constexpr std::string_view kCommandMark = "$ ";
constexpr std::string_view kFence = "```";
constexpr std::size_t kCodeIndentation = 4;

// Far beyond what any example needs.
constexpr RunLimits kExampleLimits{.deadline = 30s, .output_limit = std::size_t{1} << 20};

struct ShellExample {
  std::size_t line = 0;  // of its "$ " line, counted from 1
  std::string command;
  std::vector<std::string> shown;
};

struct ReadmeExamples {
  std::vector<ShellExample> examples;
  std::vector<std::size_t> stray_lines;  // "$ " lines outside every code block, from 1
};

// Lines without their LF; a last line without LF is a line too.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::size_t indentation(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

std::string_view unindented(std::string_view line) { return line.substr(indentation(line)); }

bool is_blank(std::string_view line) { return unindented(line).empty(); }

// For each line, the number of the code block that holds it, from 1; 0 for the others. A blank
// line belongs to an indented block only when the block goes on after it.
std::vector<int> code_blocks(const std::vector<std::string>& lines) {
  std::vector<int> block(lines.size(), 0);
  int blocks = 0;
  int current = 0;
  bool fenced = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool fence = unindented(lines[i]).starts_with(kFence);
    if (fenced) {
      fenced = !fence;
      if (fenced) {
        block[i] = current;
      } else {
        current = 0;
      }
      continue;
    }
    if (fence) {
      fenced = true;
      current = ++blocks;
      continue;
    }
    if (is_blank(lines[i])) continue;
    const bool after_blank = i == 0 || is_blank(lines[i - 1]);
    if (indentation(lines[i]) < kCodeIndentation || (current == 0 && !after_blank)) {
      current = 0;  // prose, or a paragraph's continuation line
      continue;
    }
    if (current == 0) {
      current = ++blocks;
    } else {
      for (std::size_t blank = i; is_blank(lines[blank - 1]); --blank) block[blank - 1] = current;
    }
    block[i] = current;
  }
  return block;
}

bool is_command(std::string_view line) { return unindented(line).starts_with(kCommandMark); }

ReadmeExamples examples_of(std::string_view readme) {
  const std::vector<std::string> lines = lines_of(readme);
  const std::vector<int> block = code_blocks(lines);
  ReadmeExamples found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!is_command(lines[i])) continue;
    if (block[i] == 0) {
      found.stray_lines.push_back(i + 1);
      continue;
    }
    const std::size_t margin = indentation(lines[i]);
    ShellExample example{i + 1, std::string(unindented(lines[i]).substr(kCommandMark.size())), {}};
    for (std::size_t j = i + 1; j < lines.size() && block[j] == block[i] && !is_command(lines[j]);
         ++j) {
      example.shown.push_back(lines[j].substr(std::min(margin, indentation(lines[j]))));
    }
    found.examples.push_back(example);
  }
  return found;
}

// What the user types at the prompts the example shows, one line per prompt.
std::vector<std::string> typed_lines(const ShellExample& example) {
  std::vector<std::string> typed;
  for (const std::string& line : example.shown) {
    if (const std::size_t at = line.find(kPrompt); at != std::string::npos) {
      typed.push_back(line.substr(at + kPrompt.size()));
    }
  }
  return typed;
}

// A run's output as a terminal shows it: CR LF as a line end, and each typed line echoed after
// the prompt it answers.
std::string terminal_view(std::string_view output, const std::vector<std::string>& typed) {
  std::string view;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n')) view += output[i];
  }
  std::size_t from = 0;
  for (const std::string& line : typed) {
    const std::size_t at = view.find(kPrompt, from);
    if (at == std::string::npos) break;  // the comparison shows the prompt missing
    from = at + kPrompt.size();
    view.insert(from, line + "\n");
    from += line.size() + 1;
  }
  return view;
}

// Whether `printed` is what `shown` shows, "..." standing for any number of lines.
bool shows(std::span<const std::string> shown, std::span<const std::string> printed) {
  if (shown.empty()) return printed.empty();
  if (shown.front() == kLeftOut) {
    for (std::size_t skipped = 0; skipped <= printed.size(); ++skipped) {
      if (shows(shown.subspan(1), printed.subspan(skipped))) return true;
    }
    return false;
  }
  return !printed.empty() && shown.front() == printed.front() &&
         shows(shown.subspan(1), printed.subspan(1));
}

std::string quoted_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  |" + line + "|\n";
  return text.empty() ? "  (nothing)\n" : text;
}

std::string read_readme() {
  std::ifstream file(GRAINMAP_README, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Whether line `line` (from 1) of `readme` lies in its section "## `title`".
[[maybe_unused]] bool in_section(const std::string& readme, std::string_view title,
                                 std::size_t line) {
  const std::size_t start = readme.find("\n## " + std::string(title) + "\n");
  if (start == std::string::npos) return false;
  const std::size_t end = std::min(readme.find("\n## ", start + 1), readme.size());
  // The line (from 1) on which the character at `at` stands.
  const auto line_at = [&readme](std::size_t at) {
    return static_cast<std::size_t>(
               std::count(readme.begin(), readme.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
           1;
  };
  return line > line_at(start) && line <= line_at(end);
}

// A copy of examples/ beside a build/tool/ that holds the built programs, as in a clone.
class ReadmeSession {
 public:
  ReadmeSession() {
    fs::copy(GRAINMAP_EXAMPLES_DIR, sandbox_.path("examples"), fs::copy_options::recursive);
    fs::create_directories(sandbox_.path("build/tool"));
    std::vector<std::string> programs{grainmap_executable(), grainmap_plot_executable(),
                                      grainmap_check_executable(), grainmap_table_executable()};
#ifdef GRAINMAP_MAP_EXECUTABLE
    programs.push_back(GRAINMAP_MAP_EXECUTABLE);
#endif
    for (const std::string& program : programs) {
      fs::create_symlink(program, sandbox_.path("build/tool") / fs::path(program).filename());
    }
  }

  RunResult run(const ShellExample& example) const {
    std::string typed;
    for (const std::string& line : typed_lines(example)) typed += line + "\n";
    sandbox_.write("typed.txt", typed);
    const std::string script = "PATH='" + sandbox_.path("build/tool").string() +
                               "':\"$PATH\"\n"
                               "cd examples || exit\n"
                               "exec <../typed.txt 2>&1\n" +
                               example.command + "\n";
    return run_shell(sandbox_, script, kExampleLimits);
  }

 private:
  Sandbox sandbox_;
};

TEST(ReadmeExamples, EveryShellExampleShowsWhatTheProgramsPrint) {
  const ReadmeExamples readme = examples_of(read_readme());
  for (const std::size_t line : readme.stray_lines) {
    ADD_FAILURE() << "README.md:" << line
                  << ": a \"$ \" line outside a code block: indent it as one, or reword it";
  }
  ASSERT_FALSE(readme.examples.empty()) << "no shell example found in " << GRAINMAP_README;
  const ReadmeSession session;
  for (const ShellExample& example : readme.examples) {
#ifndef GRAINMAP_MAP_EXECUTABLE
    // Built without GDAL: the Maps section's examples have no grainmap-map to run.
    if (in_section(read_readme(), "Maps", example.line)) continue;
#endif
    const RunResult run = session.run(example);
    const std::vector<std::string> printed = lines_of(terminal_view(run.out, typed_lines(example)));
    EXPECT_TRUE(shows(example.shown, printed))
        << "README.md:" << example.line << ": $ " << example.command << "\nshows\n"
        << quoted_lines(example.shown) << "but prints\n"
        << quoted_lines(printed);
  }
}

TEST(ReadmeExamples, ExamplesAreTheDollarLinesOfCodeBlocks) {
  const ReadmeExamples found = examples_of(
      "Prose with\n"
      "$ a stray command\n"
      "\n"
      "    $ printf 'one\\n\\n  two\\n'\n"
      "    one\n"
      "\n"
      "      two\n"
      "    $ true  # prints nothing\n"
      "\n"
      "A paragraph\n"
      "    $ continued, not a block\n"
      "\n"
      "  ```\n"
      "  $ echo three\n"
      "  three\n"
      "\n"
      "  ```\n"
      "\n"
      "    $ echo four");
  ASSERT_EQ(found.examples.size(), 4u);
  const std::vector<std::pair<std::size_t, std::string>> commands = {
      {4, "printf 'one\\n\\n  two\\n'"},
      {8, "true  # prints nothing"},
      {14, "echo three"},
      {19, "echo four"}};
  const std::vector<std::vector<std::string>> shown = {{"one", "", "  two"}, {}, {"three", ""}, {}};
  for (std::size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(found.examples[i].line, commands[i].first);
    EXPECT_EQ(found.examples[i].command, commands[i].second);
    EXPECT_EQ(found.examples[i].shown, shown[i]) << found.examples[i].command;
  }
  EXPECT_EQ(found.stray_lines, (std::vector<std::size_t>{2, 11}));
}

TEST(ReadmeExamples, LeftOutLinesStandForAnyNumberOfLines) {
  struct Case {
    std::vector<std::string> shown;
    std::vector<std::string> printed;
    bool same;
  };
  const std::vector<Case> cases = {
      {{"a", "b"}, {"a", "b"}, true},
      {{"a"}, {"a", "b"}, false},
      {{}, {"a"}, false},
      {{"a "}, {"a"}, false},
      {{"..."}, {}, true},
      {{"a", "..."}, {"a", "b", "c"}, true},
      {{"...", "c"}, {"a", "b", "c"}, true},
      {{"a", "...", "c"}, {"a", "c"}, true},
      {{"a", "...", "c"}, {"a", "b", "c", "d"}, false},
      {{"...", "b", "...", "d"}, {"a", "b", "c", "d"}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shows(c.shown, c.printed), c.same) << "shown\n"
                                                 << quoted_lines(c.shown) << "printed\n"
                                                 << quoted_lines(c.printed);
  }
}

TEST(ReadmeExamples, TypedNameIsEchoedAfterThePromptAsOnATerminal) {
  const ShellExample example{
      1, "grainmap", {"", "  " + std::string(kPrompt) + "survey.txt", "", " next"}};
  ASSERT_EQ(typed_lines(example), std::vector<std::string>{"survey.txt"});
  const std::string output = "\r\n  " + std::string(kPrompt) + "\r\n next\r\n";
  EXPECT_EQ(terminal_view(output, typed_lines(example)),
            "\n  " + std::string(kPrompt) + "survey.txt\n\n next\n");
  EXPECT_TRUE(shows(example.shown, lines_of(terminal_view(output, typed_lines(example)))));
}

}  // namespace
}  // namespace grainmap::testing
