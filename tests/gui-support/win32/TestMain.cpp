// The main of every test program that makes windows: one application
// object, and a title for message boxes as the program has.
#include <gtest/gtest.h>

#include "toolkit/TApplication.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  toolkit::TApplication app(argc, argv);
  app.SetTitle("KV36");
  return RUN_ALL_TESTS();
}
