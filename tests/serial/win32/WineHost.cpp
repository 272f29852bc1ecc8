#include "WineHost.h"

#include <windows.h>

// Wine's ntdll exports wine_get_version; Windows' does not.
bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
