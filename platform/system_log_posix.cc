#include "platform/system_log.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr const char* kLogSocket = "/dev/log";  // where syslog() sends, as the C library does

// Whether something takes messages at the log socket: syslog() itself drops a line
// silently when nothing does.
bool LogListens() {
  sockaddr_un at{};
  at.sun_family = AF_UNIX;
  std::strncpy(at.sun_path, kLogSocket, sizeof at.sun_path - 1);
  for (int type : {SOCK_DGRAM, SOCK_STREAM}) {
    int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    ::close(fd);
    if (connected) return true;
  }
  return false;
}

}  // namespace

bool SystemLogError(const std::string& ident, const std::string& line) {
  if (!LogListens()) return false;
  // The ident must outlive the open log: it is kept until closelog.
  static std::string kept;
  kept = ident;
  openlog(kept.c_str(), LOG_PID, LOG_USER);
  syslog(LOG_ERR, "%s", line.c_str());
  closelog();
  return true;
}
