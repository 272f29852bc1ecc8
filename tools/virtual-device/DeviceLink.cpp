#include "DeviceLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "DeviceError.h"

namespace vdev {

DeviceLink::DeviceLink(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target)) {
  struct stat existing {};
  if (lstat(path_.c_str(), &existing) == 0) {
    if (!S_ISLNK(existing.st_mode))
      throw DeviceError(systemError("cannot create link " + path_, EEXIST).what() +
                        std::string(" (not a symlink)"));
    if (unlink(path_.c_str()) != 0) throw systemError("cannot replace the old link " + path_);
  } else if (errno != ENOENT) {
    throw systemError("cannot create link " + path_);
  }
  if (symlink(target_.c_str(), path_.c_str()) != 0)
    throw systemError("cannot create link " + path_);
}

DeviceLink::~DeviceLink() {
  if (!removed_ && pointsToTarget()) unlink(path_.c_str());
}

void DeviceLink::remove() {
  removed_ = true;
  if (!pointsToTarget()) {
    // Gone already, taken over by another device, or replaced by something
    // that is not a link: not ours to remove.
    if (errno == 0 || errno == ENOENT || errno == EINVAL) return;
    throw systemError("cannot check link " + path_);
  }
  if (unlink(path_.c_str()) != 0) throw systemError("cannot remove link " + path_);
}

bool DeviceLink::pointsToTarget() const {
  std::vector<char> buffer(target_.size() + 2);
  ssize_t length = readlink(path_.c_str(), buffer.data(), buffer.size());
  if (length < 0) return false;
  errno = 0;
  return std::string(buffer.data(), static_cast<std::size_t>(length)) == target_;
}

}  // namespace vdev
