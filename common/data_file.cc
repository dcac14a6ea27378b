/*
 * Retells platform file failures as DataFileError. The wrappers run one platform call inside
 * OnDataFile, which passes a PlatformError to DataFileErrorOf under the name the caller gave. The
 * commit concerns several files at once, so there the name comes from the error's own path.
 */
#include "common/data_file.h"

#include <cerrno>

#include "platform/files.h"

namespace {

std::string Story(const std::string& file, int line, const std::string& problem) {
  if (line > 0) return file + " line " + std::to_string(line) + ": " + problem;
  return file + ": " + problem;
}

}  // namespace

// The base is built before the members, so Story reads file_ and problem_ while they are still
// whole; they are moved from only afterwards.
DataFileError::DataFileError(std::string file_, int line_, std::string problem_, bool missing_)
    : ProgramError(Story(file_, line_, problem_)),
      file(std::move(file_)),
      line(line_),
      problem(std::move(problem_)),
      missing(missing_) {}

DataFileError DataFileErrorOf(const std::string& file, const PlatformError& e) {
  if (e.err == ENOENT) return DataFileError(file, 0, "the file is missing", true);
  // The platform's message starts with the path; keep only what failed and why.
  std::string problem = e.message;
  std::string prefix = e.path + ": ";
  // Story puts the file name in front again, so the path must go: with path "a.dat", "a.dat: disk
  // full" becomes "disk full". A message that starts otherwise stays whole.
  if (!e.path.empty() && problem.compare(0, prefix.size(), prefix) == 0) problem.erase(0, prefix.size());
  DataFileError error(file, 0, problem);
  error.systemError = e.err;
  return error;
}

std::string ReadDataFile(const std::string& file) {
  return OnDataFile(file, [&] { return ReadFile(file); });
}

void ReplaceDataFile(const std::string& file, const std::string& bytes) {
  OnDataFile(file, [&] { ReplaceFile(file, bytes); });
}

void AppendDataFile(const std::string& file, const std::string& bytes) {
  OnDataFile(file, [&] { AppendToFile(file, bytes); });
}

int64_t DataFileSize(const std::string& file) {
  return OnDataFile(file, [&] { return FileSize(file); });
}

void EmptyDataFile(const std::string& file) {
  OnDataFile(file, [&] { TruncateFile(file); });
}

void StageReplaceDataFile(FileChanges& changes, const std::string& file, const std::string& bytes,
                          const std::string& fixedSuffix) {
  OnDataFile(file, [&] { StageReplace(changes, file, bytes, fixedSuffix); });
}

void StageEmptyDataFile(FileChanges& changes, const std::string& file) {
  OnDataFile(file, [&] { StageEmpty(changes, file); });
}

// A path without a slash is kept whole: rfind gives npos, and npos + 1 wraps to 0.
void CommitDataFileChanges(FileChanges& changes) {
  try {
    CommitFileChanges(changes);
  } catch (const PlatformError& e) {
    // The path is the one on disk; its last part names the file.
    throw DataFileErrorOf(e.path.substr(e.path.rfind('/') + 1), e);
  }
}
