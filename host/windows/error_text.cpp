// The host's text for a system error code: FormatMessage, in English where the host has it.
#include "host/error_text.h"

#include <array>

#include "host/windows/windows_api.h"

namespace grainmap::host {
namespace {

constexpr DWORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr DWORD kAnyLanguage = 0;  // the host's own order: neutral, the user's, the system's
constexpr std::array<DWORD, 2> kLanguages{kEnglish, kAnyLanguage};

// Room for the longest system message, which is well below this.
std::array<char, 4096> g_text;

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

DWORD format_message(DWORD error, DWORD language) {
  return ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                          error, language, g_text.data(), static_cast<DWORD>(g_text.size()),
                          nullptr);
}

}  // namespace

std::string_view error_text(ErrorReason reason) {
  const DWORD error = static_cast<DWORD>(reason.number);
  DWORD length = 0;
  for (const DWORD language : kLanguages) {
    length = format_message(error, language);
    if (length != 0) break;
  }
  while (length > 0 && is_line_end(g_text[length - 1])) --length;
  return {g_text.data(), length};
}

}  // namespace grainmap::host
