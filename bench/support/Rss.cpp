#include "support/Rss.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace kv36::bench {

std::uint64_t ResidentBytes() {
  // statm holds sizes in pages: total, resident, shared, ...
  std::ifstream statm("/proc/self/statm");
  std::uint64_t total = 0;
  std::uint64_t resident = 0;
  if (!(statm >> total >> resident)) throw std::runtime_error("cannot read /proc/self/statm");
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace kv36::bench
