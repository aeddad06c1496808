// WallClock: the local date and time (milliseconds, time zone offset and name) and 100-ns ticks counted
// from 0001-01-01 00:00 (the tick base local time stamps are built on). One process-wide current
// instance: the real clock by default; tests install a FakeWallClock. Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::engine {

// A broken-down date and time with its zone.
struct LocalDateTime {
  int year = 1;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 1;         // 0 = Sunday .. 6 = Saturday
  int dayOfYear = 1;         // 1..366
  int utcOffsetMinutes = 0;  // local minus UTC
  std::string zoneName;
  int64_t ticks = 0;  // 100-ns ticks since 0001-01-01 00:00 of this (local or UTC) calendar

  // "yyyy-MM-dd HH:mm:ss.fff"
  std::string ToString() const;
};

class WallClock {
 public:
  static constexpr int64_t kTicksPerMillisecond = 10'000;
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerDay = 864'000'000'000;
  // Ticks of 1970-01-01 00:00 on the 0001-01-01 base.
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  virtual ~WallClock() = default;

  // --- What a clock provides --------------------------------------------------------------------
  virtual int64_t UtcNowTicks() const = 0;
  // The zone's offset (local minus UTC, minutes) in force at the given UTC instant.
  virtual int UtcOffsetMinutesAt(int64_t utcTicks) const = 0;
  virtual std::string zoneName() const = 0;

  // --- Derived ---------------------------------------------------------------------------------
  int64_t NowTicks() const;  // local ticks (UTC + current offset)
  LocalDateTime Now() const;
  LocalDateTime UtcNow() const;
  int utcOffsetMinutes() const;  // offset in force now
  // Local ticks of 1970-01-01 00:00 UTC by the zone's rules for that date.
  int64_t LocalUnixEpochTicks() const;
  // Milliseconds from the local form of 1970-01-01 00:00 UTC to a local tick value, truncated toward
  // zero: for a local "now" this is the Unix time in milliseconds.
  int64_t MillisecondsSinceUnixEpochFromLocal(int64_t localTicks) const;

  // Calendar helpers (proleptic Gregorian).
  static int64_t TicksFromDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                               int millisecond = 0);
  static LocalDateTime Breakdown(int64_t ticks, int utcOffsetMinutes = 0, std::string zoneName = {});

  // --- The process-wide clock ---------------------------------------------------------------------
  static std::shared_ptr<WallClock> Current();
  // Installs `clock` (nullptr restores the real clock) and returns the previous one.
  static std::shared_ptr<WallClock> SetCurrent(std::shared_ptr<WallClock> clock);
};

}  // namespace platform::engine
