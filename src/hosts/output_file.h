// The one way a file a user names is written: the batch commands' pictures, pages and
// records, and the headless host's dumps.
//
// OUT is written under a scratch file of its own in OUT's folder and given OUT's name by one
// rename only once it is whole, so that a failed or interrupted run leaves no OUT, and an
// old OUT (or whatever stood under the name: a link, one name of a file of several) stands
// until the new file replaces it. Nothing is ever written through a link at OUT. Where the
// file system allows it the scratch file has no name at all until it is whole, so that
// nothing but a crash of the machine can leave one behind; elsewhere it has a hidden name
// (".orbiplot-scratch-..."), removed when a signal ends the run, and one that a killed run
// left is removed by the next run into that folder once it is a day old.
//
// A pipe or a device at OUT (or a link to one), and a descriptor of the process named
// through /proc (/dev/stdout, /dev/fd/3), are written as they are: there is nothing to
// rename over.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// How an output is finished: made durable on the disk before its name is given (a user's
// file), or only whole (test output, the headless host's dumps).
enum class OutputDurability { Durable, WholeOnly };

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an output not committed is given up: an old OUT stays as it was
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens OUT. False with the system's reason in `error` ("No such file or directory",
  // "it is a folder").
  bool Open(const std::string& path, std::string& error,
            OutputDurability durability = OutputDurability::Durable);
  // The process's standard output, written as it is.
  void OpenStandardOutput();
  // Writes are gathered in a buffer of 64 KB, so that small pieces cost little. False once
  // a write has failed (the reason kept for Commit, which then fails).
  bool Write(std::string_view bytes);
  // The system's reason for the first failed write, or empty.
  std::string WriteFailure() const;
  // Writes what is gathered and puts the file in place of OUT. False with the reason in
  // `error`; OUT is then left as it was.
  bool Commit(std::string& error);

 private:
  bool Flush();
  bool WriteThrough(int fd, std::string& error);
  bool OpenScratch(std::string& error);
  bool NameScratch();
  bool UnderNewScratchName(const std::function<bool(const std::string&)>& make, int& error);
  void Abandon();

  int fd_ = -1;
  bool ownsFd_ = false;    // a descriptor of its own (not standard output)
  bool anonymous_ = false;  // a scratch file without a name yet
  OutputDurability durability_ = OutputDurability::Durable;
  std::string target_;   // OUT; empty when the output is written as it is
  std::string folder_;   // OUT's folder
  std::string scratch_;  // the scratch file's path, once it has a name
  int pending_ = -1;     // its place among the names a signal removes
  std::string buffer_;
  int writeError_ = 0;  // the system's error number of the first failed write
};

// Writes `bytes` whole to OUT as OutputFile does. False with the reason in `error`.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error,
                     OutputDurability durability = OutputDurability::Durable);

// Tests only: scratch files are made with a name, as where the file system cannot make
// one without (false: back to the usual choice).
void UseNamedScratchFiles(bool named);
