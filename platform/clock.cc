#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

int64_t CivilSeconds(const ClockTime& t) {
  return DayNumber(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

ClockTime TimeAtCivilSeconds(int64_t s) {
  int64_t days = s / 86400;
  int64_t rest = s % 86400;
  // C++ division rounds toward zero, so a time before 1970 has to borrow a day: -1 gives days 0
  // and rest -1, then day -1 and rest 86399, which is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Inverse of DayNumber (Howard Hinnant's civil_from_days).
  int64_t z = days + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. Day 0 has doe 135080, so yoe is (135080 - 92 +
  // 3 - 0) / 365 = 369, doy 306 and mp 10: January 1, in year 369 + 1600 + 1 = 1970.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  ClockTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

namespace {

bool ValidTime(const ClockTime& t) {
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 59)
    return false;
  return TimeAtCivilSeconds(CivilSeconds(t)).day == t.day;  // rejects 02-30 and the like
}

// LINTEL_CLOCK_START, read once: the moment the clock starts at and the monotonic time
// it was read at. A malformed value is reported once and ignored.
struct ShiftedStart {
  bool active = false;
  int64_t civil = 0;
  int64_t atMs = 0;
};

const ShiftedStart& Shifted() {
  // The static is set up on the first call, so the shifted time starts running at the first use of
  // the clock, not at program start.
  static const ShiftedStart start = [] {
    ShiftedStart s;
    const char* env = std::getenv("LINTEL_CLOCK_START");
    if (env == nullptr || *env == '\0') return s;
    ClockTime t;
    char tail = 0;
    // The final %c matches only when something follows the seconds, even a space; a count of
    // exactly 6 therefore means no trailing text.
    if (std::sscanf(env, "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                    &t.second, &tail) != 6 ||
        !ValidTime(t)) {
      std::fprintf(stderr, "LINTEL_CLOCK_START=\"%s\" is not \"YYYY-MM-DD HH:MM:SS\"; using the real clock\n",
                   env);
      return s;
    }
    s.active = true;
    s.civil = CivilSeconds(t);
    s.atMs = MonotonicMs();
    return s;
  }();
  return start;
}

std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

}  // namespace

ClockReading ReadSystemClock() {
  ClockReading r;
  const ShiftedStart& s = Shifted();
  if (s.active) {
    const int64_t ran = MonotonicMs() - s.atMs;
    r.tick = s.civil + ran / 1000;
    r.ms = static_cast<int>(ran % 1000);
    r.time = TimeAtCivilSeconds(r.tick);
    return r;
  }
  // The precise wall clock, not time(): a wait armed for the start of a second on this
  // clock must find the new second shown the moment it wakes.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  ClockTime& t = r.time;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second reads as :59
  r.tick = ts.tv_sec;
  r.ms = static_cast<int>(ts.tv_nsec / 1000000);
  return r;
}

namespace {

// The clock put in force; nullptr: the system's.
const Clock* gClock = nullptr;

// Where the call's clock starts: the wall clock's time (civil milliseconds) and the
// steady count, read together at its first reading. Guarded: a test's threads read it too.
struct CallStart {
  bool taken = false;
  int64_t civilMs = 0;
  int64_t steadyMs = 0;
};
std::mutex gCallStartMutex;
CallStart gCallStart;

CallStart TheCallStart() {
  std::lock_guard<std::mutex> hold(gCallStartMutex);
  if (!gCallStart.taken) {
    const Clock& clock = CurrentClock();
    const ClockReading wall = clock.read();
    gCallStart = {.taken = true, .civilMs = CivilSeconds(wall.time) * 1000 + wall.ms, .steadyMs = clock.steadyMs()};
  }
  return gCallStart;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

const Clock& CurrentClock() { return gClock != nullptr ? *gClock : SystemClock(); }

void UseClock(const Clock* clock) {
  std::lock_guard<std::mutex> hold(gCallStartMutex);
  gClock = clock;
  gCallStart = {};
}

ClockReading ReadCallClock() {
  const CallStart start = TheCallStart();
  const int64_t ms = start.civilMs + (CurrentClock().steadyMs() - start.steadyMs);
  ClockReading r;
  r.tick = FloorDiv(ms, 1000);
  r.ms = static_cast<int>(ms - r.tick * 1000);
  r.time = TimeAtCivilSeconds(r.tick);
  return r;
}

int64_t CallTickSteadyMs(int64_t tick) {
  const CallStart start = TheCallStart();
  return start.steadyMs + (tick * 1000 - start.civilMs);
}

ClockTime Now() { return ReadClock().time; }

int64_t UtcSeconds() {
  int64_t local = CivilSeconds(Now());
  // The zone's offset as it stands for that local time: mktime reads it as local.
  std::tm tm{};
  ClockTime t = TimeAtCivilSeconds(local);
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  std::time_t utc = std::mktime(&tm);
  if (utc == static_cast<std::time_t>(-1)) return local;
  return static_cast<int64_t>(utc);
}

ClockReading ReadClock() { return CurrentClock().read(); }

int64_t SteadyMs() { return CurrentClock().steadyMs(); }

std::string DateText(const ClockTime& t) {
  char buf[16];
  // The remainders bound every field, so even out-of-range values fit the buffer.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
  return buf;
}

std::string TimeText(const ClockTime& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

int MinuteOfDay(const ClockTime& t) { return t.hour * 60 + t.minute; }

int32_t SecondOfDay(const ClockTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

int64_t DayNumber(int year, int month, int day) {
  // Howard Hinnant's days_from_civil.
  int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = month > 2 ? month - 3 : month + 9;
  // Months count from March, which puts the leap day last; (153 * mp + 2) / 5 gives the days
  // before the month: 0, 31, 61. The day is added unchecked, so 02-30 runs on into March, which
  // ValidTime relies on.
  int64_t doy = (153 * mp + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
