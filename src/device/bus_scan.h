#pragma once
// The walk of the bus scan over the Modbus addresses 1 to 247 (or a narrower range of them): each
// address is asked for its identification (registers 0..2) and, when it answers, for its tag and
// serial number (registers 1119..1126). The dialog shows what the walk reports through its hooks.
#include <QString>
#include <functional>
#include <optional>

#include "core/common_data.h"
#include "storage/scan_settings.h"

namespace kvl {

class TModbSerial;

constexpr int kScanFirstAddr = kScanAddrMin;
constexpr int kScanLastAddr = kScanAddrMax;
constexpr int kScanIdentRegs = 3;  // registers 0 .. 2
constexpr int kScanTextStart = kParamBase + 119;  // tag 1119..1122, serial 1123..1126
constexpr int kScanTextRegs = 8;
constexpr int kScanPauseMs = kScanDefaultPauseMs;  // pause between two addresses
inline const QString kUnknownModel = QStringLiteral("unknown");

// One device found: the grid row.
struct t_scan_row {
  int addr = 0;
  int device_mode = 0;  // model bit, 0 when the device code and variant are not known
  QString ser_num;  // registers 1123..1126
  QString tag;  // registers 1119..1122
  QString mode;  // model name, or "unknown"
};

// The row for an identification block and identity texts already in `img`.
t_scan_row scan_row_of(const reg_image& img, int addr);

// Asks one address over the open port, reading into `img` (ol_regs in the program). Nothing when
// the address does not answer or the second read fails. The identification is asked with the
// port's time-out setting; the texts of a device that answered with at least the port's own.
std::optional<t_scan_row> scan_address(TModbSerial& port, int addr, reg_image& img);

// State of a walk (fields of the dialog).
struct t_scan_state {
  int curr_addr = kScanFirstAddr;  // next address to ask
  int curr_stat = 0;  // 1 while the walk runs
  bool finished = false;  // the last address has been asked: the search is complete
  bool walking = false;  // the walk loop is active (it may be finishing an address)
  int first_addr = kScanFirstAddr;  // the range the walk covers
  int last_addr = kScanLastAddr;
  int timeout_ms = 0;  // answer time-out of each request during the walk; 0: the port's own
};

// A walk not yet started over the range and with the time-out of `s` (the pause is the hooks').
t_scan_state scan_state_for(const t_scan_settings& s);

// Takes new settings into an idle walk: a walk that has not begun, is complete, or stands at an
// address outside the new range starts over (true: the list should be emptied); a stopped walk
// inside the new range keeps its place, so "continue" goes on with the new limits.
bool scan_apply_settings(t_scan_state& st, const t_scan_settings& s);

// How far the walk has come over its range, 0 to 100.
int scan_progress_percent(const t_scan_state& st);

// What the walk needs from its window.
struct t_scan_hooks {
  std::function<void()> captions;  // show the state (button, status)
  std::function<void(const t_scan_row&)> add_row;  // a device answered
  std::function<void()> port_failed;  // the port did not open (message)
  std::function<void()> restart;  // a new search: empty the list
  std::function<void()> pause;  // the pause between two addresses, pumping
                                // pending window messages
};

// Start, stop or continue: with a walk running, asks it to stop after the current address; a
// start while a stopped walk is still finishing its address lets that walk go on (no second
// walk inside the first). Otherwise runs the walk from curr_addr (from the first address again,
// with an empty list, when the last search was complete) until the user stops it, the last
// address has been asked or the port does not open. `port_num` is the serial port number; the
// port is opened and closed per address. The walk's time-out applies while it runs; the port's
// own setting comes back afterwards.
void scan_control(t_scan_state& st, TModbSerial& port, int port_num, reg_image& img, const t_scan_hooks& hooks);

// Caption choice of the start/stop/continue button and the status of the walk.
enum class scan_caption { start, stop, resume };
scan_caption scan_caption_of(const t_scan_state& st);
// True when the status reads "search finished", else it names curr_addr.
bool scan_status_finished(const t_scan_state& st);

// Address in a grid cell: the decimal number, 1 when the cell is no address.
int scan_cell_addr(const QString& cell);

}  // namespace kvl
