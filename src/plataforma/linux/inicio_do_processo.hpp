// When the system started this process: its start time in /proc/self/stat (clock ticks since boot) against
// the boot clock now. Any thread; reads the file on each call.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vozelo::plataforma::linux_ {

// The start time field (the 22nd) of a /proc/PID/stat line; none when the line does not read. The command
// name in parentheses may hold spaces and parentheses itself, so the fields are counted after the last ')'.
std::optional<std::uint64_t> tiques_de_inicio(std::string_view linha_de_stat);

// How long ago this process started (at the resolution of a clock tick, 10 ms here); none when /proc or the
// boot clock cannot be read.
std::optional<std::chrono::nanoseconds> idade_do_processo();

}  // namespace vozelo::plataforma::linux_
