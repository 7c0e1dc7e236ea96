// The calling thread's call frames: RtlCaptureStackBackTrace, which unwinds by the unwind
// tables of the program and its libraries, and each frame's module by its file name.
#include "host/stack_trace.h"

#include "host/windows/windows_api.h"

namespace grainmap::host {
namespace {

constexpr DWORD kOwnFrame = 1;  // walk_call_stack itself
constexpr DWORD kModuleLookup =
    GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
constexpr std::size_t kLongestModulePath = 32768;
constexpr std::size_t kLongestModuleName = 256;  // one component of a path

using ModuleName = std::array<char, kLongestModuleName>;

// Static storage, so that a report made when memory has run out still names its modules; the
// program walks its stack once, for its one fatal report. The wide calls are taken because the
// ANSI GetModuleFileNameA takes room for its conversion from the process heap.
std::array<wchar_t, kLongestModulePath> g_module_path;
std::array<ModuleName, kMaxCallFrames> g_module_names;

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The file name of the module holding `address`, without its directory; empty when the address
// lies in no module or the name cannot be told whole.
std::string_view module_name(std::uintptr_t address, ModuleName& name) {
  HMODULE module = nullptr;
  if (::GetModuleHandleExW(kModuleLookup, reinterpret_cast<LPCWSTR>(address), &module) == 0) {
    return {};
  }
  const DWORD length =
      ::GetModuleFileNameW(module, g_module_path.data(), static_cast<DWORD>(g_module_path.size()));
  if (length == 0 || length >= g_module_path.size()) return {};
  const wchar_t* const end = g_module_path.data() + length;
  const wchar_t* base = end;
  while (base != g_module_path.data() && !is_separator(base[-1])) --base;
  const int bytes =
      ::WideCharToMultiByte(CP_ACP, 0, base, static_cast<int>(end - base), name.data(),
                            static_cast<int>(name.size()), nullptr, nullptr);
  return bytes > 0 ? std::string_view(name.data(), static_cast<std::size_t>(bytes))
                   : std::string_view();
}

}  // namespace

CallStack walk_call_stack() {
  std::array<void*, kMaxCallFrames> addresses{};
  const std::size_t walked = ::RtlCaptureStackBackTrace(
      kOwnFrame, static_cast<DWORD>(addresses.size()), addresses.data(), nullptr);
  CallStack stack;
  // A null address is where the host found no further caller (wine goes on past it).
  while (stack.count < walked && addresses[stack.count] != nullptr) {
    CallFrame& frame = stack.frames[stack.count];
    frame.address = reinterpret_cast<std::uintptr_t>(addresses[stack.count]);
    frame.module = module_name(frame.address, g_module_names[stack.count]);
    ++stack.count;
  }
  return stack;
}

// The walk allocates nothing; one early walk only brings its code and tables into memory.
void prepare_call_stack_walk() { walk_call_stack(); }

}  // namespace grainmap::host
