// Looks at the windows on a Wine desktop from a process of its own, as an
// accessibility tool on Windows would, and prints what it finds as JSON on
// standard output for the end-to-end tests to read.
//
//   kv36_e2e_inspector windows
//       Every visible top-level window: its handle, class, caption, owner,
//       screen rectangle, the X window Wine shows it in, and the window
//       that has the keyboard focus in its thread; with its child windows
//       (class, control id, text, screen rectangle, enabled state).
//   kv36_e2e_inspector closebox HWND
//       A screen point on the window's close box, found by hit-testing
//       the caption as the system does for a mouse click.
//   kv36_e2e_inspector idle HWND MILLISECONDS
//       Waits until the thread of the window's program has finished what
//       it does on its own and waits for input (WaitForInputIdle), as a
//       program that starts another does before it hands it any input;
//       true, or false if that did not come within the time.
//   kv36_e2e_inspector accessible HWND
//       What a screen reader reads of the window over MSAA (oleacc's
//       AccessibleObjectFromWindow for its client area): role (number and
//       oleacc's word for it), state bits, name and value (null where the
//       object has none).
//
// Texts are read with WM_GETTEXT, which the system carries across
// processes, so a control's text is exactly what it hands any other
// program.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string Handle(HWND window) {
  return std::to_string(static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
}

// The whole text a window hands out for WM_GETTEXT, however long.
std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 5000, &copied)) {
    return {};
  }
  text.resize(static_cast<size_t>(copied));
  return Utf8(text);
}

std::string ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return Utf8(name);
}

std::string Rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  char text[64];
  std::snprintf(text, sizeof text, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return text;
}

std::string Child(HWND child) {
  return "{\"hwnd\":" + Handle(child) + ",\"class\":" + Json(ClassOf(child)) +
         ",\"id\":" + std::to_string(GetDlgCtrlID(child)) + ",\"text\":" + Json(TextOf(child)) +
         ",\"rect\":" + Rect(child) + ",\"enabled\":" + (IsWindowEnabled(child) ? "true" : "false") +
         ",\"visible\":" + (IsWindowVisible(child) ? "true" : "false") + "}";
}

BOOL CALLBACK AddChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

std::string TopLevel(HWND window) {
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread);
  const auto x11 = reinterpret_cast<UINT_PTR>(GetPropA(window, "__wine_x11_whole_window"));
  std::vector<HWND> children;
  EnumChildWindows(window, AddChild, reinterpret_cast<LPARAM>(&children));
  std::string out = "{\"hwnd\":" + Handle(window) + ",\"class\":" + Json(ClassOf(window)) +
                    ",\"caption\":" + Json(TextOf(window)) + ",\"owner\":" + Handle(GetWindow(window, GW_OWNER)) +
                    ",\"rect\":" + Rect(window) + ",\"x11\":" + std::to_string(static_cast<unsigned long>(x11)) +
                    ",\"focus\":" + Handle(thread.hwndFocus) + ",\"active\":" + Handle(thread.hwndActive) +
                    ",\"children\":[";
  for (size_t i = 0; i < children.size(); ++i) {
    if (i) out += ',';
    out += Child(children[i]);
  }
  out += "]}";
  return out;
}

BOOL CALLBACK AddVisible(HWND window, LPARAM list) {
  if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

int Windows() {
  std::vector<HWND> windows;
  EnumWindows(AddVisible, reinterpret_cast<LPARAM>(&windows));
  std::string out = "[";
  for (size_t i = 0; i < windows.size(); ++i) {
    if (i) out += ',';
    out += TopLevel(windows[i]);
  }
  std::printf("%s]\n", out.c_str());
  return 0;
}

// The middle of the close box on the caption's middle row, or null.
int CloseBox(HWND window) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return 1;
  const int y = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  int first = -1;
  int last = -1;
  for (int x = r.left; x < r.right; ++x) {
    DWORD_PTR hit = 0;
    SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 5000, &hit);
    if (hit != HTCLOSE) continue;
    if (first < 0) first = x;
    last = x;
  }
  if (first < 0) {
    std::printf("null\n");
  } else {
    std::printf("[%d,%d]\n", (first + last) / 2, y);
  }
  return 0;
}

int Idle(HWND window, DWORD milliseconds) {
  DWORD process = 0;
  HANDLE handle = GetWindowThreadProcessId(window, &process)
                      ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, process)
                      : nullptr;
  const DWORD waited = handle ? WaitForInputIdle(handle, milliseconds) : WAIT_FAILED;
  const DWORD error = GetLastError();
  if (handle) CloseHandle(handle);
  if (waited == WAIT_FAILED) {
    std::fprintf(stderr, "no wait for the program of window %lu (error %lu)\n",
                 static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)), static_cast<unsigned long>(error));
    return 1;
  }
  std::printf("%s\n", waited == 0 ? "true" : "false");
  return 0;
}

std::string OptionalText(HRESULT result, BSTR text) {
  if (FAILED(result) || !text) return "null";
  std::string out = Json(Utf8(std::wstring(text, SysStringLen(text))));
  SysFreeString(text);
  return out;
}

int Accessible(HWND window) {
  CoInitialize(nullptr);
  IAccessible* object = nullptr;
  const HRESULT found =
      AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object));
  if (FAILED(found) || !object) {
    std::fprintf(stderr, "no accessible object: 0x%08lx\n", static_cast<unsigned long>(found));
    return 1;
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role;
  VariantInit(&role);
  long roleNumber = -1;
  if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) roleNumber = role.lVal;
  wchar_t roleText[128] = {};
  if (roleNumber >= 0) GetRoleTextW(static_cast<DWORD>(roleNumber), roleText, 128);
  VARIANT state;
  VariantInit(&state);
  long stateBits = -1;
  if (SUCCEEDED(object->get_accState(self, &state)) && state.vt == VT_I4) stateBits = state.lVal;
  BSTR name = nullptr;
  const HRESULT named = object->get_accName(self, &name);
  BSTR value = nullptr;
  const HRESULT valued = object->get_accValue(self, &value);
  std::printf("{\"role\":%ld,\"roleText\":%s,\"state\":%ld,\"name\":%s,\"value\":%s}\n", roleNumber,
              Json(Utf8(roleText)).c_str(), stateBits, OptionalText(named, name).c_str(),
              OptionalText(valued, value).c_str());
  object->Release();
  CoUninitialize();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "windows" && argc == 2) return Windows();
  if (command == "closebox" && argc == 3) {
    return CloseBox(reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10))));
  }
  if (command == "idle" && argc == 4) {
    return Idle(reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10))),
                static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
  }
  if (command == "accessible" && argc == 3) {
    return Accessible(reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(argv[2], nullptr, 10))));
  }
  std::fprintf(stderr, "usage: kv36_e2e_inspector windows | closebox HWND | idle HWND MILLISECONDS | accessible HWND\n");
  return 2;
}
