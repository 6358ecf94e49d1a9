/*
 * Turns the probe results of the serial ports into the problems a user can act on, and finds the
 * stable by-id names of a device. port_problems walks the probes in the order given, keeps only
 * ports that exist but failed for permission or because they are busy, drops repeats of the same
 * device, and asks group_of for the owning group of permission cases. group_name_of wraps
 * getgrgid_r, and by_id_names scans a directory for entries whose real path equals the device's.
 * None of these functions keeps state between calls.
 */
#include "modbus/port_diag.h"

#include <dirent.h>
#include <grp.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

namespace kvl {

// getgrgid_r reports ERANGE when the buffer is too small, so the buffer doubles from 4096 up to 1
// MiB: 4096, 8192, … 524288, then a last try at 1048576. If that try also fails, or any other
// error occurs, found stays null and the result is "".
std::string group_name_of(unsigned gid) {
  std::vector<char> buf(4096);
  group gr{};
  group* found = nullptr;
  while (::getgrgid_r(static_cast<gid_t>(gid), &gr, buf.data(), buf.size(), &found) == ERANGE &&
         buf.size() < (1u << 20))
    buf.resize(buf.size() * 2);
  return found != nullptr && found->gr_name != nullptr ? found->gr_name : std::string();
}

std::string probe_group(const t_port_probe& p, const std::function<std::string(unsigned)>& group_of) {
  // Gives "" when the probe has no stat data or group_of is empty.
  return p.have_stat && group_of ? group_of(p.st_gid) : std::string();
}

std::vector<t_port_problem> port_problems(const std::vector<t_port_probe>& probes,
                                          const std::function<std::string(unsigned)>& group_of) {
  std::vector<t_port_problem> out;
  std::set<std::string> seen;
  for (const t_port_probe& p : probes) {
    // Ports that opened, and ports whose device is absent, are no problem.
    if (p.available || !p.exists) continue;
    t_port_problem problem;
    if (p.fault == port_fault::permission)
      problem.kind = port_problem_kind::permission;
    else if (p.fault == port_fault::busy)
      problem.kind = port_problem_kind::busy;
    else
      continue;
    problem.com_num = p.com_num;
    // The device name (or the path when it is empty) is the key for dropping repeats; the first
    // probe with a given key wins.
    problem.device = p.device.empty() ? p.path : p.device;
    if (!seen.insert(problem.device).second) continue;
    // Only permission problems look up a group; busy ones keep group "".
    if (problem.kind == port_problem_kind::permission) problem.group = probe_group(p, group_of);
    out.push_back(std::move(problem));
  }
  return out;
}

bool no_port_available(const std::vector<t_port_probe>& probes) {
  // An empty probe list also counts as no port available.
  return std::none_of(probes.begin(), probes.end(), [](const t_port_probe& p) { return p.available; });
}

std::vector<std::string> by_id_names(const std::string& device, const std::string& by_id_dir) {
  std::vector<std::string> out;
  // The empty by_id_dir check also keeps entry.back() below from reading an empty string.
  if (device.empty() || by_id_dir.empty()) return out;
  DIR* d = ::opendir(by_id_dir.c_str());
  if (d == nullptr) return out;
  char want[PATH_MAX];
  // If the device does not resolve, its text is compared as given.
  const std::string target = ::realpath(device.c_str(), want) != nullptr ? std::string(want) : device;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string entry = by_id_dir;
    if (entry.back() != '/') entry += '/';
    entry += name;
    char buf[PATH_MAX];
    // Full entry paths are returned, not bare names; entries that do not resolve are skipped.
    if (::realpath(entry.c_str(), buf) != nullptr && target == buf) out.push_back(entry);
  }
  ::closedir(d);
  // Sorting makes the order independent of readdir's.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace kvl
