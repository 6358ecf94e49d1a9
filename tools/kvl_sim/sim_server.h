#pragma once
// The process shell around the bus: a pseudo-terminal as the serial line (linked as
// "<workdir>/ports/COM<n>" and/or at given paths), wire timing, the TCP gateways to the same bus,
// the control socket and standard-input commands, all in one poll loop.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim_bus.h"
#include "sim_control.h"
#include "sim_gateway.h"

namespace kvl::sim {

struct ServerOptions {
  std::string workdir;  // with com > 0: link "<workdir>/ports/COM<com>"
  int com = 0;
  std::vector<std::string> links;  // further symbolic links to the line
  std::string control_path;  // Unix socket for commands ("" = none)
  bool use_stdin = false;  // commands on standard input; end of input ends the program
  std::vector<std::string> startup;  // command lines run before the line opens
  int frame_gap_ms = 15;  // a pause that ends a frame of unknown layout
  std::string tcp_rtu;  // "[HOST:]PORT" of the transparent gateway ("" = none)
  std::string tcp_mbtcp;  // "[HOST:]PORT" of the Modbus TCP gateway ("" = none)
};

// Parses the command line into options; false with a message (or the help text) on error.
bool parse_command_line(int argc, char** argv, ServerOptions& opt, std::string& message);
std::string usage_text();

class SimServer : public ShellHooks {
 public:
  explicit SimServer(ServerOptions opt);
  ~SimServer() override;

  bool start(std::string& error);  // runs the start-up commands, opens and links the line
  int run();  // until "quit", end of standard input or SIGTERM/SIGINT

  SimBus& bus() { return bus_; }
  WireOptions& wire() { return wire_; }

  std::string line_path() const override { return slave_path_; }
  bool close_line() override;
  bool reopen_line(std::string& error) override;
  void quit() override { quit_ = true; }

 private:
  bool open_line(std::string& error);
  void link_line();
  void unlink_line();
  void on_line_readable();
  void send_reply(const Reply& r, double frame_start_ms);
  void write_line(const std::uint8_t* data, std::size_t n);
  void serve_client(std::size_t index);
  double now_precise() const;
  std::int64_t now_ms() const { return static_cast<std::int64_t>(now_precise()); }

  ServerOptions opt_;
  SimBus bus_;
  WireOptions wire_;
  SimControl control_;
  int master_ = -1;
  int slave_ = -1;  // held open so the line never hangs up between the tool's opens
  std::string slave_path_;
  std::vector<std::string> made_links_;
  int listen_ = -1;
  struct Client {
    int fd;
    std::string buf;
  };
  std::vector<Client> clients_;
  std::vector<std::unique_ptr<Gateway>> gateways_;
  std::string stdin_buf_;
  bool quit_ = false;
  std::int64_t t0_ns_ = 0;
};

}  // namespace kvl::sim
