#pragma once
// Starts the transmitter simulator (tools/kvl_sim) as a separate process for a test and talks
// to its control socket. The process ends with the object (and with the test program).
//
//   kvl::test::SimProcess sim;
//   ASSERT_TRUE(sim.start({"--device", "addr=1,model=VAQ21", "--workdir", dir, "--com", "5"}));
//   ... the program under test opens COM5 ...
//   sim.command("fault 1 silence count=2");
//   auto log = sim.log();   // requests seen, in order
//
// The bus over TCP as well: sim.start(args, kvl::test::SimGateways{}) opens both gateways on free
// loopback ports (or pass "--tcp-rtu 0" / "--tcp-mbtcp 0" yourself); tcp_rtu() and mbtcp() tell
// where they listen.
#include <cstdint>
#include <string>
#include <vector>

namespace kvl::test {

struct SimLogEntry {
  int seq = 0;
  std::int64_t t_ms = 0;  // milliseconds since the simulator started
  int addr = 0;
  int fn = 0;
  int start = 0;
  int count = 0;
  std::vector<int> values;  // written values of a function-16 request (unsigned 16-bit)
  std::string result;  // "ok", "exception:N", "silence", "bad_crc", "noise", "echo", "truncate",
                       // "vanish", "no_device", "broadcast", "bad_request_crc", "garbage",
                       // "close_mid_answer"
  std::string via = "line";  // where the request came from: "line", "tcp-rtu", "mbtcp"
};

// A TCP gateway of the simulator as bound; port 0 when it serves none.
struct SimEndpoint {
  std::string host;
  int port = 0;
};

// Which gateways start() opens, on free ports of 127.0.0.1.
struct SimGateways {
  bool tcp_rtu = true;  // --tcp-rtu: the line's bytes over TCP
  bool mbtcp = true;  // --tcp-mbtcp: Modbus TCP
  int timeout_ms = 0;  // --gateway-timeout (0: the simulator's default)
};

class SimProcess {
 public:
  SimProcess() = default;
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // Starts the simulator with these arguments (a control socket is added). Waits for its
  // READY line; false with a reason in `error` when it does not come within a few seconds.
  bool start(const std::vector<std::string>& args, std::string* error = nullptr);
  // The same, with the TCP gateways asked for.
  bool start(const std::vector<std::string>& args, const SimGateways& gateways, std::string* error = nullptr);
  // Asks the simulator to end and waits for it (killed after a second).
  void stop();
  bool running() const { return pid_ > 0; }
  int pid() const { return pid_; }

  // Slave side of the pseudo-terminal (empty after "vanish").
  const std::string& pty_path() const { return pty_path_; }
  // The gateways named in the READY line ("--tcp-rtu", "--tcp-mbtcp").
  const SimEndpoint& tcp_rtu() const { return tcp_rtu_; }
  const SimEndpoint& mbtcp() const { return mbtcp_; }

  // One control command; returns the answer line ("OK ..." or "ERR ..."), "" when the
  // simulator does not answer.
  std::string command(const std::string& line);
  bool ok(const std::string& line) { return command(line).rfind("OK", 0) == 0; }

  std::vector<SimLogEntry> log();
  void clear_log() { command("log clear"); }
  // Register values of a device as the simulator holds them.
  std::vector<int> regs(int addr, int reg, int count = 1);
  // Closes the pseudo-terminal (and its links) as if the adapter was pulled out.
  bool vanish();

  // The simulator program: $KVL_SIM if set, else the one in the build tree.
  static std::string binary_path();

 private:
  bool connect_control();
  bool read_line(int fd, std::string& buf, std::string& line, int timeout_ms);

  int pid_ = -1;
  int out_fd_ = -1;  // the simulator's standard output
  int ctl_fd_ = -1;  // control socket
  std::string out_buf_;
  std::string ctl_buf_;
  std::string dir_;  // temporary folder of the control socket
  std::string pty_path_;
  SimEndpoint tcp_rtu_;
  SimEndpoint mbtcp_;
};

}  // namespace kvl::test
