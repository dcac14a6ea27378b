/*
 * Takes the boot id from procfs and passes it on only when its length and characters fit.
 */
#include "platform/boot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::string ReadBootId() {
  int fd;
  do {
    fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return "";
  char buf[64];
  ssize_t n;
  do {
    n = ::read(fd, buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return "";
  std::string id(buf, static_cast<size_t>(n));
  // The kernel ends the id with a newline: 37 bytes read become the 36 required below.
  if (!id.empty() && id.back() == '\n') id.pop_back();
  if (id.size() != 36) return "";
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return "";
  return id;
}

}  // namespace

const std::string& BootId() {
  // A failed first read is kept too: later calls return "" without trying again.
  static const std::string id = ReadBootId();
  return id;
}
