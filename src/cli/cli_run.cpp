// korvalis8-cli: the commands.
#include "cli/cli_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "cli/cli_args.h"
#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "device/bus_scan.h"
#include "device/device_access.h"
#include "device/online_log.h"
#include "device/polling.h"
#include "device/port_messages.h"
#include "device/port_select.h"
#include "device/program_device.h"
#include "device/program_verify.h"
#include "device/read_device.h"
#include "modbus/port_name.h"
#include "modbus/serial_io.h"
#include "report/report_render.h"
#include "storage/config_file.h"
#include "storage/export_file.h"
#include "storage/report_data.h"
#include "storage/set_compare.h"
#include "storage/set_view.h"
#include "storage/sum_file.h"
#include "storage/work_dir.h"
#include "texts/lang_pack.h"
#include "texts/text_table.h"

#ifndef KVL_VERSION
// The version that --version prints when the build does not define KVL_VERSION itself.
#define KVL_VERSION "8.0"
#endif

namespace kvl::cli {

namespace {

// Exit status for an operation that was tried and did not succeed, such as a port, a device or a
// file write.
constexpr int kExitFailed = 1;
// Exit status for input refused before any work is done, such as a bad or missing option, a
// missing file or an unknown command.
constexpr int kExitBadInput = 2;

// ---------------------------------------------------------------------------------------------
// The run: options that hold for every step, and what the program's operations told the user.

struct t_run {
  // With --json, results go to standard output as JSON documents, and progress() and
  // progress_end() write nothing.
  bool json = false;
  // Set by --yes. ask() then answers every question with yes, even without a terminal.
  bool yes = false;
  bool serial = false;
  // ask() puts the question on standard error and reads the answer from standard input, so both of
  // these must be terminals.
  bool stdin_terminal = false;
  bool stderr_terminal = false;
  // Each message from on_message and from the file error hook, in arrival order. Callers note its
  // size as a mark before an operation and look only at the entries added after it.
  std::vector<std::pair<int, QString>> messages;  // form, text
  // Filled by the status hook for panel 1. Cleared by clear_set() and before each address in
  // cmd_program, so reported_error() never shows a status left over from an earlier device.
  QString status1;  // status panel 1 (identification results)
  // Stays empty when the work directory cannot be made. use_port() gives it back to modb_serial
  // before each lookup.
  std::string work_ports;  // the ports folder of the work directory
  // Made on the first device path that no numbered port already reaches. It lives as long as the
  // run.
  std::unique_ptr<QTemporaryDir> private_ports;  // links to device paths named on the command line
};

// Points at run()'s local t_run while run() runs. The message handler, the file error hook and the
// capture-less device hooks reach the run only through it, and run() resets it to null on every
// return.
t_run* g_run = nullptr;

// Writes the UTF-8 bytes with no newline added. Standard output is not flushed here, unlike
// err_text(), so callers that need a row seen at once flush it themselves.
void out_text(const QString& s) {
  const QByteArray b = s.toUtf8();
  std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
}

void err_text(const QString& s) {
  const QByteArray b = s.toUtf8();
  std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
  // Flushed so that progress lines and prompts show before any blocking bus work or read.
  std::fflush(stderr);
}

// A message of the program on one line: its lines joined.
QString one_line(const QString& msg) { return one_line_text(msg); }

int fail(int code, const QString& text) {
  // Every failure becomes one line on standard error, prefixed with the program name. The code is
  // handed back so callers can write `return fail(...)`.
  err_text(QStringLiteral("korvalis8-cli: ") + one_line(text) + QLatin1Char('\n'));
  return code;
}

void progress(const QString& text) {
  // "\r" returns to column 0 and "\033[K" clears the line, so each progress text overwrites the
  // one before. Redirected or JSON runs get none of it.
  if (g_run->stderr_terminal && !g_run->json) err_text(QStringLiteral("\r\033[K") + text);
}
void progress_end() {
  // Clears the progress line so that a prompt or the final output does not land after a
  // half-written progress text.
  if (g_run->stderr_terminal && !g_run->json) err_text(QStringLiteral("\r\033[K"));
}

// Questions: --yes answers them; on a terminal the user does; otherwise they are refused.
bool ask(const QString& question) {
  // --yes is checked first, so it works without a terminal. With no terminal and no --yes, the
  // question counts as refused.
  if (g_run->yes) return true;
  if (!g_run->stdin_terminal || !g_run->stderr_terminal) return false;
  progress_end();
  err_text(one_line(question) + QStringLiteral(" [y/N] "));
  std::string answer;
  // End of input counts as no, and so does any answer not in the list below, including an empty
  // line.
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "j" || answer == "J" || answer == "ja";
}

int on_message(int form_mode, const QString& msg) {
  // The message is stored before it is answered, so reported_error() and load_file() can find
  // errors later. Only questions reach ask(); every other form is confirmed.
  g_run->messages.emplace_back(form_mode, msg);
  if (form_mode == form_question) return ask(msg) ? kDlgConfirm : kDlgCancel;
  return kDlgConfirm;
}

// The last error the operations reported since `from` (messages index), else the identification
// status, else `fallback`.
QString reported_error(std::size_t from, const QString& fallback) {
  // Walks from the newest message down to index `from`. With from = 3 and six messages it checks
  // indices 5, 4 and 3, so the newest error wins.
  for (std::size_t i = g_run->messages.size(); i > from; --i)
    if (g_run->messages[i - 1].first == form_error) return g_run->messages[i - 1].second;
  if (!g_run->status1.isEmpty()) return g_run->status1;
  return fallback;
}

// ---------------------------------------------------------------------------------------------
// Start-up: the texts, the work directory with its ports folder, the hooks of the operations.

void init_program() {
  // Sets up texts and the language before the work directory, then installs the hooks the device
  // and file operations report through.
  init_dec_sep();
  init_texts();
  load_startup_language(QDir::currentPath());
  apply_app_texts(work_dir);
  // The ports folder is made only when the work directory exists. Otherwise work_ports stays empty
  // and modb_serial is given an empty folder name.
  if (create_work_dir()) {
    const QString ports = work_file_path(QStringLiteral("\\ports"));
    if (!ports.isEmpty()) {
      QDir().mkpath(ports);
      // Stored with native separators, as a std::string, because modb_serial takes its ports
      // folder in that form.
      g_run->work_ports = QDir::toNativeSeparators(ports).toStdString();
    }
  }
  modb_serial.set_ports_dir(g_run->work_ports);
  set_message_handler(&on_message);
  set_file_error_hook([](const QString& text) { g_run->messages.emplace_back(form_error, text); });
  t_device_hooks h;
  // Only panel 1 is kept. Texts for other panels are dropped.
  h.status_text = [](int panel, const QString& text) {
    if (panel == 1) g_run->status1 = text;
  };
  // After a read the window shows the set, which completes partly set list entries.
  h.read_refresh = [] { normalise_shown_set(); };
  // The --serial option decides this for the operations that ask through the hook.
  h.serial_editable = [] { return g_run->serial; };
  set_device_hooks(std::move(h));
  // Resets the common setup to its defaults once the hooks are in place, before any command runs.
  common_setup = t_common_setup{};
}

// A fresh program state before a set is loaded or read.
void clear_set() {
  // Zeroes the three register images and resets the common setup, but keeps com_num and mod_addr,
  // so a port and address chosen earlier survive the reset.
  dev_regs.fill(0);
  ol_regs.fill(0);
  chk_regs.fill(0);
  const int com = common_setup.com_num, addr = common_setup.mod_addr;
  common_setup = t_common_setup{};
  common_setup.com_num = com;
  common_setup.mod_addr = addr;
  g_run->status1.clear();
}

// ---------------------------------------------------------------------------------------------
// Ports

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  // Two paths name the same file when they share both device and inode, for example a symlink in
  // the ports folder and the device it points to. A path that cannot be stat'ed never matches.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The port number for a port name: COMn as it is; a device path by the number that already
// leads to it (the table or a link of the ports folder), else through a link in a private
// ports folder for this run.
bool use_port(const QString& text, int& com_num, QString& error) {
  // This also undoes the switch to the private folder that an earlier call may have made at the
  // end of this function.
  modb_serial.set_ports_dir(g_run->work_ports);  // a path named before may have put another there
  const t_port_name p = parse_port_name(text.toStdString());
  switch (p.kind) {
    case port_name_kind::invalid:
      error = QString::fromStdString(p.error);
      return false;
    case port_name_kind::tcp:
    case port_name_kind::mbtcp:
      // TCP and Modbus TCP names get a port number from modb_serial by their canonical text. A
      // result of 0 means no number is left in this run.
      com_num = modb_serial.network_port_number(port_name_text(p));
      if (com_num == 0) {
        error = QStringLiteral("%1: too many network ports in one run").arg(text);
        return false;
      }
      return true;
    case port_name_kind::com:
      com_num = p.com_num;
      return true;
    case port_name_kind::path:
      break;
  }
  struct stat st {};
  // A device path must exist before it is matched or linked, so a typo fails here and not at the
  // open.
  if (::stat(p.path.c_str(), &st) != 0) {
    error = QStringLiteral("%1: no such device").arg(text);
    return false;
  }
  // Tries ports 1..kComPortCount in order. The first whose device path is the same file as the
  // given path supplies the number.
  for (int n = 1; n <= kComPortCount; ++n) {
    const std::string dev = modb_serial.device_path(n);
    if (!dev.empty() && same_file(dev, p.path)) {
      com_num = n;
      return true;
    }
  }
  // No numbered port reaches the path, so it is linked as COM<kComPortCount> in a private
  // temporary folder. The old link is removed first, so a second path named later in the same run
  // replaces the first one's link.
  if (!g_run->private_ports) g_run->private_ports = std::make_unique<QTemporaryDir>();
  const QString dir = g_run->private_ports->path();
  com_num = kComPortCount;
  const QString link = dir + QStringLiteral("/COM%1").arg(com_num);
  QFile::remove(link);
  if (!g_run->private_ports->isValid() || ::symlink(p.path.c_str(), QFile::encodeName(link).constData()) != 0) {
    error = QStringLiteral("%1: cannot prepare the port").arg(text);
    return false;
  }
  // From here on modb_serial opens ports through the private folder, until the next use_port()
  // call switches back.
  modb_serial.set_ports_dir(QFile::encodeName(dir).toStdString());
  return true;
}

bool port_and_address(const t_command_line& cl, int& com, int& addr, QString& error) {
  // Both options are checked before either is parsed. The address is parsed before the port, so a
  // bad address is reported without touching ports or making links.
  if (!cl.has(QStringLiteral("--port"))) {
    error = QStringLiteral("%1: --port is missing").arg(cl.command);
    return false;
  }
  if (!cl.has(QStringLiteral("--addr"))) {
    error = QStringLiteral("%1: --addr is missing").arg(cl.command);
    return false;
  }
  const auto a = parse_address(cl.value(QStringLiteral("--addr")), error);
  if (!a) return false;
  addr = *a;
  return use_port(cl.value(QStringLiteral("--port")), com, error);
}

QString resolved(const std::string& path) {
  char buf[PATH_MAX];
  // realpath follows every link. If it fails, the path is shown as given.
  if (::realpath(path.c_str(), buf)) return QString::fromLocal8Bit(buf);
  return QString::fromStdString(path);
}

int cmd_ports() {
  // The probe the window's port box makes, with the reasons the window gives under it.
  probe_com_items();
  QJsonArray list;
  QStringList lines;
  // Three cases. An available port is listed with its resolved device, plus "link" when that
  // differs from the probed path. A port that exists but does not open is listed with its fault
  // and reason. A port that does not exist is left out.
  for (const t_port_probe& p : com_probe) {
    const QString name = QString::fromStdString(com_item_text(p.com_num));
    QJsonObject o;
    o[QStringLiteral("port")] = name;
    if (p.available) {
      const QString device = resolved(p.path);
      o[QStringLiteral("device")] = device;
      if (device != QString::fromStdString(p.path)) o[QStringLiteral("link")] = QString::fromStdString(p.path);
      o[QStringLiteral("available")] = true;
      lines << QStringLiteral("%1\t%2").arg(name, device);
      list.append(o);
      continue;
    }
    if (!p.exists) continue;
    // Exists but did not open: the reason of the probe, as the windows word it.
    const QString why = one_line(port_probe_detail(p));
    const QString device = resolved(p.path);
    o[QStringLiteral("device")] = device;
    o[QStringLiteral("available")] = false;
    o[QStringLiteral("fault")] = QString::fromLatin1(port_fault_name(p.fault));
    // A group is reported only for permission faults.
    if (p.fault == port_fault::permission) o[QStringLiteral("group")] = QString::fromStdString(probe_group(p));
    o[QStringLiteral("reason")] = why;
    lines << QStringLiteral("%1\t%2\tcannot be opened: %3").arg(name, device, why);
    list.append(o);
  }
  if (g_run->json) {
    out_text(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)));
  } else {
    for (const QString& l : lines) out_text(l + QLatin1Char('\n'));
    // Finding no ports is not a failure. In text mode a note goes to standard error and the exit
    // status is 0; JSON gives an empty array.
    if (lines.isEmpty()) err_text(QStringLiteral("no serial ports found\n"));
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Scan

QString table(const std::vector<QStringList>& rows) {
  // Each column is as wide as its longest cell. Every cell but the last in a row is padded to that
  // width plus 2, and trailing spaces are trimmed. For rows {"ADDRESS","MODEL"} and {"3","X"} the
  // first width is 7, giving "ADDRESS  MODEL" and "3        X".
  std::vector<qsizetype> width;
  for (const QStringList& r : rows)
    for (qsizetype i = 0; i < r.size(); ++i) {
      // Rows may have different lengths, so the width list grows to the longest row.
      if (static_cast<qsizetype>(width.size()) <= i) width.push_back(0);
      width[static_cast<size_t>(i)] = std::max(width[static_cast<size_t>(i)], r[i].size());
    }
  QString out;
  for (const QStringList& r : rows) {
    QString line;
    for (qsizetype i = 0; i < r.size(); ++i)
      line += i + 1 < r.size() ? r[i].leftJustified(width[static_cast<size_t>(i)] + 2) : r[i];
    out += line.trimmed() + QLatin1Char('\n');
  }
  return out;
}

int cmd_scan(const t_command_line& cl) {
  QString error;
  if (!cl.has(QStringLiteral("--port"))) return fail(kExitBadInput, QStringLiteral("scan: --port is missing"));
  // Starts from the default settings. Options that are not given keep their defaults.
  t_scan_settings set;  // the window's defaults; the options narrow them
  // Returns true when the option is absent. When present, the option must parse within [lo, hi];
  // otherwise parse_int fills `error` and false is returned.
  auto number = [&](const char* opt, int lo, int hi, const char* what, int& v) {
    if (!cl.has(QString::fromLatin1(opt))) return true;
    const auto x = parse_int(cl.value(QString::fromLatin1(opt)), lo, hi, what, error);
    if (x) v = *x;
    return x.has_value();
  };
  // Checks stop at the first bad option, and only that error is reported.
  if (!number("--from", kScanAddrMin, kScanAddrMax, "address", set.from) ||
      !number("--to", kScanAddrMin, kScanAddrMax, "address", set.to) ||
      !number("--timeout", 1, kScanTimeoutMsMax, "time-out (ms)", set.timeout_ms) ||
      !number("--pause", 0, kScanPauseMsMax, "pause (ms)", set.pause_ms))
    return fail(kExitBadInput, error);
  const int from = set.from, to = set.to;
  // Checked after the merge, so giving only --to can still clash with the default start address.
  if (to < from) return fail(kExitBadInput, QStringLiteral("scan: --to %1 lies before --from %2").arg(to).arg(from));
  int com = 0;
  // The port is resolved only once every number is valid.
  if (!use_port(cl.value(QStringLiteral("--port")), com, error)) return fail(kExitBadInput, error);

  auto img = std::make_unique<reg_image>();
  std::vector<t_scan_row> found;
  bool port_failed = false;
  t_scan_state st = scan_state_for(set);
  t_scan_hooks hooks;
  // The hooks capture st by reference, so the caption shows the address scan_control has reached.
  hooks.captions = [&] {
    progress(QStringLiteral("scanning address %1 of %2..%3").arg(st.curr_addr).arg(from).arg(to));
  };
  hooks.add_row = [&](const t_scan_row& r) { found.push_back(r); };
  hooks.port_failed = [&] { port_failed = true; };
  hooks.pause = [&] {
    // There is no pause after the last address, and none at all when the pause is 0.
    if (st.curr_addr < to && set.pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(set.pause_ms));
  };
  scan_control(st, modb_serial, com, *img, hooks);
  // The port is closed before anything is printed, whatever the scan's result.
  modb_serial.close_com();
  progress_end();
  // After a port failure, the rows found so far are not printed.
  if (port_failed) return fail(kExitFailed, port_failure_text(modb_serial, com));

  if (g_run->json) {
    QJsonArray a;
    for (const t_scan_row& r : found)
      a.append(QJsonObject{{QStringLiteral("address"), r.addr},
                           {QStringLiteral("model"), r.mode},
                           {QStringLiteral("serial"), r.ser_num.trimmed()},
                           {QStringLiteral("tag"), r.tag.trimmed()}});
    out_text(QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Indented)));
    return 0;
  }
  std::vector<QStringList> rows{
      {QStringLiteral("ADDRESS"), QStringLiteral("MODEL"), QStringLiteral("SERIAL"), QStringLiteral("TAG")}};
  for (const t_scan_row& r : found)
    rows.push_back({QString::number(r.addr), r.mode, r.ser_num.trimmed(), r.tag.trimmed()});
  // No answer at all is not a failure. Standard output stays empty, header included, a note goes
  // to standard error, and the exit status is 0.
  if (found.empty())
    err_text(QStringLiteral("no device answered at addresses %1..%2\n").arg(from).arg(to));
  else
    out_text(table(rows));
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Sets: from a configuration file or a device

// The folder of an output path must exist before anything is done (and nothing is left behind).
bool output_folder_ok(const QString& path, QString& error) {
  const QFileInfo fi(path);
  // An existing folder passes; callers that need a file name check for a folder themselves.
  // Otherwise only the parent folder has to exist, and nothing is created here.
  if (fi.isDir()) return true;
  if (!fi.absoluteDir().exists()) {
    error = QStringLiteral("%1: the folder %2 does not exist").arg(path, QDir::toNativeSeparators(fi.absolutePath()));
    return false;
  }
  return true;
}

// Loads a configuration file into the program's state as the window's load does.
bool load_file(const QString& path, QString& error) {
  // Existence, folder and readability are checked first so each gets its own reason. The program
  // state is cleared only after these checks pass.
  const QFileInfo fi(path);
  if (!fi.exists()) {
    error = QStringLiteral("%1: no such file").arg(path);
    return false;
  }
  if (fi.isDir()) {
    error = QStringLiteral("%1: is a folder, not a configuration file").arg(path);
    return false;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("%1: cannot be read: %2").arg(path, f.errorString());
    return false;
  }
  f.close();
  clear_set();
  const std::size_t mark = g_run->messages.size();
  // When the load fails, the last error it reported after the mark is added in brackets to the
  // message.
  if (!load_config_file(path)) {
    QString why;
    for (std::size_t i = mark; i < g_run->messages.size(); ++i)
      if (g_run->messages[i].first == form_error) why = one_line(g_run->messages[i].second);
    error = QStringLiteral("%1: damaged or not a configuration file").arg(path) +
            (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
    return false;
  }
  model_index();
  // Marks the state as a loaded configuration, the same flag cmd_program sets for each device.
  common_setup.cfg_loaded = true;
  return true;
}

// Reads the device at the port and address as the window's read does.
bool read_from_device(int com, int addr, QString& error) {
  // Clears the state and targets the given port and address before the read.
  clear_set();
  common_setup.com_num = com;
  common_setup.mod_addr = addr;
  const std::size_t mark = g_run->messages.size();
  progress(QStringLiteral("reading address %1...").arg(addr));
  const read_outcome out = read_device();
  progress_end();
  if (out == read_outcome::ok) return true;
  // The text is the last error reported during the read, else the identification status, else the
  // program's general read error text.
  error = reported_error(mark, msg_text(kMsgReadError));
  return false;
}

std::unique_ptr<t_param_set> load_source(const QString& text, QString& error, int& code) {
  // Refused input is the default outcome. Only a device that cannot be read turns it into
  // kExitFailed; a bad file stays bad input.
  code = kExitBadInput;
  const auto src = parse_set_source(text, error);
  if (!src) return nullptr;
  if (!src->device) {
    if (!load_file(src->path, error)) return nullptr;
    // The set is taken from the program state that load_file just filled.
    return current_param_set();
  }
  int com = 0;
  if (!use_port(src->port, com, error)) return nullptr;
  if (!read_from_device(com, src->address, error)) {
    code = kExitFailed;
    return nullptr;
  }
  return current_param_set();
}

int cmd_read(const t_command_line& cl) {
  QString error;
  int com = 0, addr = 0;
  // The output path is checked before the port and the read, so a bad target never causes bus
  // traffic.
  if (!cl.has(QStringLiteral("-o"))) return fail(kExitBadInput, QStringLiteral("read: -o FILE is missing"));
  const QString target = cl.value(QStringLiteral("-o"));
  if (target.isEmpty()) return fail(kExitBadInput, QStringLiteral("read: empty file name"));
  if (!output_folder_ok(target, error)) return fail(kExitBadInput, error);
  if (!port_and_address(cl, com, addr, error)) return fail(kExitBadInput, error);
  if (!read_from_device(com, addr, error)) return fail(kExitFailed, error);

  // The device type and the serial number come from the state that the read just filled.
  const int model = model_index();
  const QString dev_type = QString::fromUtf8(dev_tab[static_cast<size_t>(model)].name);
  const QString serial = unpack_shown_text(dev_regs, kParamBase + 123, 8);
  QString path = target;
  // When the target is a folder, the file name is the one the save would propose. It can turn out
  // empty only after the device has already been read.
  if (QFileInfo(target).isDir()) {
    // The name the window's save proposes: device type and serial number, by family.
    const QString name = proposed_config_name(dev_type, serial);
    if (name.isEmpty())
      return fail(
          kExitFailed,
          QStringLiteral("read: the device has no type or serial number to name the file by; give a file name"));
    // The extension comes from the table entry of the device's model.
    path = QDir(target).filePath(name + QLatin1Char('.') +
                                 QString::fromLatin1(dev_tab[static_cast<size_t>(model)].file_ext));
  }
  // The mark limits the reported error to messages from the save.
  const std::size_t mark = g_run->messages.size();
  if (!save_config_file(path))
    return fail(kExitFailed, reported_error(mark, QStringLiteral("%1: not written").arg(path)));
  if (g_run->json) {
    out_text(QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("file"), path},
                                  {QStringLiteral("address"), addr},
                                  {QStringLiteral("model"), dev_type},
                                  {QStringLiteral("serial"), serial.trimmed()},
                                  {QStringLiteral("tag"), unpack_shown_text(dev_regs, kParamBase + 119, 8).trimmed()}})
            .toJson(QJsonDocument::Indented)));
  } else {
    out_text(path + QLatin1Char('\n'));
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Program

struct t_prog_result {
  int addr = 0;
  // Starts as outcome_word() of the programming outcome. Only the read-back check sets "differs",
  // or "failed" after a successful write.
  QString result;  // ok, refused, declined, failed, differs
  QString message;  // one line
  // The number of registers the read-back check compared; 0 when programming did not succeed.
  int compared = 0;
  std::vector<t_reg_mismatch> mismatches;
};

QString outcome_word(program_outcome o) {
  // Folds every programming outcome into one of three words: declined (a question answered no),
  // refused (the device or its settings do not allow it) or failed (port, answer or write).
  switch (o) {
    case program_outcome::ok:
      return QStringLiteral("ok");
    case program_outcome::declined:
    case program_outcome::serial_kept:
      return QStringLiteral("declined");
    case program_outcome::unknown_device:
    case program_outcome::wrong_model:
    case program_outcome::bad_firmware:
    case program_outcome::jumper:
      return QStringLiteral("refused");
    case program_outcome::busy:
    case program_outcome::no_port:
    case program_outcome::no_answer:
    case program_outcome::write_failed:
    case program_outcome::partly_written:
      return QStringLiteral("failed");
  }
  // Reached only by a value the switch does not list.
  return QStringLiteral("failed");
}

int cmd_program(const t_command_line& cl) {
  QString error;
  // Options, the address list, the file and the way of confirming are all checked before the port
  // is touched, so a refusal here leaves every device untouched.
  if (!cl.has(QStringLiteral("--port"))) return fail(kExitBadInput, QStringLiteral("program: --port is missing"));
  if (!cl.has(QStringLiteral("--addr"))) return fail(kExitBadInput, QStringLiteral("program: --addr is missing"));
  const auto addrs = parse_address_list(cl.value(QStringLiteral("--addr")), error);
  if (!addrs) return fail(kExitBadInput, error);
  if (!load_file(cl.args[0], error)) return fail(kExitBadInput, error);
  if (!g_run->yes && !(g_run->stdin_terminal && g_run->stderr_terminal))
    return fail(kExitBadInput, QStringLiteral("program: the programming asks before it overwrites a device; "
                                              "give --yes or run it on a terminal (nothing was written)"));
  int com = 0;
  if (!use_port(cl.value(QStringLiteral("--port")), com, error)) return fail(kExitBadInput, error);
  const bool with_cal = cl.has(QStringLiteral("--with-calibration"));
  // The loaded set is taken once. Each address below restores the program state from it, so each
  // device starts from the file's set rather than from what the previous address left.
  const std::unique_ptr<t_param_set> set = current_param_set();
  // Taken once from the load and reused for every device.
  const bool description = common_setup.comment_chg;

  std::vector<t_prog_result> results;
  for (int addr : *addrs) {
    // Each device gets the file's set as the window holds it after the load.
    dev_regs = set->regs;
    ol_regs[4] = set->fw;
    common_setup.dev_mode = set->dev_mode;
    common_setup.aout_mode = set->aout_mode;
    common_setup.comment_str = set->comment;
    common_setup.comment_chg = description;
    common_setup.cfg_loaded = true;
    common_setup.compare_str.clear();
    common_setup.com_num = com;
    common_setup.mod_addr = addr;
    g_run->status1.clear();
    const std::size_t mark = g_run->messages.size();
    progress(QStringLiteral("programming address %1...").arg(addr));
    const program_outcome out = program_device(with_cal);
    t_prog_result r;
    r.addr = addr;
    r.result = outcome_word(out);
    // Outcomes other than ok are not read back. Declined outcomes get fixed texts; the others get
    // the last error reported for this address, or an empty message.
    if (out != program_outcome::ok) {
      if (out == program_outcome::declined)
        r.message = QStringLiteral("overwriting the device was not confirmed");
      else if (out == program_outcome::serial_kept)
        r.message = QStringLiteral("the device has another serial number; overwriting it was not confirmed");
      else
        r.message = one_line(reported_error(mark, QString()));
      results.push_back(r);
      continue;
    }
    progress(QStringLiteral("reading address %1 back...").arg(addr));
    auto scratch = std::make_unique<reg_image>();
    // pack_description packs into a scratch image. Only the register count it returns is used, to
    // include the description registers in the compared blocks.
    const int text_regs = description ? pack_description(set->comment, *scratch) : 0;
    // Reads back and compares dev_regs with the device over the blocks that programmed_blocks
    // gives for the parameter count, the calibration, --serial and the description registers.
    const t_verify_result v = verify_programmed(modb_serial, com, addr, dev_regs,
                                                programmed_blocks(param_count(), with_cal, g_run->serial, text_regs));
    r.compared = v.compared;
    // A device that accepted the write can still end as "failed" when the read-back fails, or as
    // "differs" when any compared register differs.
    if (!v.read_ok) {
      r.result = QStringLiteral("failed");
      r.message = QStringLiteral("programmed, but the read-back failed: ") + one_line(v.error);
    } else if (!v.mismatches.empty()) {
      r.result = QStringLiteral("differs");
      r.mismatches = v.mismatches;
      r.message = QStringLiteral("%1 of %2 registers read back differently").arg(v.mismatches.size()).arg(v.compared);
    } else {
      r.message = QStringLiteral("%1 registers read back as written").arg(v.compared);
    }
    results.push_back(r);
  }
  progress_end();

  bool all_ok = true;
  // True only if every result is "ok"; an empty result list counts as all ok.
  for (const t_prog_result& r : results) all_ok = all_ok && r.result == QLatin1String("ok");
  if (g_run->json) {
    QJsonArray a;
    for (const t_prog_result& r : results) {
      QJsonArray diffs;
      for (const t_reg_mismatch& m : r.mismatches)
        diffs.append(QJsonObject{{QStringLiteral("register"), m.reg},
                                 {QStringLiteral("written"), m.written},
                                 {QStringLiteral("read"), m.read}});
      a.append(QJsonObject{{QStringLiteral("address"), r.addr},
                           {QStringLiteral("result"), r.result},
                           {QStringLiteral("message"), r.message},
                           {QStringLiteral("compared"), r.compared},
                           {QStringLiteral("differences"), diffs}});
    }
    out_text(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("file"), cl.args[0]},
                                                         {QStringLiteral("ok"), all_ok},
                                                         {QStringLiteral("devices"), a}})
                                   .toJson(QJsonDocument::Indented)));
  } else {
    // Each mismatched register gets a line of its own, before the summary table.
    for (const t_prog_result& r : results)
      for (const t_reg_mismatch& m : r.mismatches)
        out_text(QStringLiteral("address %1: register %2 written %3, read back %4\n")
                     .arg(r.addr)
                     .arg(m.reg)
                     .arg(m.written)
                     .arg(m.read));
    std::vector<QStringList> rows{{QStringLiteral("ADDRESS"), QStringLiteral("RESULT"), QStringLiteral("DETAILS")}};
    for (const t_prog_result& r : results) rows.push_back({QString::number(r.addr), r.result, r.message});
    out_text(table(rows));
  }
  // With 3 addresses of which 1 differs, standard error gets "program: 1 of 3 devices not
  // programmed as the file" and the exit status is kExitFailed.
  if (!all_ok) {
    int bad = 0;
    for (const t_prog_result& r : results) bad += r.result != QLatin1String("ok");
    return fail(kExitFailed,
                QStringLiteral("program: %1 of %2 devices not programmed as the file").arg(bad).arg(results.size()));
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Diff and export

int cmd_diff(const t_command_line& cl) {
  // The two sources are loaded one after the other through the same program state; either may be a
  // file or a device.
  QString error;
  int code = 0;
  const auto a = load_source(cl.args[0], error, code);
  if (!a) return fail(kExitBadInput, error);
  const auto b = load_source(cl.args[1], error, code);
  if (!b) return fail(kExitBadInput, error);
  // JSON names the sources "x" and "y"; a parameter missing on one side is null there. Text lines
  // put the first value left of "|" and show a missing side as "(none)".
  const std::vector<t_param_diff> diffs = compare_sets(*a, *b);
  auto shown = [](const std::optional<t_set_param>& p) { return p ? p->shown() : QStringLiteral("(none)"); };
  auto title = [](const t_param_diff& d) {
    return d.section.isEmpty() ? d.caption : d.section + QStringLiteral(" / ") + d.caption;
  };
  if (g_run->json) {
    QJsonArray arr;
    for (const t_param_diff& d : diffs) {
      QJsonObject o{{QStringLiteral("section"), d.section}, {QStringLiteral("caption"), d.caption}};
      o[QStringLiteral("x")] = d.a ? QJsonValue(d.a->shown()) : QJsonValue();
      o[QStringLiteral("y")] = d.b ? QJsonValue(d.b->shown()) : QJsonValue();
      arr.append(o);
    }
    out_text(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("x"), cl.args[0]},
                                                         {QStringLiteral("y"), cl.args[1]},
                                                         {QStringLiteral("equal"), diffs.empty()},
                                                         {QStringLiteral("differences"), arr}})
                                   .toJson(QJsonDocument::Indented)));
  } else {
    for (const t_param_diff& d : diffs) out_text(QStringLiteral("%1: %2 | %3\n").arg(title(d), shown(d.a), shown(d.b)));
  }
  // 0 when the sets match, 1 when any parameter differs.
  return diffs.empty() ? 0 : 1;
}

int cmd_export(const t_command_line& cl) {
  QString error;
  if (!cl.has(QStringLiteral("-o"))) return fail(kExitBadInput, QStringLiteral("export: -o OUT.csv is missing"));
  const QString out = cl.value(QStringLiteral("-o"));
  if (out.isEmpty()) return fail(kExitBadInput, QStringLiteral("export: empty file name"));
  // "-" means standard output, so the folder checks apply only to a file.
  if (out != QLatin1String("-")) {
    if (!output_folder_ok(out, error)) return fail(kExitBadInput, error);
    if (QFileInfo(out).isDir()) return fail(kExitBadInput, QStringLiteral("%1: is a folder").arg(out));
  }
  int code = 0;
  const auto set = load_source(cl.args[0], error, code);
  // Here the status is the one load_source chose, so a device that does not answer gives
  // kExitFailed.
  if (!set) return fail(code, error);
  const QString text = set_export_text(*set, export_list_separator());
  if (out == QLatin1String("-")) {
    QByteArray bytes;
    // Written to standard output one byte per character. Characters up to U+00FF keep their code
    // as the byte and all others become '?', so "é" (U+00E9) is byte 0xE9 and "€" becomes '?'.
    for (QChar c : text) bytes.append(c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : '?');
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    return 0;
  }
  const std::size_t mark = g_run->messages.size();
  if (!write_export_file(out, text, true))
    return fail(kExitFailed, reported_error(mark, QStringLiteral("%1: not written").arg(out)));
  // In JSON mode only the written file name is printed, on one compact line.
  if (g_run->json)
    out_text(
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("file"), out}}).toJson(QJsonDocument::Compact)) +
        QLatin1Char('\n'));
  return 0;
}

int cmd_report(const t_command_line& cl) {
  QString error;
  if (!cl.has(QStringLiteral("-o"))) return fail(kExitBadInput, QStringLiteral("report: -o OUT.pdf is missing"));
  const QString out = cl.value(QStringLiteral("-o"));
  if (out.isEmpty()) return fail(kExitBadInput, QStringLiteral("report: empty file name"));
  if (!output_folder_ok(out, error)) return fail(kExitBadInput, error);
  if (QFileInfo(out).isDir()) return fail(kExitBadInput, QStringLiteral("%1: is a folder").arg(out));
  // Fonts and painting need the toolkit's graphical side (main() starts it for this command).
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return fail(kExitFailed, QStringLiteral("report: drawing is not available in this program"));
  int code = 0;
  const auto set = load_source(cl.args[0], error, code);
  if (!set) return fail(code, error);
  // The report is stamped with the current local time.
  const t_report report = make_report(*set, QDateTime::currentDateTime());
  if (!write_report_pdf(report, out, &error)) return fail(kExitFailed, error);
  if (g_run->json)
    out_text(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("file"), out},
                                                         {QStringLiteral("model"), report.model},
                                                         {QStringLiteral("serial"), report.serial},
                                                         {QStringLiteral("checksum"), report.checksum}})
                                   .toJson(QJsonDocument::Compact)) +
             QLatin1Char('\n'));
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Monitor

// Ctrl+C (or a termination request) ends the monitor after the cycle under way, so the port is
// closed with its line settings given back and the log keeps its last row.
volatile std::sig_atomic_t g_stop = 0;
// The handler only sets the flag; the monitor loop and sleep_unless_stopped() poll it.
void request_stop(int) { g_stop = 1; }

void sleep_unless_stopped(int ms) {
  // Sleeps in slices of at most 50 ms, so a stop request is seen within about 50 ms. The added 1
  // ms keeps the last slice from being zero. For 120 ms it sleeps about 50, 50 and 21 ms.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!g_stop && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(
        std::min(std::chrono::milliseconds(50),
                 std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()) +
                     std::chrono::milliseconds(1)));
}

int cmd_monitor(const t_command_line& cl) {
  QString error;
  // By default the monitor polls every 1000 ms; a count of 0 means it runs until stopped or
  // off-line.
  int com = 0, addr = 0, interval = 1000, count = 0;
  if (cl.has(QStringLiteral("--interval"))) {
    const auto v = parse_seconds_ms(cl.value(QStringLiteral("--interval")), error);
    if (!v) return fail(kExitBadInput, error);
    interval = *v;
  }
  if (cl.has(QStringLiteral("--count"))) {
    const auto v = parse_int(cl.value(QStringLiteral("--count")), 1, 100000000, "count", error);
    if (!v) return fail(kExitBadInput, error);
    count = *v;
  }
  const QString log_path = cl.value(QStringLiteral("-o"));
  // -o is optional. When given, its path is checked before the port is resolved.
  if (cl.has(QStringLiteral("-o"))) {
    if (log_path.isEmpty()) return fail(kExitBadInput, QStringLiteral("monitor: empty file name"));
    if (!output_folder_ok(log_path, error)) return fail(kExitBadInput, error);
    if (QFileInfo(log_path).isDir()) return fail(kExitBadInput, QStringLiteral("%1: is a folder").arg(log_path));
  }
  if (!port_and_address(cl, com, addr, error)) return fail(kExitBadInput, error);
  clear_set();
  common_setup.com_num = com;
  common_setup.mod_addr = addr;
  // Polling state is reset so the first cycle starts fresh for this device.
  ol_params_read = false;
  poll_err_cnt = 0;

  const QChar sep = export_list_separator();
  t_online_log_file log;
  // The log file is made with its first row, so a monitor that never reached its device leaves
  // no file behind; on standard output the header comes at once.
  auto emit_row = [&](const QString& row) -> bool {
    // On standard output each row is flushed at once, so a pipe sees every cycle as it happens.
    if (log_path.isEmpty()) {
      out_text(row + QLatin1Char('\n'));
      std::fflush(stdout);
      return true;
    }
    // The log is opened at its first row, with the header in text mode and none for JSON lines.
    // Once opening has failed, last_fault() is set, the open is not tried again and the row is
    // refused.
    if (!log.is_open() && (log.last_fault() != t_online_log_file::fault::none ||
                           !log.open(log_path, g_run->json ? QString() : online_log_header(sep))))
      return false;
    return log.append(row);
  };
  // On standard output the text header comes before the first cycle. JSON rows have no header.
  if (log_path.isEmpty() && !g_run->json) {
    out_text(online_log_header(sep) + QLatin1Char('\n'));
    std::fflush(stdout);
  }

  t_online_state s;
  t_poll_view view;
  // Tells poll_cycle the online page is shown; its updates go into s, which online_record() reads.
  view.online_page_shown = [] { return true; };
  view.apply = [&s](const t_ui_update& u) { s.apply(u); };
  // The flag is cleared before the handlers go in, so a stop from an earlier monitor does not end
  // this one.
  g_stop = 0;
  std::signal(SIGINT, request_stop);
  std::signal(SIGTERM, request_stop);
  for (int i = 0; (count == 0 || i < count) && !g_stop; ++i) {
    // The interval comes between cycles, not before the first. The flag is checked again after the
    // sleep so a stop does not start another cycle.
    if (i > 0) sleep_unless_stopped(interval);
    if (g_stop) break;
    const QDateTime time = QDateTime::currentDateTime();
    const t_poll_cycle c = poll_cycle(false, view);
    const t_online_record rec = online_record(time, c, s, model_index());
    QString row;
    if (g_run->json) {
      QJsonArray al;
      // Each alarm is its value, or null when absent.
      for (const auto& a : rec.alarms) al.append(a ? QJsonValue(*a) : QJsonValue());
      const QJsonObject o{{QStringLiteral("time"), online_log_time(rec.time)},
                          {QStringLiteral("measured"), rec.measured},
                          {QStringLiteral("unit"), rec.unit},
                          {QStringLiteral("output"), rec.output},
                          {QStringLiteral("output_unit"), rec.output_unit},
                          {QStringLiteral("alarms"), al},
                          {QStringLiteral("errors"), QJsonArray::fromStringList(rec.errors)},
                          {QStringLiteral("error_memory"), QJsonArray::fromStringList(rec.error_memory)},
                          {QStringLiteral("status"), rec.status}};
      row = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    } else {
      row = online_log_row(rec, sep);
    }
    // A first cycle that already ends the monitor (the port does not open) writes no log.
    const bool nothing_logged = c.report.off_line && !log_path.isEmpty() && !log.is_open();
    if (!nothing_logged && !emit_row(row)) {
      poll_release_port();
      return fail(kExitFailed, QStringLiteral("%1: cannot be written: %2").arg(log_path, log.error_text()));
    }
    const QString& status = rec.status;
    // An off-line port or any message ends the monitor with kExitFailed after its row is out. The
    // message is preferred, then the record's status, then panel 0 of the report.
    if (c.report.off_line || !c.message.isEmpty()) {
      poll_release_port();
      return fail(kExitFailed, !c.message.isEmpty() ? c.message : (status.isEmpty() ? c.report.panel0 : status));
    }
  }
  // Reached when the count is used up or a stop was requested; the exit status is 0.
  poll_release_port();
  return 0;
}

}  // namespace

int run(const QStringList& argv) {
  t_run r;
  g_run = &r;
  // Clears g_run on every return path, including the early ones below.
  struct reset {
    ~reset() { g_run = nullptr; }
  } reset_guard;
  r.stdin_terminal = ::isatty(0) == 1;
  r.stderr_terminal = ::isatty(2) == 1;

  QString error;
  const auto cl = parse_command_line(argv, error);
  // --help and --version are answered before init_program(), so they make no work directory.
  if (!cl) return fail(kExitBadInput, error);
  if (cl->has(QStringLiteral("--help"))) {
    out_text(usage_text());
    return 0;
  }
  if (cl->has(QStringLiteral("--version"))) {
    out_text(QStringLiteral("korvalis8-cli %1\n").arg(QStringLiteral(KVL_VERSION)));
    return 0;
  }
  r.json = cl->has(QStringLiteral("--json"));
  r.yes = cl->has(QStringLiteral("--yes"));
  r.serial = cl->has(QStringLiteral("--serial"));
  t_net_timeouts net;
  // Sets the connect and answer time-outs, each 1..600000 ms, through pointers to the matching
  // members. A time-out not given keeps its t_net_timeouts default.
  for (const auto& [opt, field] : {std::pair{"--connect-timeout", &t_net_timeouts::connect_ms},
                                   std::pair{"--answer-timeout", &t_net_timeouts::answer_ms}}) {
    if (!cl->has(QString::fromLatin1(opt))) continue;
    const auto ms = parse_int(cl->value(QString::fromLatin1(opt)), 1, 600000, opt, error);
    if (!ms) return fail(kExitBadInput, error);
    net.*field = *ms;
  }
  // Runs only after every global option has been accepted, so a bad option creates nothing.
  init_program();
  modb_serial.set_network_timeouts(net);

  const QString& c = cl->command;
  if (c == QLatin1String("ports")) return cmd_ports();
  if (c == QLatin1String("scan")) return cmd_scan(*cl);
  if (c == QLatin1String("read")) return cmd_read(*cl);
  if (c == QLatin1String("program")) return cmd_program(*cl);
  if (c == QLatin1String("diff")) return cmd_diff(*cl);
  if (c == QLatin1String("export")) return cmd_export(*cl);
  if (c == QLatin1String("report")) return cmd_report(*cl);
  if (c == QLatin1String("monitor")) return cmd_monitor(*cl);
  // Any command not matched above ends here.
  return fail(kExitBadInput, QStringLiteral("unknown command '%1'").arg(c));
}

}  // namespace kvl::cli
