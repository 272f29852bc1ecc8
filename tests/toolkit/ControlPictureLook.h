// What both backends' line views must show of a line of control and data
// bytes: each control byte on the light paper of its own, its picture at
// least as tall as a digit's ink; each data byte on the view's paper.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/ControlPicture.h"

namespace picture_look {

// A digit first, to measure the others by.
inline const std::string kLine("0\rA\n\x1B" "7\x7F\x00 ", 9);

// What a cell of the view's first row shows, as a backend reads its pixels.
struct CellLook {
  int paperPixels = 0;  // pixels of exactly kControlPaper
  int inkHeight = 0;    // from the first to the last row with ink
};

// Follows a row of a cell's pixels: counts the paper, and the rows with ink.
class CellReader {
 public:
  void Pixel(int y, bool isPaper, bool isInk) {
    if (isPaper) ++look_.paperPixels;
    if (!isInk) return;
    if (firstInk_ < 0) firstInk_ = y;
    look_.inkHeight = y - firstInk_ + 1;
  }
  CellLook Look() const { return look_; }

 private:
  CellLook look_;
  int firstInk_ = -1;
};

inline void ExpectControlBytesStandOut(const std::function<CellLook(int column)>& lookAt) {
  const int digitHeight = lookAt(0).inkHeight;
  ASSERT_GT(digitHeight, 0);
  for (int column = 0; column < static_cast<int>(kLine.size()); ++column) {
    const auto byte = static_cast<std::uint8_t>(kLine[static_cast<std::size_t>(column)]);
    const CellLook look = lookAt(column);
    if (toolkit::IsControlByte(byte)) {
      EXPECT_GT(look.paperPixels, 0) << "column " << column;
      EXPECT_GE(look.inkHeight, digitHeight) << "column " << column;
    } else {
      EXPECT_EQ(look.paperPixels, 0) << "column " << column;
    }
  }
}

}  // namespace picture_look
