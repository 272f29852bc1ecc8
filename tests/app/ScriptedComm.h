// A serial port that behaves as a real one does and can be told to fail.
//
// It records every call, fails the call a test names, holds bytes "on the
// wire" for reads, and, like a real port's driver, throws away what it has
// received but not yet handed on when the reading handle is closed.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "serial/CommApi.h"

class ScriptedComm : public serial::CommApi {
 public:
  // Call names as recorded: "CreateFileA(read+write)", "CreateFileA(read)",
  // "CreateFileA(write)",
  // "SetupComm", "GetCommState", "BuildCommDCBA", "SetCommState",
  // "SetCommTimeouts", "ReadFile", "WriteFile", "ClearCommError",
  // "CloseHandle".
  const std::vector<std::string>& Calls() const { return calls_; }
  int CountOf(const std::string& call) const;
  void ClearCalls() { calls_.clear(); }

  // Fails the nth call (1 = the next one) of that name from now on.
  void Fail(const std::string& call, int nth = 1);
  // Fails every call of that name until told otherwise.
  void FailAlways(const std::string& call) { always_.insert(call); }
  void StopFailing() {
    always_.clear();
    pending_.clear();
  }

  // The one name the port opens by.
  std::string portName = "COM1";
  // Another program holds the port: every open fails.
  bool heldElsewhere = false;
  // The device has gone away: every open, read, write and ClearCommError
  // fails.
  bool gone = false;
  // A write hands on only this many bytes (and still says it succeeded).
  int writeLimit = -1;
  // Runs inside every WriteFile, before the bytes are taken.
  std::function<void()> onWrite;
  // Runs inside every ReadFile, before the bytes are handed on: the device
  // sending while the program reads.
  std::function<void()> onRead;

  // Line errors on the wire (serial::CE_...), for the next ClearCommError
  // to report and clear. While any is pending, a read fails if the line
  // was set to abort on errors, or if readsFailOnLineErrors says the
  // driver fails it anyway.
  void LineError(serial::DWORD errors) { lineErrors_ |= errors; }
  bool readsFailOnLineErrors = false;
  // The settings the port holds before the program sets it up, as an
  // earlier program left them.
  void LeaveLine(const serial::DCB& dcb) { line_ = dcb; }

  // Bytes the device has sent that the port has not yet handed on.
  void Arrive(const std::string& bytes) { incoming_ += bytes; }
  std::string Unread() const { return incoming_; }
  // Everything written to the port, in order.
  const std::string& Written() const { return written_; }

  // Handles open now.
  const std::set<serial::HANDLE>& OpenHandles() const { return open_; }
  // The timeouts last set on a handle.
  serial::COMMTIMEOUTS TimeoutsOf(serial::HANDLE h) const { return timeouts_.at(h); }
  // The DCB last put on the line.
  const serial::DCB& LineSettings() const { return line_; }
  // The mode text BuildCommDCBA was last given.
  const std::string& ModeText() const { return modeText_; }

  serial::HANDLE CreateFileA(serial::LPCSTR name, serial::DWORD access, serial::DWORD share,
                             serial::LPSECURITY_ATTRIBUTES security, serial::DWORD disposition,
                             serial::DWORD flags, serial::HANDLE templateFile) override;
  serial::BOOL SetupComm(serial::HANDLE h, serial::DWORD in, serial::DWORD out) override;
  serial::BOOL GetCommState(serial::HANDLE h, serial::LPDCB dcb) override;
  serial::BOOL BuildCommDCBA(serial::LPCSTR def, serial::LPDCB dcb) override;
  serial::BOOL SetCommState(serial::HANDLE h, serial::LPDCB dcb) override;
  serial::BOOL SetCommTimeouts(serial::HANDLE h, serial::LPCOMMTIMEOUTS t) override;
  serial::BOOL ReadFile(serial::HANDLE h, serial::LPVOID buffer, serial::DWORD size, serial::LPDWORD got,
                        serial::LPOVERLAPPED overlapped) override;
  serial::BOOL WriteFile(serial::HANDLE h, serial::LPCVOID buffer, serial::DWORD size, serial::LPDWORD sent,
                         serial::LPOVERLAPPED overlapped) override;
  serial::BOOL ClearCommError(serial::HANDLE h, serial::LPDWORD errors, serial::LPCOMSTAT stat) override;
  serial::BOOL CloseHandle(serial::HANDLE h) override;

 private:
  // Records the call and says whether the script fails it.
  bool Record(const std::string& call);
  bool IsOpen(serial::HANDLE h) const { return open_.count(h) != 0; }

  std::vector<std::string> calls_;
  std::map<std::string, std::vector<int>> pending_;  // calls left before each scripted failure
  std::set<std::string> always_;
  std::set<serial::HANDLE> open_;
  std::map<serial::HANDLE, bool> reading_;
  std::map<serial::HANDLE, bool> writing_;
  std::map<serial::HANDLE, serial::COMMTIMEOUTS> timeouts_;
  std::uintptr_t nextHandle_ = 100;
  std::string incoming_;
  std::string written_;
  std::string modeText_;
  serial::DWORD lineErrors_ = 0;
  serial::DCB line_{};
};
