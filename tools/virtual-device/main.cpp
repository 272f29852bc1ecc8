// kv36-virtual-device: a simulated serial device for trying KV36 without
// hardware. See Options.h for the command line and CommandInterpreter.h for
// what the device answers.
#include <exception>
#include <iostream>
#include <optional>

#include "DeviceError.h"
#include "DeviceLink.h"
#include "DeviceLoop.h"
#include "Options.h"
#include "PseudoTerminal.h"
#include "SignalPipe.h"

namespace {

constexpr const char* kProgram = "kv36-virtual-device";

int run(const vdev::Options& options) {
  // The handlers come first, so that a stop signal during the set-up still
  // ends in a clean stop.
  vdev::SignalPipe signals;
  vdev::PseudoTerminal terminal;
  std::optional<vdev::DeviceLink> link;
  if (!options.linkPath.empty()) link.emplace(options.linkPath, terminal.slavePath());
  if (options.printPath) {
    std::cout << terminal.slavePath() << std::endl;
    if (!std::cout) throw vdev::DeviceError("cannot print the device's path on standard output");
  }
  if (options.verbose) {
    std::cerr << kProgram << ": serving " << terminal.slavePath();
    if (link) std::cerr << " as " << options.linkPath;
    std::cerr << '\n';
  }
  vdev::runDevice(terminal, signals, options.verbose);
  if (link) link->remove();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  vdev::Options options;
  try {
    options = vdev::parseOptions(argc, argv);
  } catch (const vdev::UsageError& error) {
    std::cerr << kProgram << ": " << error.what() << "\nTry '" << kProgram << " --help'.\n";
    return 2;
  }
  if (options.help) {
    std::cout << vdev::usageText();
    return 0;
  }
  try {
    return run(options);
  } catch (const std::exception& error) {
    std::cerr << kProgram << ": " << error.what() << '\n';
    return 1;
  }
}
