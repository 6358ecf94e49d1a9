// A Modbus TCP server that is not ours: libmodbus serving a device's register image (functions 3
// and 16) is read with korvalis8-cli over "mbtcp:", and the saved file holds its registers.
#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFileInfo>
#include <atomic>
#include <thread>

#include "cli_fixture.h"
#include "core/common_data.h"
#include "core/conversions.h"
#include "storage/config_file.h"

namespace kvl::test {
namespace {

// libmodbus's Modbus TCP server on a free loopback port, answering from `map` in a thread until
// the object ends. One connection at a time, as a simple gateway.
class libmodbus_server {
 public:
  libmodbus_server() {
    map_ = modbus_mapping_new(0, 0, 65535, 0);
    ctx_ = modbus_new_tcp("127.0.0.1", 0);
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listen_, 4) == 0 &&
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~libmodbus_server() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) ::close(listen_);
    if (ctx_) modbus_free(ctx_);
    if (map_) modbus_mapping_free(map_);
  }
  libmodbus_server(const libmodbus_server&) = delete;
  libmodbus_server& operator=(const libmodbus_server&) = delete;

  bool ready() const { return map_ && ctx_ && port_ > 0; }
  int port() const { return port_; }
  std::uint16_t* regs() { return map_->tab_registers; }
  void start() {
    thread_ = std::thread([this] { serve(); });
  }
  int requests() const { return requests_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int s = listen_;
      if (modbus_tcp_accept(ctx_, &s) < 0) continue;  // libmodbus takes the connection as its socket
      modbus_set_indication_timeout(ctx_, 0, 100000);
      std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
      while (!stop_) {
        const int n = modbus_receive(ctx_, query);
        if (n > 0) {
          ++requests_;
          modbus_reply(ctx_, query, n, map_);
        } else if (n < 0 && errno != ETIMEDOUT) {
          break;  // the client closed the connection
        }
      }
      modbus_close(ctx_);
    }
  }

  modbus_mapping_t* map_ = nullptr;
  modbus_t* ctx_ = nullptr;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// Catches: a Modbus TCP framing that only works with our own simulator's gateway (header
// fields, transaction ids, unit identifier, lengths as another implementation writes them).
TEST_F(CliTest, LibmodbusServerIsReadIntoAFileThatHoldsItsRegisters) {
  // A real device's register image, taken from the simulator, with a few marked values.
  ASSERT_TRUE(start_sim({"addr=1,model=VAQ21,serial=12345678,tag=FREMD,text=Von%20libmodbus"}));
  libmodbus_server server;
  ASSERT_TRUE(server.ready());
  for (int start = 0; start < 3000; start += 100) {
    const std::vector<int> v = sim_.regs(1, start, 100);
    ASSERT_EQ(v.size(), 100u) << start;
    for (int i = 0; i < 100; ++i) server.regs()[start + i] = static_cast<std::uint16_t>(v[static_cast<size_t>(i)]);
  }
  sim_.stop();  // only libmodbus answers from here on
  server.regs()[1109] = 1234;
  server.regs()[1110] = 4321;
  server.start();

  const QString port = QStringLiteral("mbtcp:127.0.0.1:%1").arg(server.port());
  const cli_result r = run({"read", "--port", port, "--addr", "1", "-o", file("fremd.vaq")});
  ASSERT_EQ(r.code, 0) << r;
  EXPECT_GT(server.requests(), 3);
  ASSERT_TRUE(load_config_file(file("fremd.vaq")));
  EXPECT_EQ(common_setup.comment_str, "Von libmodbus");
  for (int a = 1000; a < 1125; ++a)
    EXPECT_EQ(reg_low16(dev_regs[static_cast<size_t>(a)]), static_cast<std::int16_t>(server.regs()[a])) << a;
  EXPECT_EQ(reg_low16(dev_regs[1109]), 1234);
  EXPECT_EQ(reg_low16(dev_regs[1110]), 4321);
}

}  // namespace
}  // namespace kvl::test
