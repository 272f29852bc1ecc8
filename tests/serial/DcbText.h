// Every field of a DCB as text, so that a test can compare two DCBs and a
// failure shows which fields differ.
#pragma once

#include <sstream>
#include <string>

#include "serial/CommApi.h"

namespace kv36::test {

inline std::string dcbText(const serial::DCB& d) {
  std::ostringstream out;
  out << "DCBlength=" << d.DCBlength << " BaudRate=" << d.BaudRate << " fBinary=" << d.fBinary
      << " fParity=" << d.fParity << " fOutxCtsFlow=" << d.fOutxCtsFlow
      << " fOutxDsrFlow=" << d.fOutxDsrFlow << " fDtrControl=" << d.fDtrControl
      << " fDsrSensitivity=" << d.fDsrSensitivity << " fTXContinueOnXoff=" << d.fTXContinueOnXoff
      << " fOutX=" << d.fOutX << " fInX=" << d.fInX << " fErrorChar=" << d.fErrorChar
      << " fNull=" << d.fNull << " fRtsControl=" << d.fRtsControl
      << " fAbortOnError=" << d.fAbortOnError << " fDummy2=" << d.fDummy2
      << " wReserved=" << d.wReserved << " XonLim=" << d.XonLim << " XoffLim=" << d.XoffLim
      << " ByteSize=" << int{d.ByteSize} << " Parity=" << int{d.Parity}
      << " StopBits=" << int{d.StopBits} << " XonChar=" << int{d.XonChar}
      << " XoffChar=" << int{d.XoffChar} << " ErrorChar=" << int{d.ErrorChar}
      << " EofChar=" << int{d.EofChar} << " EvtChar=" << int{d.EvtChar}
      << " wReserved1=" << d.wReserved1;
  return out.str();
}

}  // namespace kv36::test
