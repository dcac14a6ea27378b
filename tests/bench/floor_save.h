/* The least a save does for its result, shared by the benchmarks' floors (round_floor.c and
 * bench_all.py's minimal program, both compiled by their scripts): the caller's 62-byte
 * record written in place in players.dat, a ticket's line appended to sold.dat, the two
 * files' data synced; nothing else. Plain C and system calls. */
#ifndef FLOOR_SAVE_H
#define FLOOR_SAVE_H

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#define FLOOR_RECORD 62
#define FLOOR_NAME 40

struct floor_save {
  char dir[4096];
  long long offset;
  char record[FLOOR_RECORD];
  char line[FLOOR_NAME + 32];
  size_t line_size;
};

/* What the save of record n (from 0) of DIR/players.dat writes, known before it starts (the
 * door knows it from its visit): the record's own bytes and a line of its name. 0 when read. */
static int floor_prepare(struct floor_save *s, const char *dir, long long n) {
  char path[4200];
  snprintf(s->dir, sizeof s->dir, "%s", dir);
  snprintf(path, sizeof path, "%s/players.dat", dir);
  int fd = open(path, O_RDONLY);
  s->offset = n * FLOOR_RECORD;
  if (fd < 0 || pread(fd, s->record, FLOOR_RECORD, s->offset) != FLOOR_RECORD) return -1;
  close(fd);
  int name = FLOOR_NAME;
  while (name > 0 && s->record[name - 1] == ' ') --name;
  s->line_size = (size_t)snprintf(s->line, sizeof s->line, "\"%.*s\",\"ABCD1234\"\r\n", name, s->record);
  return 0;
}

/* The record in place, the line appended, both files' data synced. 0 when done. */
static int floor_save(const struct floor_save *s) {
  char path[4200];
  snprintf(path, sizeof path, "%s/players.dat", s->dir);
  int players = open(path, O_WRONLY);
  snprintf(path, sizeof path, "%s/sold.dat", s->dir);
  int sold = open(path, O_WRONLY | O_APPEND);
  int ok = players >= 0 && sold >= 0 && pwrite(players, s->record, FLOOR_RECORD, s->offset) == FLOOR_RECORD &&
           write(sold, s->line, s->line_size) == (ssize_t)s->line_size && fdatasync(sold) == 0 &&
           fdatasync(players) == 0;
  if (sold >= 0) close(sold);
  if (players >= 0) close(players);
  return ok ? 0 : -1;
}

/* The same under DIR/raffle.lck, taken as the door takes it: opened, a blocking fcntl write
 * lock on the whole file, released by closing. */
static int floor_locked_save(const struct floor_save *s) {
  char path[4200];
  struct flock fl;
  memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  snprintf(path, sizeof path, "%s/raffle.lck", s->dir);
  int lock = open(path, O_RDWR | O_CREAT, 0644);
  if (lock < 0) return -1;
  while (fcntl(lock, F_SETLKW, &fl) != 0)
    if (errno != EINTR) {
      close(lock);
      return -1;
    }
  int done = floor_save(s);
  close(lock);
  return done;
}

#endif
