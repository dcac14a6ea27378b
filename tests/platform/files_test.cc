/*
 * Checks file access against what is really on disk: names looked up without regard to case,
 * replacing and staging, records by offset, locks between processes, and the refusal to follow a
 * plain name out of its directory. WriteBytes, ReadBytes, ModeOf and Entries set up and inspect
 * the disk, mostly in a fresh TempDir; TempDir(true) also makes it the working directory.
 * MessageOf and ErrnoOf turn a thrown PlatformError into a value to compare. The pinned door
 * directory is state of the whole process, so a test that pins it unpins it at its end.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "tests/temp_dir.h"

namespace {

int ModeOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return st.st_mode & 07777;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  // The order of directory_iterator is unspecified, hence the sort. Names that begin with a dot
  // are listed too, so a leftover temporary file shows up in the comparison.
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The text of the PlatformError, or a fixed text when nothing is thrown; any other exception
// passes through and fails the test.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const PlatformError& e) {
    return e.message;
  }
  return "no error";
}

}  // namespace

TEST(Files, LookupIgnoresCaseComponentByComponent) {
  TempDir dir;
  std::filesystem::create_directory(dir / "node1");
  WriteBytes(dir / "node1/door.sys", "x");
  EXPECT_EQ(ResolvePath(dir / "NODE1/DOOR.SYS"), dir / "node1/door.sys");
  EXPECT_EQ(ResolvePath(dir / "Node1/Door.Sys"), dir / "node1/door.sys");
  EXPECT_EQ(ResolvePath(dir / "node1/door.sys"), dir / "node1/door.sys");
  EXPECT_TRUE(PathExists(dir / "NODE1/DOOR.SYS"));
  EXPECT_FALSE(PathExists(dir / "NODE1/CHAIN.TXT"));
  // what does not exist keeps the name it was given, below the part that does
  EXPECT_EQ(ResolvePath(dir / "NODE1/NEW.DAT"), dir / "node1/NEW.DAT");
  EXPECT_EQ(ResolvePath(dir / "NODE2/DOOR.SYS"), dir / "NODE2/DOOR.SYS");
}

TEST(Files, RelativeNamesAreLookedUpInTheWorkingDirectory) {
  TempDir dir(true);
  WriteBytes("sold.dat", "s");
  EXPECT_EQ(ResolvePath("SOLD.DAT"), "sold.dat");
  EXPECT_EQ(ResolvePath("./Sold.Dat"), "./sold.dat");
  EXPECT_EQ(ResolvePath("Other.Dat"), "Other.Dat");
  EXPECT_EQ(ReadFile("SOLD.DAT"), "s");
}

TEST(Files, ReplaceKeepsPermissionBitsAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::string file = dir / "sysop.cfg";
  // Longer than the new content, so old bytes left behind the new ones would show.
  WriteBytes(file, "old content that is longer");
  ::chmod(file.c_str(), 0640);
  ReplaceFile(dir / "SYSOP.CFG", "new");  // replaces the file that exists under its own name
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_EQ(ModeOf(file), 0640);
  EXPECT_EQ(Entries(dir.path), std::vector<std::string>{"sysop.cfg"});
}

TEST(Files, ReplaceCreatesANewFileWithTheUsualMode) {
  TempDir dir;
  // The mode of a new file depends on the umask; 022 turns the usual 0666 into the 0644 checked
  // below, whatever umask the tests were started with.
  mode_t mask = ::umask(022);
  ReplaceFile(dir / "status.txt", "a\r\n");
  ::umask(mask);
  EXPECT_EQ(ReadBytes(dir / "status.txt"), "a\r\n");
  EXPECT_EQ(ModeOf(dir / "status.txt"), 0644);
  EXPECT_EQ(Entries(dir.path), std::vector<std::string>{"status.txt"});
}

TEST(Files, FailuresNameThePathAndTheReason) {
  TempDir dir;
  // The message names the file asked for, not the temporary one that could not be made.
  EXPECT_EQ(MessageOf([&] { ReplaceFile(dir / "nodir/x.dat", "a"); }),
            dir / "nodir/x.dat" + ": cannot create a temporary file: No such file or directory");
  EXPECT_EQ(MessageOf([&] { ReadFile(dir / "none.dat"); }),
            dir / "none.dat" + ": cannot open for reading: No such file or directory");
  try {
    ReadFile(dir / "none.dat");
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.err, ENOENT);
    EXPECT_EQ(e.path, dir / "none.dat");
  }
}

TEST(Files, AppendCreatesThenAddsAtTheEnd) {
  TempDir dir;
  std::string file = dir / "raffle.log";
  AppendToFile(file, "one\r\n");
  AppendToFile(dir / "RAFFLE.LOG", "two\r\n");
  EXPECT_EQ(ReadBytes(file), "one\r\ntwo\r\n");
  EXPECT_EQ(Entries(dir.path), std::vector<std::string>{"raffle.log"});
}

TEST(Files, TruncateAndSize) {
  TempDir dir;
  std::string file = dir / "temptick.dat";
  // -1 tells a missing file from an empty one, whose size is 0. TruncateFile makes the missing
  // file.
  EXPECT_EQ(FileSize(file), -1);
  TruncateFile(file);
  EXPECT_EQ(FileSize(file), 0);
  WriteBytes(file, "12345");
  EXPECT_EQ(FileSize(dir / "TEMPTICK.DAT"), 5);
  TruncateFile(file);
  EXPECT_EQ(ReadBytes(file), "");
}

TEST(Files, RecordAccessByOffset) {
  TempDir dir;
  std::string file = dir / "players.dat";
  WriteAt(file, 0, "abcd");
  WriteAt(file, 2, "XY");
  // Leaves a gap: the file ends at 4 after abXY, so bytes 4 and 5 are filled with zeros and the
  // length becomes 6 + 3 = 9.
  WriteAt(file, 6, "end");
  EXPECT_EQ(ReadBytes(file), std::string("abXY\0\0end", 9));
  EXPECT_EQ(ReadAt(file, 2, 2), "XY");
  EXPECT_EQ(ReadAt(file, 6, 10), "end");  // fewer at the end of the file
  EXPECT_EQ(ReadAt(file, 20, 4), "");
  EXPECT_EQ(FileSize(file), 9);
}

TEST(Files, LockExcludesASecondProcess) {
  TempDir dir;
  std::string lockPath = dir / "raffle.lck";
  FileLock lock = LockFile(lockPath);
  ASSERT_GE(lock.fd, 0);
  // The child reports through this pipe: 'H' or 'F' for its look at the lock, then 'G' when it
  // holds the lock itself.
  int toParent[2];
  ASSERT_EQ(::pipe(toParent), 0);
  pid_t parent = ::getpid();
  // A record lock belongs to the process that took it and is not inherited through fork, so the
  // child is a true competitor.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The lock is held by the parent ...
    int fd = ::open(lockPath.c_str(), O_RDWR);
    struct flock probe;
    std::memset(&probe, 0, sizeof probe);
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // F_GETLK describes a lock that stands in the way and its owner, or sets l_type to F_UNLCK
    // when there is none. The descriptor is closed before LockFile because closing any descriptor
    // of a file drops the process's record locks on it.
    bool heldByParent = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type == F_WRLCK && probe.l_pid == parent;
    ::close(fd);
    char report = heldByParent ? 'H' : 'F';
    (void)!::write(toParent[1], &report, 1);
    // ... and is ours once the parent lets go.
    FileLock mine = LockFile(lockPath);
    char got = 'G';
    (void)!::write(toParent[1], &got, 1);
    UnlockFile(mine);
    ::_exit(0);
  }
  char first = 0;
  ASSERT_EQ(::read(toParent[0], &first, 1), 1);
  EXPECT_EQ(first, 'H');
  pollfd p{toParent[0], POLLIN, 0};
  // After 'H' the child goes on to LockFile and must wait there. A slow child cannot break this
  // check, since it too has written nothing more yet.
  EXPECT_EQ(::poll(&p, 1, 0), 0);  // the child has not got the lock
  UnlockFile(lock);
  EXPECT_EQ(lock.fd, -1);
  p.revents = 0;
  ASSERT_EQ(::poll(&p, 1, 10000), 1);
  char second = 0;
  ASSERT_EQ(::read(toParent[0], &second, 1), 1);
  EXPECT_EQ(second, 'G');
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(toParent[0]);
  ::close(toParent[1]);
}

namespace {

// Runs `body` in a child process whose files may not grow past `limit` bytes; the
// child's exit status.
int UnderSizeLimit(rlim_t limit, const std::function<void()>& body) {
  // Done in a child because a lowered hard limit cannot be raised again without privilege, and the
  // rest of the tests need to write freely.
  pid_t child = ::fork();
  if (child == 0) {
    struct rlimit rl = {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The raw status from waitpid, to be taken apart with WIFEXITED and WEXITSTATUS.
  return status;
}

// The errno of the PlatformError that `f` throws; -1 when it throws none.
int ErrnoOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const PlatformError& e) {
    return e.err;
  }
  return -1;
}

}  // namespace

TEST(Files, WritesPastTheSizeLimitFailWithoutKillingTheProcess) {
  TempDir dir;
  std::string log = dir / "raffle.log";
  std::string players = dir / "players.dat";
  WriteBytes(log, "0123456789");
  WriteBytes(players, std::string(62, 'p'));
  WriteBytes(dir / "tickleft.dat", "250\r\n");
  // With 70 bytes allowed a part of each write would fit: 70 of 100 for the new file, 60 of 100
  // behind the log's 10, 8 of 62 behind the record's 62. So the functions must take back what got
  // written, not just report the error.
  int status = UnderSizeLimit(70, [&] {
    // Each reports EFBIG, exit codes tell which one did not.
    if (ErrnoOf([&] { ReplaceFile(dir / "tickleft.dat", std::string(100, '9')); }) != EFBIG) ::_exit(11);
    if (ErrnoOf([&] { AppendToFile(log, std::string(100, 'x')); }) != EFBIG) ::_exit(12);
    if (ErrnoOf([&] { WriteAt(players, 62, std::string(62, 'q')); }) != EFBIG) ::_exit(13);
  });
  // Writing at the limit raises SIGXFSZ, which by default ends the process; a normal exit shows
  // that the signal was dealt with.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Nothing of the failed writes stays: no temporary file, no part of the line or the record.
  EXPECT_EQ(ReadBytes(dir / "tickleft.dat"), "250\r\n");
  EXPECT_EQ(ReadBytes(log), "0123456789");
  EXPECT_EQ(ReadBytes(players), std::string(62, 'p'));
  EXPECT_EQ(Entries(dir.path), (std::vector<std::string>{"players.dat", "raffle.log", "tickleft.dat"}));
}

TEST(Files, StagedChangesAppearOnlyAtTheCommit) {
  TempDir dir;
  WriteBytes(dir / "winner.dat", "old winners");
  WriteBytes(dir / "sold.dat", "old tickets");
  ::chmod((dir / "winner.dat").c_str(), 0640);
  {
    FileChanges changes;
    StageReplace(changes, dir / "WINNER.DAT", "new winners");
    StageReplace(changes, dir / "tickleft.dat", "500\r\n");
    StageEmpty(changes, dir / "sold.dat");
    StageEmpty(changes, dir / "players.dat");
    // Staging may write beside the targets but must not change or create a target; the later
    // listing shows that nothing staged remains.
    EXPECT_EQ(ReadBytes(dir / "winner.dat"), "old winners");
    EXPECT_EQ(ReadBytes(dir / "sold.dat"), "old tickets");
    EXPECT_FALSE(std::filesystem::exists(dir / "tickleft.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "players.dat"));
    CommitFileChanges(changes);
  }
  EXPECT_EQ(ReadBytes(dir / "winner.dat"), "new winners");
  EXPECT_EQ(ModeOf(dir / "winner.dat"), 0640);
  EXPECT_EQ(ReadBytes(dir / "tickleft.dat"), "500\r\n");
  EXPECT_EQ(ReadBytes(dir / "sold.dat"), "");
  EXPECT_EQ(ReadBytes(dir / "players.dat"), "");
  EXPECT_EQ(Entries(dir.path), (std::vector<std::string>{"players.dat", "sold.dat", "tickleft.dat", "winner.dat"}));
}

TEST(Files, ChangesNotCommittedLeaveEveryFileAsItWas) {
  TempDir dir;
  WriteBytes(dir / "winner.dat", "old winners");
  WriteBytes(dir / "sold.dat", "old tickets");
  {
    // Destroyed at the end of the block without a commit, which must remove whatever was staged so
    // far.
    FileChanges changes;
    StageReplace(changes, dir / "winner.dat", "new winners");
    StageEmpty(changes, dir / "sold.dat");
    StageEmpty(changes, dir / "players.dat");
    // A later step fails: the set goes uncommitted.
    EXPECT_EQ(ErrnoOf([&] { StageReplace(changes, dir / "nodir/tickleft.dat", "0\r\n"); }), ENOENT);
  }
  EXPECT_EQ(ReadBytes(dir / "winner.dat"), "old winners");
  EXPECT_EQ(ReadBytes(dir / "sold.dat"), "old tickets");
  // players.dat is missing from the list: staging an empty file does not create it.
  EXPECT_EQ(Entries(dir.path), (std::vector<std::string>{"sold.dat", "winner.dat"}));
}

TEST(Files, ReplaceWritesThroughALinkAndIntoADevice) {
  TempDir dir;
  std::filesystem::create_directory(dir / "bbs");
  WriteBytes(dir / "bbs/winners.ans", "old bulletin");
  std::filesystem::create_symlink(dir / "bbs/winners.ans", dir / "color.ans");
  ReplaceFile(dir / "color.ans", "new bulletin");
  // A rename onto the link would have put a plain file in its place and left the bulletin in bbs
  // unchanged.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "color.ans"));
  EXPECT_EQ(ReadBytes(dir / "bbs/winners.ans"), "new bulletin");
  EXPECT_EQ(Entries(dir / "bbs"), std::vector<std::string>{"winners.ans"});

  // A device: written into, its own failure told, and no plain file takes its place. The
  // devices are nodes of the test's own where that is allowed, so that a rename could not
  // touch /dev; elsewhere links to the real ones (which /dev keeps out of reach).
  auto device = [&](const std::string& name, unsigned minor) {
    std::string node = dir / name;
    // Major 1 holds the memory devices: minor 7 is /dev/full, 3 is /dev/null. mknod needs
    // privilege, so its failure picks the link instead.
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0)
      std::filesystem::create_symlink(minor == 7 ? "/dev/full" : "/dev/null", node);
    return node;
  };
  std::string full = device("full.ans", 7), null = device("null.ans", 3);
  // /dev/full answers a write with ENOSPC; that error must come through rather than one about a
  // temporary file.
  EXPECT_EQ(ErrnoOf([&] { ReplaceFile(full, "bulletin"); }), ENOSPC);
  ReplaceFile(null, "bulletin");
  EXPECT_TRUE(std::filesystem::is_character_file(full));
  EXPECT_TRUE(std::filesystem::is_character_file(null));
  EXPECT_EQ(Entries(dir.path), (std::vector<std::string>{"bbs", "color.ans", "full.ans", "null.ans"}));
}

// A plain name is the door directory's own file: whatever stands in its place that is not
// a plain file is refused, naming it, and nothing outside is created, read or changed.
TEST(Files, APlainNameIsNeverFollowedOutOfTheDoorDirectory) {
  TempDir outside;
  WriteBytes(outside / "precious", "root's own");
  TempDir door(true);
  std::filesystem::create_symlink(outside / "precious", "linked.dat");
  std::filesystem::create_symlink(outside / "new-file", "dangling.dat");
  std::filesystem::create_directory("folder.dat");
  // Opening a pipe that has no other end waits by default, so an action that opened it first and
  // checked afterwards could hang here.
  ASSERT_EQ(::mkfifo("pipe.dat", 0644), 0);
  const std::string linkRefusal = ": it is a symbolic link, not a plain file of the door directory";
  struct Case {
    const char* name;
    const char* kind;
  } places[] = {{"linked.dat", "a symbolic link"},
                {"dangling.dat", "a symbolic link"},
                {"folder.dat", "a folder"},
                {"pipe.dat", "a named pipe"}};
  // What is tried on each place; `action` is the wording expected after "cannot" in the message.
  struct Action {
    const char* action;
    std::function<void(const std::string&)> run;
  } actions[] = {
      {"open for reading", [](const std::string& f) { ReadFile(f); }},
      {"replace", [](const std::string& f) { ReplaceFile(f, "x"); }},
      {"open for appending", [](const std::string& f) { AppendToFile(f, "x"); }},
      {"empty", [](const std::string& f) { TruncateFile(f); }},
      {"open for writing", [](const std::string& f) { WriteAt(f, 0, "x"); }},
      {"open for writing", [](const std::string& f) { WriteAtSynced(f, 0, "x", true, "write"); }},
      {"empty", [](const std::string& f) { CutSynced(f, 0); }},
      {"create", [](const std::string& f) { WriteWholeSynced(f, "x"); }},
      {"get the length", [](const std::string& f) { FileSize(f); }},
      {"get the length", [](const std::string& f) { IdentityOf(f); }},
      {"open the lock file", [](const std::string& f) { LockFile(f); }},
      {"open for reading", [](const std::string& f) {
         ReadStream s;
         OpenReadStream(f, s);
       }},
  };
  for (const Case& place : places) {
    // Tries every action on every place. TruncateFile on linked.dat, for example, must give:
    // linked.dat: cannot empty: it is a symbolic link, not a plain file of the door directory.
    for (const Action& a : actions) {
      EXPECT_EQ(MessageOf([&] { a.run(place.name); }),
                std::string(place.name) + ": cannot " + a.action + ": it is " + place.kind +
                    ", not a plain file of the door directory")
          << place.name << " " << a.action;
    }
  }
  EXPECT_EQ(MessageOf([] { ReadFile("LINKED.DAT"); }), "linked.dat: cannot open for reading" + linkRefusal);
  EXPECT_EQ(ReadBytes(outside / "precious"), "root's own");
  EXPECT_EQ(Entries(outside.path), std::vector<std::string>{"precious"});
  EXPECT_EQ(Entries(door.path), (std::vector<std::string>{"dangling.dat", "folder.dat", "linked.dat", "pipe.dat"}));
  // Removing takes the link itself, never what it names.
  EXPECT_TRUE(RemoveFile("linked.dat"));
  EXPECT_EQ(ReadBytes(outside / "precious"), "root's own");
}

// New door files are made with O_EXCL; a staged file's leftover (a link, say) goes first.
TEST(Files, DoorFilesAreMadeAfreshAndStagedBesideThemselves) {
  TempDir outside;
  WriteBytes(outside / "precious", "root's own");
  TempDir door(true);
  AppendToFile("raffle.log", "a\r\n");
  EXPECT_EQ(ReadBytes(door / "raffle.log"), "a\r\n");
  // This is the name the staged file will get: a dot, the target's name and the suffix given to
  // StageReplace. Writing through the leftover link would change precious.
  std::filesystem::create_symlink(outside / "precious", ".winner.dat.new");
  FileChanges changes;
  StageReplace(changes, "winner.dat", "new", ".new");
  CommitFileChanges(changes);
  EXPECT_EQ(ReadBytes(door / "winner.dat"), "new");
  EXPECT_EQ(ReadBytes(outside / "precious"), "root's own");
  EXPECT_EQ(Entries(door.path), (std::vector<std::string>{"raffle.log", "winner.dat"}));
}

// Pinned, the door directory stays where it was whatever the working directory becomes.
TEST(Files, PlainNamesAreThePinnedDoorDirectorysWhereverTheProgramStands) {
  TempDir door(true);
  // Must come while the door directory is still the working directory, since the next TempDir
  // changes that.
  PinDoorDirectory();
  TempDir elsewhere(true);
  AppendToFile("raffle.log", "a\r\n");
  EXPECT_EQ(ReadFile("raffle.log"), "a\r\n");
  EXPECT_EQ(Entries(door.path), std::vector<std::string>{"raffle.log"});
  EXPECT_EQ(Entries(elsewhere.path), std::vector<std::string>{});
  // Later tests use plain names in their own working directory; AT_FDCWD means names are again
  // taken relative to it.
  UnpinDoorDirectory();
  EXPECT_EQ(DoorDirectoryDescriptor(), AT_FDCWD);
}

// A door file asked for under another case is the one there, for every way of reaching it,
// and no second file is made beside it; what is opened comes back blocking.
TEST(Files, DoorFilesAskedForInAnotherCaseAreTheOnesThere) {
  TempDir door(true);
  PinDoorDirectory();
  WriteBytes(door / "players.dat", "0123456789");
  EXPECT_EQ(FileSize("PLAYERS.DAT"), 10);
  EXPECT_EQ(IdentityOf("Players.Dat").size, 10);
  EXPECT_TRUE(PathExists("PLAYERS.DAT"));
  EXPECT_EQ(ReadFile("PLAYERS.DAT"), "0123456789");
  EXPECT_EQ(ReadAt("PLAYERS.DAT", 2, 3), "234");
  WriteAt("PLAYERS.DAT", 0, "ab");
  WriteAtUnsynced("Players.DAT", 8, "yz", true, "write");
  // 0123456789 with ab at 0 and yz at 8 becomes ab234567yz; cut to 4 bytes it is ab23.
  EXPECT_EQ(ReadBytes(door / "players.dat"), "ab234567yz");
  CutUnsynced("PLAYERS.dat", 4);
  EXPECT_EQ(ReadBytes(door / "players.dat"), "ab23");
  ReadStream stream;
  ASSERT_TRUE(OpenReadStream("PLAYERS.DAT", stream));
  EXPECT_EQ(stream.path, "players.dat");
  EXPECT_EQ(::fcntl(stream.fd, F_GETFL) & O_NONBLOCK, 0);
  FileLock lock = LockFile("PLAYERS.DAT");
  // One comparison for two rules: O_RDWR as the access mode and O_NONBLOCK not set.
  EXPECT_EQ(::fcntl(lock.fd, F_GETFL) & (O_NONBLOCK | O_ACCMODE), O_RDWR);
  UnlockFile(lock);
  // asked for under its own name, a missing file is made under that name
  WriteAt("sold.dat", 0, "s");
  EXPECT_EQ(Entries(door.path), (std::vector<std::string>{"players.dat", "sold.dat"}));
  UnpinDoorDirectory();
}
