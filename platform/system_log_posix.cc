#include "platform/system_log.h"

#include <syslog.h>

void SystemLogError(const std::string& ident, const std::string& line) {
  // The ident must outlive the open log: it is kept until closelog.
  static std::string kept;
  kept = ident;
  openlog(kept.c_str(), LOG_PID, LOG_USER);
  syslog(LOG_ERR, "%s", line.c_str());
  closelog();
}
