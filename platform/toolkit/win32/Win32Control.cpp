#include "toolkit/TControl.h"
#include "toolkit/TForm.h"
#include "toolkit/win32/ControlImpl.h"
#include "toolkit/win32/Fonts.h"

namespace toolkit {
namespace {

constexpr const wchar_t* kControlProp = L"kv36.control";

RECT BoundsOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace

ControlImpl::~ControlImpl() {
  if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
}

void ControlImpl::Attach(HWND window) {
  hwnd = window;
  SetPropW(window, kControlProp, this);
}

ControlImpl* ControlOf(HWND window) {
  return window ? static_cast<ControlImpl*>(GetPropW(window, kControlProp)) : nullptr;
}

TControl::TControl(TForm* owner, std::unique_ptr<ControlImpl> impl)
    : TComponent(owner), impl_(std::move(impl)), font_(owner->Font()) {
  SendMessageW(impl_->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(font_)), FALSE);
}

TControl::~TControl() = default;

int TControl::Left() const { return BoundsOf(impl_->hwnd).left; }
int TControl::Top() const { return BoundsOf(impl_->hwnd).top; }
int TControl::Width() const {
  RECT r = BoundsOf(impl_->hwnd);
  return r.right - r.left;
}
int TControl::Height() const {
  RECT r = BoundsOf(impl_->hwnd);
  return r.bottom - r.top;
}
void TControl::SetBounds(int left, int top, int width, int height) {
  MoveWindow(impl_->hwnd, left, top, width, height, TRUE);
  BoundsChanged();
}

bool TControl::Enabled() const { return IsWindowEnabled(impl_->hwnd) != FALSE; }
void TControl::SetEnabled(bool enabled) { EnableWindow(impl_->hwnd, enabled); }

bool TControl::TabStop() const { return (GetWindowLongW(impl_->hwnd, GWL_STYLE) & WS_TABSTOP) != 0; }
void TControl::SetTabStop(bool tabStop) {
  LONG style = GetWindowLongW(impl_->hwnd, GWL_STYLE);
  SetWindowLongW(impl_->hwnd, GWL_STYLE, tabStop ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  SendMessageW(impl_->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(font)), TRUE);
  FontChanged();
}

void TControl::SetFocus() { ::SetFocus(impl_->hwnd); }
bool TControl::Focused() const { return GetFocus() == impl_->hwnd; }

}  // namespace toolkit
