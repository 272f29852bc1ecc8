// What the received view shows after its banner: the bytes of each line,
// the margin left out, in order, as the device sent them.
#pragma once

#include <string>

#include "KV36u1.h"

inline std::string ShownSinceBanner(const TKV36f1& form) {
  std::string shown;
  const toolkit::TStrings& lines = form.meRecd->Lines();
  for (int i = 1; i < lines.Count(); ++i) {
    const std::string line = lines[i];
    if (line.size() > 2) shown += line.substr(2);
  }
  return shown;
}
