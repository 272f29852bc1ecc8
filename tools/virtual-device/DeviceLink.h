// The symbolic link that tells programs where the device is: a fixed path,
// such as /tmp/kv36-dev, naming the pseudo-terminal's slave.
#pragma once

#include <string>

namespace vdev {

class DeviceLink {
 public:
  // Creates the link at `path`, pointing to `target`. A symbolic link
  // already there is taken to be left over from an earlier run and is
  // replaced; anything else there is left alone and the link is refused.
  // Throws DeviceError naming the path and the reason.
  DeviceLink(std::string path, std::string target);

  // Removes the link if remove() has not; errors are not reported here,
  // since this runs while another failure is being reported.
  ~DeviceLink();

  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Removes the link, unless it is already gone or now names something else
  // (another device has taken the path over). Throws DeviceError if the
  // link cannot be removed.
  void remove();

 private:
  // True if the link still names target_. When false, errno says why: 0 if
  // it names something else, otherwise readlink()'s error.
  bool pointsToTarget() const;

  std::string path_;
  std::string target_;
  bool removed_ = false;
};

}  // namespace vdev
