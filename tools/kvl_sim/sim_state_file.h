#pragma once
// A simulated device's state as a configuration file: the tool's own configuration payload
// (marker, description, firmware, model bit, output mode, seven empty fields, the parameter
// block) in the checksummed container, followed by "sim:key=value|" fields the tool ignores
// (bus address, identity codes, settling, loop, errors, the raw description registers).
// The tool can load such a file as a configuration; the simulator can replay it as a device.
#include <memory>
#include <string>

#include "sim_device.h"

namespace kvl::sim {

// Checksummed container: payload bytes, 0x1A, decimal checksum of (byte XOR 0x5555).
std::string container_wrap(const std::string& payload);
// Payload of a container; false when the 0x1A or a matching checksum is missing.
bool container_unwrap(const std::string& data, std::string& payload);

std::string state_payload(const SimDevice& d);
// The device described by a payload. `addr` > 0 replaces the address stored in the file.
std::unique_ptr<SimDevice> device_from_payload(const std::string& payload, int addr, std::string& error);

// Written beside the target and renamed over it, so a failed write keeps the old file.
bool save_state(const SimDevice& d, const std::string& path, std::string& error);
std::unique_ptr<SimDevice> load_state(const std::string& path, int addr, std::string& error);

}  // namespace kvl::sim
