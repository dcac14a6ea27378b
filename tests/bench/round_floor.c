/* The floors of tests/bench/bench_round.py: the least the machine lets a program do for the
 * result of a save, a crowd of saves, status and a draw. Plain C and system calls only, none
 * of the product's code; the bench compiles it with cc. Times in milliseconds, each taken by
 * the process around its own work, as bench_round_save times the product's.
 *
 *   round_floor save DIR N       record N (from 0) of DIR/players.dat written in place (its
 *                                own 62 bytes, read first) and one ticket line appended to
 *                                sold.dat, then both files' data synced: "floor MS"
 *   round_floor crowd DIR DOORS  DOORS processes released together, process i making the
 *                                save above of record i*count/DOORS under raffle.lck, taken
 *                                as the door takes it (opened, a blocking fcntl write lock
 *                                on the whole file, released by closing): "floor MS" each
 *   round_floor find DIR NAME    DIR/players.dat read from the start through a 62 KB buffer
 *                                (1,024 records, few pages to fault in) until a record's
 *                                name is NAME: "floor MS"
 *   round_floor read FILE        one sequential read of FILE through a 1 MB buffer
 *   round_floor draw DIR         a draw's result written the least way: DIR/sold.dat read
 *                                once, then winner.dat, the two bulletins, the log's block and
 *                                tickleft.dat each written once and synced, sold.dat and
 *                                players.dat emptied and synced, the folder synced
 * The last two are timed from outside, by bench_round_save's runner, as the programs are.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "floor_save.h"

#define RECORD FLOOR_RECORD
#define NAME FLOOR_NAME

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void die(const char *what) {
  perror(what);
  _exit(1);
}

static long long records(void) {
  struct stat st;
  if (stat("players.dat", &st) != 0) die("players.dat");
  return st.st_size / RECORD;
}

/* DOORS children, each ready with its save, released at once by the pipe closing. */
static int crowd(int doors) {
  int release[2], ready[2];
  long long count = records();
  if (pipe(release) != 0 || pipe(ready) != 0) die("pipe");
  for (int i = 0; i < doors; ++i) {
    pid_t pid = fork();
    if (pid < 0) die("fork");
    if (pid == 0) {
      struct floor_save s;
      char c = 'r';
      close(release[1]);
      if (floor_prepare(&s, ".", (long long)i * count / doors) != 0) die("players.dat");
      if (write(ready[1], &c, 1) != 1 || read(release[0], &c, 1) != 0) _exit(3);
      double start = now_ms();
      if (floor_locked_save(&s) != 0) die("the save");
      printf("floor %.4f\n", now_ms() - start);
      fflush(stdout);
      _exit(0);
    }
  }
  close(ready[1]);
  char c;
  for (int i = 0; i < doors; ++i)
    if (read(ready[0], &c, 1) != 1) die("ready");
  close(release[1]);
  int failed = 0, status;
  while (wait(&status) > 0) failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  return failed;
}

static char buf[1 << 20];

static size_t read_all(const char *path) {
  int fd = open(path, O_RDONLY);
  size_t total = 0;
  ssize_t n;
  if (fd < 0) die(path);
  while ((n = read(fd, buf, sizeof buf)) > 0) total += (size_t)n;
  if (n < 0) die(path);
  close(fd);
  return total;
}

static void write_synced(const char *path, const char *bytes, size_t size, int append) {
  int fd = open(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
  if (fd < 0 || write(fd, bytes, size) != (ssize_t)size || fdatasync(fd) != 0) die(path);
  close(fd);
}

static void filled(const char *path, int c, size_t size, int append) {
  char bytes[2048];
  memset(bytes, c, size);
  write_synced(path, bytes, size, append);
}

static void draw(void) {
  static const char winners[] = "\"CALLER 0000001\",\"ABCD1\"\r\n\"CALLER 0000002\",\"ABCD2\"\r\n"
                                "\"CALLER 0000003\",\"ABCD3\"\r\n";
  const char *emptied[] = {"sold.dat", "players.dat"};
  read_all("sold.dat");
  write_synced("winner.dat", winners, sizeof winners - 1, 0);
  filled("color.ans", 'c', 1200, 0);
  filled("mono.asc", 'm', 600, 0);
  filled("raffle.log", 'l', 300, 1);
  write_synced("tickleft.dat", "100000000\r\n", 11, 0);
  for (int i = 0; i < 2; ++i) {
    int fd = open(emptied[i], O_WRONLY);
    if (fd < 0 || ftruncate(fd, 0) != 0 || fdatasync(fd) != 0) die(emptied[i]);
    close(fd);
  }
  int folder = open(".", O_RDONLY | O_DIRECTORY);
  if (folder < 0 || fsync(folder) != 0) die("the folder");
  close(folder);
}

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "read") == 0) return read_all(argv[2]) == 0;
  if (argc < 3 || chdir(argv[2]) != 0) return 2;
  if (argc == 3 && strcmp(argv[1], "draw") == 0) {
    draw();
    return 0;
  }
  if (argc != 4) return 2;
  if (strcmp(argv[1], "find") == 0) {
    char name[NAME];
    memset(name, ' ', NAME);
    memcpy(name, argv[3], strlen(argv[3]) < NAME ? strlen(argv[3]) : NAME);
    double start = now_ms();
    int fd = open("players.dat", O_RDONLY);
    size_t have = 0;
    ssize_t n;
    long long at = -1, seen = 0;
    if (fd < 0) die("players.dat");
    while (at < 0 && (n = read(fd, buf + have, 1024 * RECORD - have)) > 0) {
      have += (size_t)n;
      size_t whole = have / RECORD * RECORD;
      for (size_t i = 0; i < whole && at < 0; i += RECORD, ++seen)
        if (memcmp(buf + i, name, NAME) == 0) at = seen;
      memmove(buf, buf + whole, have - whole);
      have -= whole;
    }
    close(fd);
    printf("floor %.4f\n", now_ms() - start);
    return at < 0;
  }
  if (strcmp(argv[1], "save") == 0) {
    struct floor_save s;
    if (floor_prepare(&s, ".", atoll(argv[3])) != 0) die("players.dat");
    double start = now_ms();
    if (floor_save(&s) != 0) die("the save");
    printf("floor %.4f\n", now_ms() - start);
    return 0;
  }
  if (strcmp(argv[1], "crowd") == 0) return crowd(atoi(argv[3]));
  return 2;
}
