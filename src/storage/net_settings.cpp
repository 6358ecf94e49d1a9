/*
 * Converts the network part of the settings between its table form (t_net_setup) and the four text
 * fields of the settings payload, in both directions. Both directions pass the port names through
 * clean_ports, so what is written and what is read back hold only network port names in their
 * net_port_key form, each once, at most kNetPortCount of them. A time-out equal to its default
 * becomes an empty field, and a field that does not parse or lies outside its bounds reads back as
 * the default. The selected port travels by name and becomes a number again by its place in the
 * cleaned table.
 */
#include "storage/net_settings.h"

#include <QStringList>
#include <algorithm>

#include "modbus/port_name.h"

namespace kvl {

namespace {

// Field 9 joins the names with this character on writing and splits on it on reading.
constexpr QChar kListSep = u',';

// The table as it is written: valid names only, in their table form, each once.
std::vector<std::string> clean_ports(const std::vector<std::string>& ports) {
  std::vector<std::string> out;
  for (const std::string& p : ports) {
    const std::string key = net_port_key(p);
    // A repeat is found by searching what has been kept so far, so the first occurrence keeps its
    // place; a name that is no network port gives an empty key and is dropped.
    if (key.empty() || net_port_number_in(out, key) != 0) continue;
    // The limit is tested only after an entry is known to be valid and new, so invalid names and
    // repeats do not use up places in the table.
    if (out.size() >= static_cast<std::size_t>(kNetPortCount)) break;
    out.push_back(key);
  }
  return out;
}

// A value equal to the default gives an empty field; any other value gives its decimal digits.
QString ms_field(int ms, int default_ms) { return ms == default_ms ? QString() : QString::number(ms); }

int ms_value(const QString& field, int lo, int hi, int default_ms) {
  bool ok = false;
  const int v = field.trimmed().toInt(&ok, 10);
  // Empty, non-numeric and out-of-range fields all give the default; for example an answer
  // time-out field "5", below the lower bound 20, reads as the default.
  return ok && v >= lo && v <= hi ? v : default_ms;
}

}  // namespace

std::string net_port_key(std::string_view name) {
  const t_port_name p = parse_port_name(name);
  // Serial port names and unrecognised texts give "".
  if (p.kind != port_name_kind::tcp && p.kind != port_name_kind::mbtcp) return {};
  return port_name_text(p);
}

int net_port_number_in(const std::vector<std::string>& ports, std::string_view name) {
  const std::string key = net_port_key(name);
  if (key.empty()) return 0;
  // Only the first kNetPortCount entries can give a number; later entries are never matched.
  const std::size_t n = std::min(ports.size(), static_cast<std::size_t>(kNetPortCount));
  for (std::size_t i = 0; i < n; ++i)
    if (net_port_key(ports[i]) == key) return kNetPortFirst + static_cast<int>(i);
  return 0;
}

t_net_fields net_fields_of(const t_net_setup& net, int com_num) {
  t_net_fields f;
  const std::vector<std::string> ports = clean_ports(net.ports);
  QStringList names;
  for (const std::string& p : ports) names << QString::fromStdString(p);
  f.ports = names.join(kListSep);
  if (is_network_port(com_num)) {
    // com_num is turned back into an index into net.ports as given, not the cleaned list; an index
    // past its end leaves field 8 empty.
    const auto i = static_cast<std::size_t>(com_num - kNetPortFirst);
    if (i < net.ports.size()) f.selected = QString::fromStdString(net_port_key(net.ports[i]));
  }
  const t_net_timeouts defaults;
  f.connect_ms = ms_field(net.timeouts.connect_ms, defaults.connect_ms);
  f.answer_ms = ms_field(net.timeouts.answer_ms, defaults.answer_ms);
  return f;
}

t_net_setup net_setup_of(const t_net_fields& f, int* selected_num) {
  t_net_setup net;
  std::vector<std::string> listed;
  // Empty parts, as from an empty field or ",,", are skipped, and each name is trimmed before it
  // is cleaned.
  for (const QString& name : f.ports.split(kListSep, Qt::SkipEmptyParts))
    listed.push_back(name.trimmed().toStdString());
  net.ports = clean_ports(listed);
  const t_net_timeouts defaults;
  net.timeouts.connect_ms = ms_value(f.connect_ms, kNetConnectMsMin, kNetConnectMsMax, defaults.connect_ms);
  net.timeouts.answer_ms = ms_value(f.answer_ms, kNetAnswerMsMin, kNetAnswerMsMax, defaults.answer_ms);
  // The number is looked up in the cleaned table, so it is the port's place after repeats and
  // invalid names were dropped; a null selected_num skips this step.
  if (selected_num) {
    const QString sel = f.selected.trimmed();
    *selected_num = sel.isEmpty() ? 0 : net_port_number_in(net.ports, sel.toStdString());
  }
  return net;
}

}  // namespace kvl
