/*
 * Pins the current directory, then, when the effective user is root, trades root for the uid and
 * gid that fstat reports on the pinned descriptor. Ownership is thus read from the same directory
 * that plain names will open in. Each step that fails throws PlatformError.
 */
#include "platform/door_owner.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/door_directory.h"

namespace {

// An id with no database entry stays a bare number, as in "user 1000, group 1000".
std::string OwnerText(uid_t uid, gid_t gid) {
  std::string user = std::to_string(uid);
  if (const passwd* pw = ::getpwuid(uid)) user = std::string(pw->pw_name) + " (" + user + ")";
  std::string team = std::to_string(gid);
  if (const struct group* gr = ::getgrgid(gid)) team = std::string(gr->gr_name) + " (" + team + ")";
  return "user " + user + ", group " + team;
}

// err comes by value because the lookups in OwnerText may overwrite errno; 0 leaves the system's
// reason out.
[[noreturn]] void Refuse(uid_t uid, gid_t gid, const std::string& step, int err) {
  PlatformError e;
  e.err = err;
  e.path = ".";
  e.message = "cannot act as the door directory's owner (" + OwnerText(uid, gid) + "): " + step +
              (err != 0 ? std::string(": ") + std::strerror(err) : std::string()) +
              "; nothing was read or changed (run the program as that user)";
  throw e;
}

}  // namespace

void EnterDoorDirectoryAsOwner() {
  PinDoorDirectory();
  // Without root no ids can be taken on, but the directory stays pinned.
  if (::geteuid() != 0) return;
  struct stat st;
  if (::fstat(DoorDirectoryDescriptor(), &st) != 0) {
    int err = errno;
    throw PlatformError{err, ".", std::string("cannot look at the door directory: ") + std::strerror(err)};
  }
  if (st.st_uid == 0) return;
  const uid_t uid = st.st_uid;
  const gid_t gid = st.st_gid;

  // The groups first, while root may still set them.
  const passwd* pw = ::getpwuid(uid);
  // Copied, since a later lookup may reuse getpwuid's static buffer.
  std::string name = pw != nullptr ? pw->pw_name : "";
  if (!name.empty()) {
    if (::initgroups(name.c_str(), gid) != 0) Refuse(uid, gid, "initgroups", errno);
  } else if (::setgroups(1, &gid) != 0) {
    Refuse(uid, gid, "setgroups", errno);
  }
  // Must precede setresuid, which gives up the right to choose a group.
  if (::setresgid(gid, gid, gid) != 0) Refuse(uid, gid, "setgid", errno);
  if (::setresuid(uid, uid, uid) != 0) Refuse(uid, gid, "setuid", errno);

  uid_t ru, eu, su;
  gid_t rg, eg, sg;
  if (::getresuid(&ru, &eu, &su) != 0 || ::getresgid(&rg, &eg, &sg) != 0 || ru != uid || eu != uid ||
      su != uid || rg != gid || eg != gid || sg != gid)
    Refuse(uid, gid, "the ids did not change", 0);
  if (::setuid(0) == 0 || ::setgid(0) == 0) Refuse(uid, gid, "root could be had back", 0);
}
