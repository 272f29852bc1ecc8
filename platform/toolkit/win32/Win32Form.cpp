#include <algorithm>
#include <climits>

#include "toolkit/TControl.h"
#include "toolkit/TForm.h"
#include "toolkit/TabOrder.h"
#include "toolkit/win32/ControlImpl.h"
#include "toolkit/win32/Dpi.h"
#include "toolkit/win32/FormScaling.h"
#include "toolkit/win32/FormWindow.h"
#include "toolkit/win32/Text.h"
#include "toolkit/win32/Windows.h"

namespace toolkit {

// Dialog navigation moves the focus through the children in their z-order,
// so the controls that take part are put there in their tab order, ahead
// of the rest.
void ApplyTabOrder(const std::vector<TControl*>& controls) {
  std::vector<TControl*> ordered = controls;
  auto rank = [](const TControl* c) { return c->TabOrder() < 0 ? INT_MAX : c->TabOrder(); };
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&rank](const TControl* a, const TControl* b) { return rank(a) < rank(b); });
  HWND after = HWND_TOP;
  for (TControl* control : ordered) {
    SetWindowPos(control->Impl().hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control->Impl().hwnd;
  }
}

namespace {

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

}  // namespace

TForm::TForm(std::string_view storedForm) : storedForm_(storedForm), impl_(std::make_unique<FormImpl>()) {
  impl_->form = this;
  impl_->background = GetSysColorBrush(COLOR_BTNFACE);
  impl_->backgroundColor = GetSysColor(COLOR_BTNFACE);
  impl_->hwnd = CreateFormWindow(*impl_);
  impl_->dpi = DpiOfWindow(impl_->hwnd);
  AddLiveForm(impl_.get());
}

TForm::~TForm() {
  // Controls first: their windows are the form's children.
  components_.clear();
  RemoveLiveForm(impl_.get());
  DestroyWindow(impl_->hwnd);
}

std::string TForm::Caption() const {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(impl_->hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(impl_->hwnd, text.data(), static_cast<int>(text.size()))));
  return TextFromWide(text);
}
void TForm::SetCaption(const std::string& caption) { SetWindowTextW(impl_->hwnd, TextToWide(caption).c_str()); }

// The window's position is in the system's coordinates. Its size is the
// stored outer size, at 96 dots per inch: the client area within it is laid
// out at the window's scale, inside the frame the system draws there.
int TForm::Left() const { return WindowRect(impl_->hwnd).left; }
int TForm::Top() const { return WindowRect(impl_->hwnd).top; }
int TForm::Width() const { return impl_->storedSize.cx; }
int TForm::Height() const { return impl_->storedSize.cy; }
void TForm::SetLeft(int left) {
  SetWindowPos(impl_->hwnd, nullptr, left, Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void TForm::SetTop(int top) {
  SetWindowPos(impl_->hwnd, nullptr, Left(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void TForm::SetWidth(int width) {
  impl_->storedSize.cx = width;
  PlaceForm(*impl_);
}
void TForm::SetHeight(int height) {
  impl_->storedSize.cy = height;
  PlaceForm(*impl_);
}

// The form's font is what its controls start with; the window itself draws
// no text.
void TForm::SetFont(const TFont& font) { font_ = font; }

void TForm::SetColor(TColor color) {
  const int index = color == TColor::clBtnFace ? COLOR_BTNFACE : COLOR_WINDOW;
  impl_->background = GetSysColorBrush(index);
  impl_->backgroundColor = GetSysColor(index);
  InvalidateRect(impl_->hwnd, nullptr, TRUE);
}

bool TForm::Visible() const { return IsWindowVisible(impl_->hwnd) != FALSE; }

void TForm::Show() {
  ShowWindow(impl_->hwnd, impl_->shownOnce ? SW_SHOW : SW_SHOWNORMAL);
  SetForegroundWindow(impl_->hwnd);
  UpdateWindow(impl_->hwnd);
  if (!impl_->shownOnce) {
    impl_->shownOnce = true;
    // OnShow runs once the window is on screen, so focus set there sticks.
    if (OnShow) OnShow(this);
  }
}

void TForm::Close() { CloseForm(*impl_); }

}  // namespace toolkit
