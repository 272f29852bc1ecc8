// The main of every test program that makes windows: Qt's offscreen
// platform unless another is asked for, one application object, and a
// title for message boxes as the program has.
#include <gtest/gtest.h>

#include <cstdlib>

#include "toolkit/TApplication.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  ::testing::InitGoogleTest(&argc, argv);
  toolkit::TApplication app(argc, argv);
  app.SetTitle("KV36");
  return RUN_ALL_TESTS();
}
