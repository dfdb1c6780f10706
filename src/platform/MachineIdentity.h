// The identifier by which the servers know this till (every upload, heartbeat and login carries
// it) and the machine's network addresses. Linux gives the adapters under /sys/class/net; the
// folder is a parameter so that tests can lay out adapters of their own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

inline const std::filesystem::path kSysClassNet = "/sys/class/net";

//! The hardware addresses "00-0C-29-AB-CD-EF" (upper case, "-" separated) of the adapters under
//! `netRoot`: those with a device link (physical adapters) when there are any, else every adapter
//! but loopback. Repeats dropped, sorted ignoring case.
std::vector<std::string> AdapterAddresses(const std::filesystem::path &netRoot = kSysClassNet);

//! The addresses joined by "*" and cut to 17 characters (the first address); the computer name
//! when there is no adapter.
std::string MachineId(const std::filesystem::path &netRoot = kSysClassNet);
//! The same made from addresses AdapterAddresses answered already (one look at the adapters for
//! a caller that needs both).
std::string MachineIdOf(const std::vector<std::string> &addresses);

//! The adapters' addresses, each once, then MachineId when it is not among them.
std::vector<std::string> MacAddressList(const std::filesystem::path &netRoot = kSysClassNet);

//! The host name.
std::string ComputerName();

//! A new GUID as 32 upper-case hexadecimal digits, without braces and dashes.
std::string NewGuidText();

} // namespace platform
