// A line store holding the given rows with their changes already taken, as
// a view holds them once it has shown them.
#pragma once

#include <string>
#include <vector>

#include "toolkit/LineStore.h"

inline toolkit::LineStore StoreOf(const std::vector<std::string>& rows) {
  toolkit::LineStore store;
  for (const std::string& row : rows) store.Add(row);
  store.TakeChanges();
  return store;
}
