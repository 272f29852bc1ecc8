// A pseudo-terminal for tests: its slave stands in for a serial port and
// its master for the device at the other end of the line.
//
//   kv36::test::Pty pty;                      // KV36_COM1 is now the slave
//   ... the code under test opens "COM1" and writes "hi" ...
//   EXPECT_EQ(pty.readMaster(2, 1s), "hi");   // what went down the line
//   pty.writeMaster("ok");                    // what the device sends back
//   termios line = pty.slaveSettings();       // how the port was set up
//
// Linux facts the helper deals with:
//   - By default no descriptor of the slave stays open, so the code under
//     test can take the port exclusively. Slave::HeldOpen keeps one open for
//     as long as the Pty lives, as a device emulator needs: while no process
//     has the slave open, reads on the master fail with EIO and poll() says
//     POLLHUP. readMaster() takes both as "nothing yet".
//   - tcgetattr() on the master returns the slave's settings, whether or not
//     the slave is open, so slaveSettings() works after the port has closed.
//   - Closing the master hangs the slave up, as unplugging a USB adapter
//     does to a real port.
//
// Failures of the helper itself throw std::runtime_error, naming the call
// and the reason; GoogleTest reports them as failed tests.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kv36::test {

class Pty {
 public:
  enum class Slave { Closed, HeldOpen };

  // Opens a pseudo-terminal and sets the environment variable `variable`
  // to its slave's path. The master is non-blocking.
  explicit Pty(Slave slave = Slave::Closed, std::string variable = "KV36_COM1");
  // Closes what is still open and gives the variable back its old value
  // (or unsets it).
  ~Pty();

  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // The slave's path, such as /dev/pts/3.
  const std::string& slavePath() const { return slavePath_; }
  // The master's descriptor; -1 after closeMaster().
  int master() const { return master_; }
  // The slave descriptor kept open by Slave::HeldOpen; -1 otherwise.
  int heldSlave() const { return heldSlave_; }

  // Reads from the master until `count` bytes have arrived or `limit` has
  // passed, and returns what arrived (fewer than count on time-out).
  std::string readMaster(std::size_t count, std::chrono::milliseconds limit);
  // Writes every byte to the master, for the slave to read; throws when
  // they cannot all be written within a second.
  void writeMaster(std::string_view bytes);
  // The slave's line settings, read through the master.
  termios slaveSettings() const;
  // Closes the master, which hangs the slave up.
  void closeMaster();

 private:
  int master_ = -1;
  int heldSlave_ = -1;
  std::string slavePath_;
  std::string variable_;
  std::optional<std::string> previousValue_;
};

}  // namespace kv36::test
