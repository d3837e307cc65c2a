// The protocol file, to which every run appends its records (protocol_file.cpp
// tells how runs share it).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace orva {

// How long a run waits for the protocol's lock, in all, over all its records.
inline constexpr std::chrono::seconds PROTOCOL_LOCK_WAIT{3};
// The last try for the lock at the end of a run, for the pending records.
inline constexpr std::chrono::milliseconds PROTOCOL_LAST_TRY{100};

class ProtocolFile {
 public:
  // A signal noted in `note` ends the wait for the lock.
  explicit ProtocolFile(const SignalNote& note) : note_(note) {}
  ProtocolFile(const ProtocolFile&) = delete;
  ProtocolFile& operator=(const ProtocolFile&) = delete;
  ~ProtocolFile() { (void)close(); }

  // Opens the file for appending (created when missing); false when it
  // cannot be opened or is no regular file.
  bool open(const std::filesystem::path& path);
  bool is_open() const { return fd_ >= 0; }
  // Appends the record as a line, after the pending ones; the reason when
  // the file refused them. A record that finds no lock is pending: no fault.
  std::optional<std::string> append(std::string_view record);
  // The end of the run's appending: the pending records' last try.
  ProtocolEnd close();

 private:
  enum class Lock { Held, Busy, None };
  class RunsLock;
  int write_pending(Lock lock);
  bool ends_inside_a_line() const;

  const SignalNote& note_;
  int fd_ = -1;
  // Whether this run left the file ending inside a line (a cut record it
  // could not take back).
  bool line_open_ = false;
  // The records that found no lock yet, each with its line end, in order.
  std::vector<std::string> pending_;
  // What is left of PROTOCOL_LOCK_WAIT; kept when the file is opened again.
  std::chrono::nanoseconds wait_left_ = PROTOCOL_LOCK_WAIT;
};

}  // namespace orva
