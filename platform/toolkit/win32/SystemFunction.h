// A function of a system library that this version of Windows may lack,
// looked up by name when the program runs, so that one program starts on
// every version: nullptr where the library or the function is missing.
#pragma once

#include <windows.h>

namespace toolkit {

template <class Function>
Function SystemFunction(HMODULE library, const char* name) {
  if (!library) return nullptr;
  // GetProcAddress hands every function out as one generic type; the
  // caller names the real one.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace toolkit
