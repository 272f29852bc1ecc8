// kv36.exe's manifest, as Windows reads it from the built program: laid
// out per monitor (v2, then per monitor, then at the system's scale) and
// drawn by the version 6 common controls, with its identity, level and
// supported versions kept.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "toolkit/win32/SystemFunction.h"

namespace {

// The manifest resource of the program named in KV36_EXE (a path of this
// machine's, which Wine reaches as drive Z:).
std::string ProgramManifest() {
  const char* path = std::getenv("KV36_EXE");
  if (!path) return {};
  const std::string windowsPath = std::string("Z:") + path;
  HMODULE program =
      LoadLibraryExA(windowsPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!program) return {};
  std::string text;
  if (HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
    if (bytes) text.assign(bytes, SizeofResource(program, found));
  }
  FreeLibrary(program);
  return text;
}

TEST(ProgramManifest, AsksForPerMonitorScalingAndTheSystemsLook) {
  const std::string manifest = ProgramManifest();
  ASSERT_FALSE(manifest.empty()) << "no manifest in " << (std::getenv("KV36_EXE") ? std::getenv("KV36_EXE") : "?");
  for (const char* part : {
           ">PerMonitorV2, PerMonitor</dpiAwareness>",
           "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
           "xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\"",
           "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
           "publicKeyToken=\"6595b64144ccf1df\"",
           "<assemblyIdentity type=\"win32\" name=\"KV36\"",
           "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
           "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
       }) {
    EXPECT_NE(manifest.find(part), std::string::npos) << "the manifest lacks " << part;
  }
}

// The test programs carry the same manifest: what it asks for is in force.
// (Wine takes the per-monitor form, the first of the list that it knows.)
TEST(ProgramManifest, IsInForceInAProgramThatCarriesIt) {
  using GetAwareness = DPI_AWARENESS_CONTEXT(WINAPI*)();
  using AreEqual = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto getAwareness = toolkit::SystemFunction<GetAwareness>(user32, "GetThreadDpiAwarenessContext");
  auto areEqual = toolkit::SystemFunction<AreEqual>(user32, "AreDpiAwarenessContextsEqual");
  ASSERT_TRUE(getAwareness && areEqual);
  const DPI_AWARENESS_CONTEXT awareness = getAwareness();
  EXPECT_TRUE(areEqual(awareness, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
              areEqual(awareness, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))
      << "not scaled per monitor";

  // A button's window procedure is the version 6 common controls' (in
  // comctl32), which draw it in the system's look, not user32's own.
  INITCOMMONCONTROLSEX standard{sizeof standard, ICC_STANDARD_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&standard));
  HWND button = CreateWindowExW(0, L"BUTTON", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(button, nullptr);
  HMODULE owner = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(GetWindowLongPtrW(button, GWLP_WNDPROC)), &owner);
  DestroyWindow(button);
  EXPECT_EQ(owner, GetModuleHandleW(L"comctl32.dll"));
  EXPECT_NE(owner, user32);
}

}  // namespace
