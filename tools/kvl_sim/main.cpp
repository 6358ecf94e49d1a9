// Transmitter simulator: answers as one or more transmitters on a pseudo-terminal.
#include <cstdio>

#include "sim_server.h"

int main(int argc, char** argv) {
  kvl::sim::ServerOptions opt;
  std::string message;
  if (!kvl::sim::parse_command_line(argc, argv, opt, message)) {
    // parse_command_line fails both on bad arguments and on a help request; help is told apart by
    // its text, so it goes to stdout with status 0.
    const bool help = message == kvl::sim::usage_text();
    std::fprintf(help ? stdout : stderr, "%s\n", message.c_str());
    return help ? 0 : 2;
  }
  kvl::sim::SimServer server(std::move(opt));
  std::string error;
  if (!server.start(error)) {
    std::fprintf(stderr, "kvl_simulator: %s\n", error.c_str());
    return 2;
  }
  // The status run returns becomes the exit status.
  return server.run();
}
