// The one error of the round's files, and the file operations every reader and writer
// of common/ goes through.
//
// Every reader and writer in common/ throws DataFileError and nothing else: a line that
// is short or malformed names the file, the line and what is wrong; a file system failure
// (PlatformError from platform/) is wrapped with the file's name and the system's reason,
// and a missing file is marked `missing` so that a caller can treat it on its own.
#pragma once

#include <string>

#include "platform/errors.h"
#include "platform/files.h"

struct DataFileError : ProgramError {
  DataFileError(std::string file, int line, std::string problem, bool missing = false);
  std::string file;     // the name as the program uses it, e.g. "sold.dat"
  int line = 0;         // 1-based line (or record) number; 0 when about the whole file
  std::string problem;  // what is wrong, e.g. "name without its closing quote"
  bool missing = false; // the file does not exist
  int systemError = 0;  // errno of a failing file system call; 0 for a problem of the content
};
// what(): "sold.dat line 4: name without its closing quote", or "sold.dat: <problem>"
// when no line is concerned, e.g. "tickleft.dat: the file is missing".

// The same failure told as a DataFileError of `file` (ENOENT becomes "the file is
// missing" with `missing` set; anything else keeps the system's reason).
DataFileError DataFileErrorOf(const std::string& file, const PlatformError& e);

// Runs `step` and gives back what it returns; a PlatformError in it goes on as the
// DataFileError of `file` (DataFileErrorOf): how a file is attached to a failure.
template <typename Step>
auto OnDataFile(const std::string& file, Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const PlatformError& e) {
    throw DataFileErrorOf(file, e);
  }
}

// platform/files.h operations, their failures thrown as DataFileError.
std::string ReadDataFile(const std::string& file);
void ReplaceDataFile(const std::string& file, const std::string& bytes);
void AppendDataFile(const std::string& file, const std::string& bytes);
// Length in bytes; -1 when the file does not exist.
int64_t DataFileSize(const std::string& file);
// Creates the file or cuts it to length 0.
void EmptyDataFile(const std::string& file);
// A change of several files as one step (see FileChanges): staged, then committed.
void StageReplaceDataFile(FileChanges& changes, const std::string& file, const std::string& bytes,
                          const std::string& fixedSuffix = "");
void StageEmptyDataFile(FileChanges& changes, const std::string& file);
void CommitDataFileChanges(FileChanges& changes);
