#include "serial/posix/PortNames.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace serial::posix {
namespace {

namespace fs = std::filesystem;

constexpr int kLastPort = 256;

// The port number of "COMn", or nothing.
std::optional<int> portNumber(std::string_view name) {
  if (name.size() < 4) return std::nullopt;
  const std::string_view prefix = name.substr(0, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(prefix[i])) != "COM"[i]) return std::nullopt;
  }
  const std::string_view digits = name.substr(3);
  if (digits.front() == '0') return std::nullopt;
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (number < 1 || number > kLastPort) return std::nullopt;
  return number;
}

// The path with every symbolic link resolved, or the path as given when it
// cannot be resolved (it does not exist, for one).
fs::path resolved(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  return error ? path.lexically_normal() : real;
}

std::optional<dev_t> deviceNumberOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return std::nullopt;
  return info.st_rdev;
}

// The device number in a sysfs "dev" file ("4:64"), or nothing.
std::optional<dev_t> sysfsDeviceNumber(const fs::path& file) {
  std::ifstream in(file);
  unsigned major = 0;
  unsigned minor = 0;
  char colon = 0;
  if (!(in >> major >> colon >> minor) || colon != ':') return std::nullopt;
  return makedev(major, minor);
}

struct Console {
  fs::path node;
  std::optional<dev_t> number;
};

// The consoles: /dev/console, /dev/tty and the active ones the kernel lists,
// or nothing when that list cannot be read. /dev/console (5:1) and /dev/tty
// (5:0) have fixed device numbers on Linux and no entry of their own in the
// console list.
std::optional<std::vector<Console>> consoles(const PortLookup& lookup) {
  std::ifstream active(lookup.sysfsTtyRoot / "console" / "active");
  if (!active) return std::nullopt;
  std::vector<Console> found{
      {lookup.devRoot / "console", makedev(5, 1)},
      {lookup.devRoot / "tty", makedev(5, 0)},
  };
  std::string name;
  while (active >> name) {
    found.push_back({lookup.devRoot / name, sysfsDeviceNumber(lookup.sysfsTtyRoot / name / "dev")});
  }
  if (active.bad()) return std::nullopt;
  return found;
}

}  // namespace

PortLookup PortLookup::system() {
  return PortLookup{
      .environment = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
      },
      .sysfsTtyRoot = "/sys/class/tty",
      .devRoot = "/dev",
  };
}

std::optional<std::string> portDevicePath(std::string_view portName, const PortLookup& lookup) {
  const std::optional<int> number = portNumber(portName);
  if (!number) return std::nullopt;
  if (lookup.environment) {
    const std::optional<std::string> mapped =
        lookup.environment("KV36_COM" + std::to_string(*number));
    if (mapped && !mapped->empty()) return *mapped;
  }
  return (lookup.devRoot / ("ttyS" + std::to_string(*number - 1))).string();
}

ConsoleStatus consoleStatus(const std::string& devicePath, const PortLookup& lookup) {
  const std::optional<std::vector<Console>> list = consoles(lookup);
  if (!list) return ConsoleStatus::Unknown;
  const fs::path device = resolved(devicePath);
  const std::optional<dev_t> number = deviceNumberOf(device);
  for (const Console& console : *list) {
    if (resolved(console.node) == device) return ConsoleStatus::Console;
    if (number && console.number && *number == *console.number) return ConsoleStatus::Console;
  }
  return ConsoleStatus::NotConsole;
}

}  // namespace serial::posix
