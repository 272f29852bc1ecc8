#include "toolkit/win32/FormWindow.h"

#include <commctrl.h>

#include "toolkit/Dialogs.h"
#include "toolkit/TForm.h"
#include "toolkit/win32/ControlImpl.h"
#include "toolkit/win32/FormScaling.h"
#include "toolkit/win32/Windows.h"

namespace toolkit {
namespace {

FormImpl* FormOf(HWND window) { return reinterpret_cast<FormImpl*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

void OnCommand(LPARAM control, WPARAM wParam) {
  // The ids IDOK and IDCANCEL that dialog navigation sends for Enter and
  // Escape name no control of ours: those keys do nothing on a form.
  if (ControlImpl* impl = ControlOf(reinterpret_cast<HWND>(control))) impl->Command(HIWORD(wParam));
}

LRESULT OnControlColor(FormImpl& form, HDC dc, HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ControlImpl* impl = ControlOf(control)) {
    if (HBRUSH brush = impl->StaticColors(dc, form)) return reinterpret_cast<LRESULT>(brush);
  }
  return DefWindowProcW(form.hwnd, message, wParam, lParam);
}

void OnEraseBackground(FormImpl& form, HDC dc) {
  RECT client;
  GetClientRect(form.hwnd, &client);
  FillRect(dc, &client, form.background);
}

// A close asked from outside (the task bar, a task manager, the session)
// while a box is up waits: the boxes go first, one after the other, as a
// user would answer them, so that the code waiting on each carries on.
void OnCloseRequest(FormImpl& form) {
  if (MessageBoxShowing()) {
    if (HWND box = TopMessageBox()) PostMessageW(box, WM_COMMAND, IDOK, 0);
    PostMessageW(form.hwnd, WM_CLOSE, 0, 0);
    return;
  }
  CloseForm(form);
}

// The session ends once this returns: the form closes now, as by its close
// box, so that what it holds is released.
void OnEndSession(FormImpl& form, bool ending) {
  if (ending && IsWindowVisible(form.hwnd)) CloseForm(form);
}

// A plain window does not keep its focused control across deactivation as
// a dialog does; without this a message box would leave the focus nowhere.
void OnActivate(FormImpl& form, WORD state) {
  if (state == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(form.hwnd, focus)) form.lastFocus = focus;
    return;
  }
  HWND target = form.lastFocus;
  if (!target || !IsWindow(target) || !IsChild(form.hwnd, target)) {
    target = GetNextDlgTabItem(form.hwnd, nullptr, FALSE);
  }
  if (target) SetFocus(target);
}

// Before the window moves to a monitor of another scale, the system asks
// what size it will want there: the stored client area at that scale.
void OnQueryScaledSize(const FormImpl& form, UINT dpi, SIZE& size) { size = FormSizeAt(form, dpi); }

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  FormImpl* form = FormOf(hwnd);
  if (!form) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      OnCommand(lParam, wParam);
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnControlColor(*form, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message,
                            wParam, lParam);
    case WM_ERASEBKGND:
      OnEraseBackground(*form, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_ACTIVATE:
      OnActivate(*form, LOWORD(wParam));
      return 0;
    case WM_SETFOCUS:
      OnActivate(*form, WA_ACTIVE);
      return 0;
    case WM_CLOSE:
      OnCloseRequest(*form);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      OnEndSession(*form, wParam != 0);
      return 0;
    case WM_GETDPISCALEDSIZE:
      OnQueryScaledSize(*form, LOWORD(wParam), *reinterpret_cast<SIZE*>(lParam));
      return TRUE;
    case WM_DPICHANGED:
      RescaleForm(*form, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

const wchar_t* FormClassName() {
  static const wchar_t* name = [] {
    // The buttons, labels and edits in the system's current look, where
    // the program's manifest asks for the common controls that draw it.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW cls = {};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = FormProc;
    cls.hInstance = Instance();
    cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    cls.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1));
    if (!cls.hIcon) cls.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    cls.lpszClassName = L"KV36Form";
    RegisterClassExW(&cls);
    return cls.lpszClassName;
  }();
  return name;
}

HWND CreateFormWindow(FormImpl& form) {
  return CreateWindowExW(WS_EX_CONTROLPARENT, FormClassName(), L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, Instance(),
                         &form);
}

void CloseForm(FormImpl& form) {
  TCloseAction action = TCloseAction::caHide;
  if (form.form->OnClose) form.form->OnClose(form.form, action);
  if (action == TCloseAction::caNone) return;
  ShowWindow(form.hwnd, SW_HIDE);
  if (MainFormRunning() && MainForm() == &form) PostQuitMessage(0);
}

}  // namespace toolkit
