// Measures what the received view's poll costs on Windows: the rewrite of
// the last of 65 000 lines of 34 bytes, on a plain EDIT (the selection
// moved to the last line and replaced, as an EDIT takes changes), through
// an editable memo's Lines on its EDIT, and on the line view, with and
// without the repaint that follows. A measurement, not
// a test: run it under Wine, on an X display for the repaint to be real.
// usage: toolkit_rewrite_cost.exe [LINES] [ROUNDS]
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestForm.h"
#include "toolkit/TApplication.h"
#include "toolkit/win32/ControlImpl.h"
#include "toolkit/win32/Fonts.h"
#include "toolkit/win32/LineView.h"

namespace {

double Now() {
  static const double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / perMs;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// A received line as the program lays it out: two spaces, 32 characters.
std::string Line(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "  line %07d abcdefghijklmnopqrst", n);
  return std::string(text).substr(0, 34);
}

struct Figures {
  double median;
  double worst;
};

Figures Measure(int rounds, const std::function<void(int)>& once) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const double start = Now();
    once(i);
    times.push_back(Now() - start);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

HWND MakeEdit(HWND parent, HFONT font) {
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                  ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                              8, 8, 409, 177, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return edit;
}

void ReplaceLastLineOfEdit(HWND edit, const std::wstring& with) {
  const LRESULT lines = SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
  const LRESULT begin = SendMessageW(edit, EM_LINEINDEX, lines - 1, 0);
  const LRESULT length = SendMessageW(edit, EM_LINELENGTH, begin, 0);
  SendMessageW(edit, EM_SETSEL, begin, begin + length);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(with.c_str()));
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The process's committed memory, in MB.
double CommittedMb() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<double>(counters.PagefileUsage) / (1024.0 * 1024.0);
}

void Report(const char* what, const Figures& f) {
  std::printf("%-44s median %7.3f ms   worst %7.3f ms\n", what, f.median, f.worst);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 65000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 30;
  toolkit::TApplication app(argc, argv);
  auto form = toolkit::CreateForm<TTestForm>();
  form->SetWidth(900);
  form->SetHeight(260);
  form->Show();
  Pump();
  HWND parent = form->Impl().hwnd;
  toolkit::TFont courier;
  courier.Name = "Courier New";
  courier.Height = -16;
  HFONT font = toolkit::FontHandle(courier, 96);

  std::printf("%d lines of 34 bytes, %d rounds each\n", lines, rounds);

  // The EDIT, filled at once.
  const double beforeEdit = CommittedMb();
  HWND edit = MakeEdit(parent, font);
  {
    std::wstring all;
    for (int i = 0; i < lines; ++i) {
      if (i > 0) all += L"\r\n";
      all += Wide(Line(i));
    }
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(all.c_str()));
    SendMessageW(edit, EM_SETSEL, all.size(), all.size());
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    UpdateWindow(edit);
  }
  std::printf("EDIT holding the lines: %.1f MB more committed memory\n", CommittedMb() - beforeEdit);
  const std::wstring same = Wide(Line(lines - 1));
  const std::wstring other = Wide(Line(lines));
  auto editRewrite = [&](bool changed, bool repaint) {
    return [&, changed, repaint](int i) {
      ReplaceLastLineOfEdit(edit, changed && i % 2 == 0 ? other : same);
      if (repaint) UpdateWindow(edit);
    };
  };
  Report("EDIT, same text, no repaint", Measure(rounds, editRewrite(false, false)));
  UpdateWindow(edit);
  Report("EDIT, same text, with repaint", Measure(rounds, editRewrite(false, true)));
  Report("EDIT, changed text, no repaint", Measure(rounds, editRewrite(true, false)));
  UpdateWindow(edit);
  Report("EDIT, changed text, with repaint", Measure(rounds, editRewrite(true, true)));
  DestroyWindow(edit);
  Pump();

  // The same through a memo's Lines on an EDIT (the editable memo, not
  // wrapping), which finds its lines in the EDIT's text at every call.
  {
    toolkit::TMemo& typed = *form->meTyped;
    typed.SetWordWrap(false);
    typed.SetScrollBars(toolkit::TScrollStyle::ssBoth);
    SetWindowPos(typed.Impl().hwnd, nullptr, 8, 8, 409, 177, SWP_NOZORDER);
    typed.SetFont(courier);
    std::wstring all;
    for (int i = 0; i < lines; ++i) {
      if (i > 0) all += L"\r\n";
      all += Wide(Line(i));
    }
    SendMessageW(typed.Impl().hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(all.c_str()));
    UpdateWindow(typed.Impl().hwnd);
    const std::string sameLine = Line(lines - 1);
    Report("EDIT memo's Lines, same text, no repaint", Measure(rounds, [&](int) {
             typed.Lines().Delete(typed.Lines().Count() - 1);
             typed.Lines().Add(sameLine);
           }));
    SetWindowTextW(typed.Impl().hwnd, L"");
    Pump();
  }

  // The line view, as the read-only memo has it.
  toolkit::TMemo& memo = *form->meShown;
  SetWindowPos(memo.Impl().hwnd, nullptr, 8, 8, 409, 177, SWP_NOZORDER);
  memo.SetFont(courier);
  memo.Lines().Clear();
  Pump();
  const double beforeView = CommittedMb();
  for (int i = 0; i < lines; ++i) memo.Lines().Add(Line(i));
  Pump();
  std::printf("line view holding the lines: %.1f MB more committed memory\n", CommittedMb() - beforeView);
  UpdateWindow(memo.Impl().hwnd);
  const std::string sameBytes = Line(lines - 1);
  const std::string otherBytes = Line(lines);
  auto viewRewrite = [&](bool changed, bool repaint) {
    return [&, changed, repaint](int i) {
      memo.Lines().Delete(memo.Lines().Count() - 1);
      memo.Lines().Add(changed && i % 2 == 0 ? otherBytes : sameBytes);
      // The view takes the change in from its queue; drawing waits for
      // the repaint.
      MSG msg;
      while (PeekMessageW(&msg, memo.Impl().hwnd, toolkit::LineView::kApplyChanges,
                          toolkit::LineView::kApplyChanges, PM_REMOVE)) {
        DispatchMessageW(&msg);
      }
      if (repaint) UpdateWindow(memo.Impl().hwnd);
    };
  };
  Report("line view, same text, no repaint", Measure(rounds, viewRewrite(false, false)));
  Report("line view, same text, with repaint", Measure(rounds, viewRewrite(false, true)));
  Report("line view, changed text, no repaint", Measure(rounds, viewRewrite(true, false)));
  UpdateWindow(memo.Impl().hwnd);
  Report("line view, changed text, with repaint", Measure(rounds, viewRewrite(true, true)));
  return 0;
}
