/*
 * Runs key scripts through a HeadlessHost attached to the PC layer and checks what each directive
 * does and when. Start parses a script, builds the host and installs it; after that the calls a
 * program would make, such as WaitKey, PollKey and Pump, move the script forward. Results come
 * back as keys, as error codes caught by CodeOf, or as dump files in the out folder. The PC is
 * reached through free functions, so the fixture resets it around every test. A key wait that
 * finds the script used up writes the dump "final" and throws ProgramEnd.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "hosts/headless_host.h"
#include "hosts/key_script.h"
#include "platform/pc.h"
#include "test_pc.h"

namespace fs = std::filesystem;

namespace {

using test_pc::ReadHostFile;
using test_pc::ResetPc;

class HeadlessHostTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_ / "drive");
    fs::create_directories(folder_ / "out");
    ResetPc();
    MapDrive('A', (folder_ / "drive").string(), false);
    SetPrinterSpool((folder_ / "printer.bin").string());
  }
  void TearDown() override {
    host_.reset();
    ResetPc();
  }

  HeadlessHost& Start(const std::string& script) {
    keyscript::ParseResult parsed = keyscript::ParseKeyScript(script);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The message is
    // evaluated only when the check fails, so error is not dereferenced when it is empty.
    EXPECT_FALSE(parsed.error) << parsed.error->message;
    host_ =
        std::make_unique<HeadlessHost>(parsed.script, folder_.string(), (folder_ / "out").string());
    // SetHost gets a plain pointer; host_ keeps the ownership, so the host lives until TearDown or
    // the next Start.
    SetHost(host_.get());
    return *host_;
  }

  std::string Dump(const std::string& file) { return ReadHostFile(folder_ / "out" / file); }

  // The error code an operation raises with no handler armed, 0 when it raises none.
  template <class F>
  static int CodeOf(F operation) {
    // Only UnhandledError is turned into a code. A ProgramEnd or any other exception passes
    // through to the test.
    try {
      operation();
    } catch (const UnhandledError& e) {
      return static_cast<int>(e.code);
    }
    return 0;
  }

  // The order of these members matters: folder_ is initialised from temp_, and host_, declared
  // last, is destroyed before the folder it works in.
  test_pc::TempFolder temp_;
  const fs::path folder_ = temp_.Path();
  std::unique_ptr<HeadlessHost> host_;
};

TEST_F(HeadlessHostTest, KeysComeOneAtEachKeyWaitThenTheRunEnds) {
  Start("ab<F1><Enter>");
  EXPECT_EQ(WaitKey(), "a");
  EXPECT_EQ(WaitKey(), "b");
  EXPECT_EQ(WaitKey(), ExtendedKey(59));  // untrapped: its extended code
  // F1 has been taken and Enter is not queued yet, which shows that a wait fetches a single key
  // and does not load the rest.
  EXPECT_EQ(KeysWaiting(), 0u);
  EXPECT_EQ(WaitKey(), "\r");
  // Row 3, column 4 leaves three blanks before the Z, which is the text looked for in the final
  // dump.
  SetCursor(3, 4);
  PrintText("Z");
  try {
    WaitKey();
    FAIL() << "the script was used up";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_NE(Dump("final.txt").find("   Z"), std::string::npos);
  // "ended" is false because the script ran out while the program was still waiting for a key.
  EXPECT_NE(Dump("final.json").find("\"ended\": false"), std::string::npos);
  // The program's own end afterwards does not write "final" again.
  host_->ProgramEnded();
  EXPECT_NE(Dump("final.json").find("\"ended\": false"), std::string::npos);
  EXPECT_FALSE(host_->Failed());
}

TEST_F(HeadlessHostTest, PollsGetNothingFromTheScript) {
  Start("x");
  // The x must survive all five polls and come at the first real wait.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(WaitKey(), "x");
}

TEST_F(HeadlessHostTest, TheEndAtTheFatalErrorScreenHasStatusOne) {
  Start("");
  // The status set here is carried by the ProgramEnd that the first wait throws, as the script is
  // empty.
  SetEndStatus(1);
  try {
    WaitKey();
    FAIL() << "the script was used up";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
}

TEST_F(HeadlessHostTest, AProgramThatEndsItselfWritesFinalWithEnded) {
  // The b is never read, so "final" is written here by ProgramEnded and not by a script that ran
  // out.
  Start("ab");
  EXPECT_EQ(WaitKey(), "a");
  host_->ProgramEnded();
  EXPECT_NE(Dump("final.json").find("\"ended\": true"), std::string::npos);
}

TEST_F(HeadlessHostTest, AheadPutsAllItsKeysInTheQueueAtOnce) {
  Start("{ahead ab<Esc>}c");
  // WaitEvent fills the queue without taking a key from it: a, b and Escape make three, and c
  // stays in the script.
  host_->WaitEvent();
  EXPECT_EQ(KeysWaiting(), 3u);
  // With keys waiting, a wait delivers nothing more.
  host_->WaitEvent();
  EXPECT_EQ(KeysWaiting(), 3u);
  EXPECT_EQ(WaitKey(), "a");
  EXPECT_EQ(WaitKey(), "b");
  EXPECT_EQ(WaitKey(), "\x1b");
  EXPECT_EQ(WaitKey(), "c");
}

TEST_F(HeadlessHostTest, DumpShowsTheScreenAtTheNextKeyWait) {
  Start("{dump first}k{dump second}");
  PrintText("one");
  // The dump stands before k in the script, so this wait writes it before it returns k.
  EXPECT_EQ(WaitKey(), "k");
  EXPECT_EQ(Dump("first.txt").substr(0, 3), "one");
  SetCursor(1, 1);
  PrintText("two");
  SoundBell();
  // A single wait does both: it writes "second", then finds no key left and throws.
  EXPECT_THROW(WaitKey(), ProgramEnd);
  EXPECT_EQ(Dump("second.txt").substr(0, 3), "two");
  EXPECT_NE(Dump("second.json").find("\"bells\": 1"), std::string::npos);
  EXPECT_GT(fs::file_size(folder_ / "out" / "second.png"), 0u);
}

TEST_F(HeadlessHostTest, ScrollLockChangesFromItsPlaceInTheScript) {
  Start("a{scrolllock on}b{scrolllock off}c");
  // A directive acts during the wait that fetches the key after it. The "on" stands between a and
  // b, so the state is still off once a has been returned and on once b has.
  EXPECT_FALSE(ScrollLockOn());
  EXPECT_EQ(WaitKey(), "a");
  EXPECT_FALSE(ScrollLockOn());
  EXPECT_EQ(WaitKey(), "b");
  EXPECT_TRUE(ScrollLockOn());
  EXPECT_EQ(WaitKey(), "c");
  EXPECT_FALSE(ScrollLockOn());
}

TEST_F(HeadlessHostTest, BusyItemsActAfterTheirCountOfCheckPoints) {
  // A count of 2 lets two check points pass and acts at the third. The poll inside WaitKey is the
  // first, the first Pump the second, and the second Pump queues q and turns Scroll Lock on
  // together.
  Start("{busy 2 q{scrolllock on}}x");
  host_->WaitEvent();
  EXPECT_EQ(WaitKey(), "x");  // the poll inside this wait was a check point too
  host_->Pump();
  EXPECT_EQ(KeysWaiting(), 0u);
  EXPECT_FALSE(ScrollLockOn());
  host_->Pump();
  EXPECT_EQ(KeysWaiting(), 1u);
  EXPECT_TRUE(ScrollLockOn());
  EXPECT_EQ(PollKey(), "q");
}

TEST_F(HeadlessHostTest, BusyWithCountZeroActsAtTheNextCheckPoint) {
  Start("{busy 0 <Esc>}x");
  host_->WaitEvent();
  EXPECT_EQ(KeysWaiting(), 1u);  // x
  // The busy key goes behind x, which was queued by the wait before this check point.
  host_->Pump();
  EXPECT_EQ(KeysWaiting(), 2u);  // x, then Escape
}

TEST_F(HeadlessHostTest, BusyItemsDueAtOneCheckPointActInTheOrderTheyWereMet) {
  // c and the inner b fall due together; c was met first, at the key wait.
  Start("{busy 2 a}{busy 0 {busy 0 b}}{busy 1 c}{busy 1 d}x");
  host_->WaitEvent();
  // This poll is the first check point: the outer "busy 0" acts and the inner one is met. At the
  // second, c, d and b are due and queue in that order; at the third a follows, which gives
  // "cdba".
  EXPECT_EQ(PollKey(), "x");
  std::string keys;  // each poll is a check point too
  // The bound of four polls makes a missing key fail the comparison instead of looping for ever.
  for (int i = 0; i < 4 && keys.size() < 4; ++i) keys += PollKey();
  EXPECT_EQ(keys, "cdba");
}

TEST_F(HeadlessHostTest, ADumpInsideBusyWaitsForTheNextKeyWait) {
  Start("{busy 0 {dump late}}x");
  host_->WaitEvent();
  PrintText("working");
  // The busy item falls due here, but its dump is only held ready; neither this Pump nor the poll
  // below writes it.
  host_->Pump();
  EXPECT_FALSE(fs::exists(folder_ / "out" / "late.txt"));
  EXPECT_EQ(PollKey(), "x");
  // "waiting" overwrites "working", both seven letters long, so the dump shows which of the two
  // moments it was taken at.
  SetCursor(1, 1);
  PrintText("waiting");
  EXPECT_THROW(host_->WaitEvent(), ProgramEnd);
  EXPECT_EQ(Dump("late.txt").substr(0, 7), "waiting");
  EXPECT_TRUE(fs::exists(folder_ / "out" / "final.txt"));
}

TEST_F(HeadlessHostTest, DriveAndPrinterDirectivesReachThePc) {
  std::ofstream(folder_ / "drive" / "DATA.LST") << "x\r\n";
  Start(
      "a{drive A notready}b{drive A ready}{drive A protect}c{drive A unprotect}"
      "{printer paperout}d{printer fault}e{printer timeout}f{printer ready}g");
  EXPECT_EQ(WaitKey(), "a");
  // The "notready" directive comes after a, so the drive still answers. It takes effect in the
  // wait for b, after which the same call raises 71.
  EXPECT_EQ(CodeOf([] { FileExists("A:DATA.LST", OperationSite{1}); }), 0);
  EXPECT_EQ(WaitKey(), "b");
  EXPECT_EQ(CodeOf([] { FileExists("A:DATA.LST", OperationSite{1}); }), 71);
  EXPECT_EQ(WaitKey(), "c");
  EXPECT_EQ(CodeOf([] { FileExists("A:DATA.LST", OperationSite{1}); }), 0);
  // Write protection stops only the writing: looking for the file gives 0 just above, while
  // opening a new one for output raises 70.
  EXPECT_EQ(CodeOf([] { OpenOutput(1, "A:NEW.TXT", OperationSite{2}); }), 70);
  EXPECT_EQ(WaitKey(), "d");
  EXPECT_EQ(CodeOf([] { OpenOutput(1, "A:NEW.TXT", OperationSite{2}); }), 0);
  // Closes file 1, which the successful OpenOutput has just left open.
  CloseAll();
  // Each pair holds the code that the printer state now in force raises, then the key whose wait
  // brings the next state. Paper out came before d, so 27 is checked first and fetching e switches
  // to the fault, 25.
  const std::pair<int, const char*> steps[] = {{27, "e"}, {25, "f"}, {24, "g"}};
  for (const auto& [code, next] : steps) {
    EXPECT_EQ(CodeOf([] { PrinterPrint("x", true, OperationSite{3}); }), code);
    EXPECT_EQ(WaitKey(), next);
  }
  EXPECT_EQ(CodeOf([] { PrinterPrint("x", true, OperationSite{3}); }), 0);
}

TEST_F(HeadlessHostTest, CopyWorksInsideTheScriptFolderAndReportsFailures) {
  std::ofstream(folder_ / "source.bin") << "bytes";
  // The fixture makes no "program" folder, so the copy has to create it on the way.
  Start("{copy source.bin program/ortext.bin}a{copy missing.bin x.bin}b");
  EXPECT_EQ(WaitKey(), "a");
  EXPECT_EQ(ReadHostFile(folder_ / "program" / "ortext.bin"), "bytes");
  EXPECT_FALSE(host_->Failed());
  testing::internal::CaptureStderr();
  // A failed copy is reported and recorded, but the script goes on and b still arrives.
  EXPECT_EQ(WaitKey(), "b");
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(host_->Failed());
  EXPECT_NE(message.find("missing.bin"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(folder_ / "x.bin"));
}

// Links in the script's folder that lead out of it are refused as the source, as a folder
// on the way to the destination and as the destination itself, also when it leads nowhere;
// nothing outside is read into the folder or written.
TEST_F(HeadlessHostTest, CopyNeverLeavesTheScriptFolderThroughALink) {
  test_pc::TempFolder outside;
  outside.Write("secret.bin", "secret");
  std::ofstream(folder_ / "source.bin") << "bytes";
  fs::create_symlink(outside.Path() / "secret.bin", folder_ / "leak.bin");
  fs::create_directory_symlink(outside.Path(), folder_ / "away");
  fs::create_symlink(outside.Path() / "secret.bin", folder_ / "over.bin");
  fs::create_symlink(outside.Path() / "new.bin", folder_ / "dangling.bin");
  fs::create_symlink(folder_ / "source.bin", folder_ / "inside.bin");
  Start("{copy leak.bin got.bin}a{copy source.bin away/x.bin}b{copy source.bin over.bin}c"
        "{copy source.bin dangling.bin}d{copy inside.bin kept.bin}e");
  testing::internal::CaptureStderr();
  // All five keys arrive, so a refused copy does not keep the later ones from running.
  for (const char* key : {"a", "b", "c", "d", "e"}) EXPECT_EQ(WaitKey(), key);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(host_->Failed());
  for (const char* name : {"leak.bin", "away/x.bin", "over.bin", "dangling.bin"}) {
    EXPECT_NE(messages.find(name), std::string::npos) << messages;
  }
  EXPECT_FALSE(fs::exists(folder_ / "got.bin"));
  EXPECT_EQ(outside.Read("secret.bin"), "secret");
  EXPECT_FALSE(fs::exists(outside.Path() / "x.bin"));
  EXPECT_FALSE(fs::exists(outside.Path() / "new.bin"));
  // A link that stays inside is followed.
  EXPECT_EQ(ReadHostFile(folder_ / "kept.bin"), "bytes");
}

// The destination is written under a scratch name beside it and renamed over it: a
// destination with another name (a hard link to a file outside the folder) is replaced,
// never written into, and a named pipe there, or as the source, is refused rather than
// waited on. A source with another name is read as it is.
TEST_F(HeadlessHostTest, CopyReplacesItsDestinationNeverWritesIntoIt) {
  test_pc::TempFolder outside;
  outside.Write("kept.bin", "kept");
  outside.Write("shared.bin", "shared");
  std::ofstream(folder_ / "source.bin") << "bytes";
  fs::create_hard_link(outside.Path() / "kept.bin", folder_ / "hard.bin");
  fs::create_hard_link(outside.Path() / "shared.bin", folder_ / "linked.bin");
  // ASSERT stops the test here if the pipe cannot be made, since the refusals below depend on it.
  ASSERT_EQ(mkfifo((folder_ / "pipe.bin").c_str(), 0600), 0);
  Start("{copy source.bin hard.bin}a{copy linked.bin got.bin}b{copy source.bin pipe.bin}c"
        "{copy pipe.bin piped.bin}d");
  EXPECT_EQ(WaitKey(), "a");
  EXPECT_EQ(WaitKey(), "b");
  EXPECT_FALSE(host_->Failed());
  testing::internal::CaptureStderr();
  EXPECT_EQ(WaitKey(), "c");
  EXPECT_EQ(WaitKey(), "d");
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("pipe.bin: the destination is not a plain file"), std::string::npos)
      << message;
  EXPECT_NE(message.find("piped.bin: the source is not a plain file"), std::string::npos)
      << message;
  EXPECT_FALSE(fs::exists(folder_ / "piped.bin"));
  EXPECT_EQ(ReadHostFile(folder_ / "hard.bin"), "bytes");
  // A count of 1 shows that hard.bin is now a file of its own; writing into the old one would have
  // kept the count at 2 and changed kept.bin outside.
  EXPECT_EQ(fs::hard_link_count(folder_ / "hard.bin"), 1u);
  EXPECT_EQ(outside.Read("kept.bin"), "kept");
  EXPECT_EQ(ReadHostFile(folder_ / "got.bin"), "shared");
  EXPECT_EQ(outside.Read("shared.bin"), "shared");
  // Covers the refused copies as well as the successful ones: none may leave a scratch file in the
  // folder.
  for (const auto& entry : fs::directory_iterator(folder_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".orbiplot-scratch"))
        << entry.path();
  }
}

TEST_F(HeadlessHostTest, AnUnwritableDumpFolderIsReported) {
  Start("{dump shot}a");
  // The folder goes after Start but before the first wait, which is when the dump is written.
  fs::remove_all(folder_ / "out");
  testing::internal::CaptureStderr();
  // The dump fails, yet the key after it is still delivered.
  EXPECT_EQ(WaitKey(), "a");
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(host_->Failed());
  EXPECT_NE(message.find("shot"), std::string::npos) << message;
}

}  // namespace
