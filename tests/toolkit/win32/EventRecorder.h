// A WinEvent hook that runs inside the test's own process, from a DLL
// (EventRecorder.cpp): under Wine a hook set out of context receives
// nothing, one set in context from a DLL does. It records the events of
// one window, as a screen reader's hook would see them.
#pragma once

#include <windows.h>

#ifdef KV36_EVENT_RECORDER_BUILD
#define KV36_EVENT_RECORDER_API extern "C" __declspec(dllexport)
#else
#define KV36_EVENT_RECORDER_API extern "C" __declspec(dllimport)
#endif

struct RecordedEvent {
  DWORD event;
  LONG object;
  LONG child;
};

// Starts recording every event of the window (and forgets what was
// recorded before); false when the hook could not be set.
KV36_EVENT_RECORDER_API BOOL StartRecordingEvents(HWND window);
KV36_EVENT_RECORDER_API void StopRecordingEvents();
// Copies up to `capacity` of the events recorded so far; how many there are.
KV36_EVENT_RECORDER_API int RecordedEvents(RecordedEvent* events, int capacity);
