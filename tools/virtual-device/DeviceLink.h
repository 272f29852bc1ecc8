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

  // Removes the link if remove() has not. Errors are not reported here:
  // this runs only when another failure is already being reported.
  ~DeviceLink();

  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Removes the link, unless it is already gone or now names something else
  // (another device has taken the path over). Throws DeviceError if the
  // link cannot be removed.
  void remove();

 private:
  // True if the path still holds the link this object made, false if it is
  // gone or holds something else (another device may have taken the path
  // over). Throws DeviceError if it cannot tell.
  bool stillOurs() const;

  std::string path_;
  std::string target_;
  bool removed_ = false;
};

}  // namespace vdev
