// DOS files: names, case-blind matching, text lines and items, records, whole-file
// operations, the directory listing, and how host failures become error codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "support/memory_backing.h"
#include "test_pc.h"

namespace {

using test_pc::NoError;
using test_pc::Raised;

constexpr OperationSite Site{321};
const std::string Folder = "driveA";

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_pc::ResetPc();
    test_pc::MapMemoryDrive(disk, 'A', Folder);
  }
  void TearDown() override { test_pc::ResetPc(); }

  // Every line of a file until the read that raises 62, every other one read into a string
  // that still holds the line before last.
  std::vector<std::string> Lines(const std::string& bytes) {
    disk.SetFile(Folder, "T.TXT", bytes);
    OpenInput(1, "A:T.TXT", Site);
    std::vector<std::string> lines;
    std::string kept = "held over";
    for (int guard = 0; guard < 100000; ++guard) {
      std::string line;
      const ErrorCode e = Raised(Site, [&] {
        if (guard % 2 == 0) {
          line = ReadLine(1, Site);
        } else {
          ReadLine(1, kept, Site);
          line = kept;
        }
      });
      if (e != NoError) {
        EXPECT_EQ(e, ErrorCode::InputPastEnd);
        break;
      }
      lines.push_back(line);
    }
    EXPECT_TRUE(AtEnd(1));
    Close(1, Site);
    return lines;
  }

  MemoryBacking disk;
};

using Strings = std::vector<std::string>;

// ---- Names ----

TEST(DosNames, ValidAndRefused) {
  const char* valid[] = {"A",          "SALES.LST",     "12345678.123", "A!#$%&'(",
                         ")-@^_{}~.`", "\x80\xFF.\xE9", "FOO.",         "a:foo.bar",
                         "H:X",        "lower.ext"};
  for (const char* name : valid) EXPECT_TRUE(IsValidDosName(name)) << name;
  const char* refused[] = {"",          ".",   "..",    ".LST",  "123456789", "A.1234",  "A.B.C",
                           "A B",       "A*",  "A+",    "A,B",   "A/B",       "AB:C",    "A;B",
                           "A<B",       "A=B", "A>B",   "A?",    "A[",        "A\\B",    "A]",
                           "A|",        "A\"", "A\x01", "A\x7F", "../ETC",    "..\\X",   "/ETC",
                           "A/../../B", "A:",  "A:.",   "A:..",  "A:../X",    "A.LST\n", "A\tB"};
  for (const char* name : refused) EXPECT_FALSE(IsValidDosName(name)) << name;
  EXPECT_FALSE(IsValidDosName(std::string("A\0B", 3)));
}

TEST_F(FilesTest, RefusedNamesRaise64BeforeTheHostIsTouched) {
  disk.FailEverything(HostError::Other);  // any host access would give another code
  const char* names[] = {"A:../secret.txt",   "A:..",      "A:/etc/passwd", "A:SUB\\X.TXT",
                         "A:TOOLONGNAME.TXT", "A:.HIDDEN", "A:A B.TXT",     ""};
  for (const char* name : names) {
    EXPECT_EQ(Raised(Site, [&] { OpenInput(1, name, Site); }), ErrorCode::BadFileName) << name;
    EXPECT_EQ(Raised(Site, [&] { OpenOutput(1, name, Site); }), ErrorCode::BadFileName) << name;
    EXPECT_EQ(Raised(Site, [&] { OpenRecords(1, name, 4, Site); }), ErrorCode::BadFileName) << name;
    EXPECT_EQ(Raised(Site, [&] { FileExists(name, Site); }), ErrorCode::BadFileName) << name;
    EXPECT_EQ(Raised(Site, [&] { RenameFile("A:OK.TXT", name, Site); }), ErrorCode::BadFileName);
    EXPECT_EQ(Raised(Site, [&] { RenameFile(name, "A:OK.TXT", Site); }), ErrorCode::BadFileName);
  }
}

TEST_F(FilesTest, NamesAreMatchedWithoutRegardToCase) {
  disk.SetFile(Folder, "Sales.Lst", "mixed\r\n");
  for (const char* name : {"A:SALES.LST", "a:sales.lst", "A:sAlEs.LsT"}) {
    OpenInput(1, name, Site);
    EXPECT_EQ(ReadLine(1, Site), "mixed");
    Close(1, Site);
    EXPECT_TRUE(FileExists(name, Site));
  }
  // Of two host names that differ only in case, the one in capitals is the file.
  disk.SetFile(Folder, "sales.lst", "lower\r\n");
  disk.SetFile(Folder, "SALES.LST", "upper\r\n");
  ForgetFolderListings();
  OpenInput(1, "a:Sales.lst", Site);
  EXPECT_EQ(ReadLine(1, Site), "upper");
  Close(1, Site);
  // A name ending in a point is the name without an extension.
  disk.SetFile(Folder, "Plain", "p\r\n");
  ForgetFolderListings();
  OpenInput(1, "A:PLAIN.", Site);
  EXPECT_EQ(ReadLine(1, Site), "p");
}

TEST_F(FilesTest, CreatedFilesGetCapitalsReplacedFilesKeepTheirHostName) {
  OpenOutput(1, "a:new.orb", Site);
  Close(1, Site);
  PutFileInPlace(1, Site);
  EXPECT_EQ(disk.FileBytes(Folder, "NEW.ORB"), "\x1A");
  EXPECT_FALSE(disk.HasFile(Folder, "new.orb"));

  disk.SetFile(Folder, "pmconfig.orb", "old contents\r\n\x1A");
  ForgetFolderListings();  // another program's change, seen from the next key wait
  OpenOutput(2, "A:PMCONFIG.ORB", Site);
  WriteLine(2, "3 ,22,10,75,N,Y,Y", Site);
  Close(2, Site);
  PutFileInPlace(2, Site);
  EXPECT_FALSE(disk.HasFile(Folder, "PMCONFIG.ORB"));
  EXPECT_EQ(disk.FileBytes(Folder, "pmconfig.orb"), "3 ,22,10,75,N,Y,Y\r\n\x1A");
}

TEST_F(FilesTest, DrivesAndTheProgramFolder) {
  disk.AddFolder("prog");
  disk.AddFolder("");  // the process's current directory
  disk.AddFolder("driveB");
  disk.SetFile("prog", "ORTEXT.BIN", "program\r\n");
  disk.SetFile("", "HERE.TXT", "current\r\n");
  disk.SetFile("driveB", "B.TXT", "bee\r\n");
  SetProgramFolder("prog");
  MapDrive('b', "driveB", false);
  const struct {
    const char* name;
    const char* line;
  } cases[] = {{"ortext.bin", "program"}, {"C:HERE.TXT", "current"}, {"b:b.txt", "bee"}};
  for (const auto& c : cases) {
    OpenInput(1, c.name, Site);
    EXPECT_EQ(ReadLine(1, Site), c.line) << c.name;
    Close(1, Site);
  }
  EXPECT_FALSE(FileExists("A:B.TXT", Site));
  EXPECT_EQ(Raised(Site, [] { OpenInput(1, "Z:B.TXT", Site); }), ErrorCode::DeviceUnavailable);
  EXPECT_EQ(Raised(Site, [] { OpenInput(1, "1:B.TXT", Site); }), ErrorCode::BadFileName);
}

// ---- Text lines ----

TEST_F(FilesTest, ReadLineLineEndsNulAndEndMark) {
  const std::string x300(300, 'x');
  const struct {
    std::string bytes;
    Strings lines;
  } cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB", {"A", "B"}},
      {"A\nB\r", {"A\nB"}},  // a line feed alone is a character
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\r\r\nB", {"A", "", "B"}},
      {std::string("A\0B\r\n\0", 7), {"AB", ""}},
      {"A\r\nB\x1A"
       "C\r\n",
       {"A", "B"}},  // the end mark ends the file
      {"\x1A"
       "A\r\n",
       {}},
      {"", {}},
      {x300 + "\r\ny", {std::string(255, 'x'), std::string(45, 'x'), "y"}},
      {std::string(255, 'z') + "\r\nZ", {std::string(255, 'z'), "Z"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Lines(c.bytes), c.lines) << "bytes \"" << c.bytes << "\"";
  }
}

TEST_F(FilesTest, ReadLineAcrossLongFiles) {
  // Far more than one piece of the file is held at a time.
  std::string bytes;
  for (int i = 0; i < 30000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  const Strings lines = Lines(bytes);
  ASSERT_EQ(lines.size(), 30000u);
  EXPECT_EQ(lines[0], "line 0");
  EXPECT_EQ(lines[12345], "line 12345");
  EXPECT_EQ(lines.back(), "line 29999");
}

TEST_F(FilesTest, AtEndSeesThePhysicalEndAndTheEndMark) {
  disk.SetFile(Folder, "T.TXT", "A\r\n\x1A");
  OpenInput(1, "A:T.TXT", Site);
  EXPECT_FALSE(AtEnd(1));
  ReadLine(1, Site);
  EXPECT_TRUE(AtEnd(1));
  EXPECT_TRUE(AtEnd(2));  // a closed channel has nothing to read
}

// ---- Items ----

TEST_F(FilesTest, ReadItemQuotedAndUnquoted) {
  const struct {
    std::string bytes;
    Strings items;
  } cases[] = {
      {"NAME,20\r\nAMOUNT,8\r\n\x1A", {"NAME", "20", "AMOUNT", "8"}},
      {"  hello world  ,next", {"hello world", "next"}},
      {"  \" A, B \" , x", {" A, B ", "x"}},
      {"\"AB\"CD,E", {"AB", "E"}},  // what follows the closing quote is dropped
      {"a,,b", {"a", "", "b"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"\r\n\r\n  a", {"a"}},
      {"\"open", {"open"}},
      {std::string(300, 'q'), {std::string(255, 'q'), std::string(45, 'q')}},
  };
  for (const auto& c : cases) {
    disk.SetFile(Folder, "T.HDR", c.bytes);
    OpenInput(1, "A:T.HDR", Site);
    Strings items;
    while (!AtEnd(1) && items.size() < 20) items.push_back(ReadItem(1, Site));
    EXPECT_EQ(items, c.items) << "bytes \"" << c.bytes << "\"";
    EXPECT_EQ(Raised(Site, [] { ReadItem(1, Site); }), ErrorCode::InputPastEnd);
    Close(1, Site);
  }
}

TEST_F(FilesTest, ReadNumberItemEndsAtBlankCommaOrLineEnd) {
  disk.SetFile(Folder, "N.TXT", "20\r\n1 234,  -3.5 , 7\r\nabc,1,234\r\n\x1A");
  OpenInput(1, "A:N.TXT", Site);
  std::vector<float> numbers;
  while (!AtEnd(1)) numbers.push_back(ReadNumberItem(1, Site));
  EXPECT_EQ(numbers, (std::vector<float>{20, 1, 234, -3.5f, 7, 0, 1, 234}));
}

TEST_F(FilesTest, AHeaderEndingInsideAPairIsInputPastEnd) {
  disk.SetFile(Folder, "T.HDR", "NAME,20\r\nAMOUNT\r\n");
  OpenInput(1, "A:T.HDR", Site);
  EXPECT_EQ(ReadItem(1, Site), "NAME");
  EXPECT_EQ(ReadNumberItem(1, Site), 20.0f);
  EXPECT_FALSE(AtEnd(1));
  EXPECT_EQ(ReadItem(1, Site), "AMOUNT");
  EXPECT_EQ(Raised(Site, [] { ReadNumberItem(1, Site); }), ErrorCode::InputPastEnd);
}

TEST_F(FilesTest, EveryReadOfArbitraryBytesMovesOnUntilTheEnd) {
  // Whatever a file holds, each read that succeeds takes at least one byte, so reading
  // always comes to its end.
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  const std::string alphabet("ab 1-.,\"\r\n\0\x1A\t", 13);
  for (int file = 0; file < 300; ++file) {
    std::string bytes;
    const int size = static_cast<int>(next() % 64);
    for (int i = 0; i < size; ++i) bytes += alphabet[next() % alphabet.size()];
    disk.SetFile(Folder, "F.TXT", bytes);
    OpenInput(1, "A:F.TXT", Site);
    int reads = 0;
    while (Raised(Site, [&] {
             switch (next() % 3) {
               case 0:
                 ReadLine(1, Site);
                 break;
               case 1:
                 ReadItem(1, Site);
                 break;
               default:
                 ReadNumberItem(1, Site);
             }
           }) == NoError) {
      ASSERT_LE(++reads, size) << "bytes \"" << bytes << "\"";
    }
    EXPECT_TRUE(AtEnd(1));
    Close(1, Site);
  }
}

// ---- Writing ----

// The names the drive holds other than the program's scratch files.
Strings VisibleNames(MemoryBacking& disk) {
  Strings names;
  Strings all;
  disk.ListFiles(Folder, all);
  for (const std::string& name : all) {
    if (!IsScratchName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FilesTest, AFileWrittenReplacesItsNameOnlyWhenPutInPlace) {
  disk.SetFile(Folder, "VIEW.VUE", "old\r\n\x1A");
  OpenOutput(1, "A:VIEW.VUE", Site);
  WriteLine(1, "1,2,3", Site);
  WriteLine(1, "", Site);
  EXPECT_EQ(disk.FileBytes(Folder, "VIEW.VUE"), "old\r\n\x1A");
  Close(1, Site);
  EXPECT_EQ(disk.FileBytes(Folder, "VIEW.VUE"), "old\r\n\x1A");  // still under its scratch name
  PutFileInPlace(1, Site);
  EXPECT_EQ(disk.FileBytes(Folder, "VIEW.VUE"), "1,2,3\r\n\r\n\x1A");
  EXPECT_EQ(VisibleNames(disk), Strings{"VIEW.VUE"});
  Strings all;
  disk.ListFiles(Folder, all);
  EXPECT_EQ(all.size(), 1u) << "no scratch file left";
  Close(1, Site);  // closing a closed channel is no error and changes nothing
  EXPECT_EQ(Raised(Site, [] { PutFileInPlace(1, Site); }), ErrorCode::BadFileNumber);

  // A file given up before it was put in place leaves nothing: closed again, opened
  // again, or closed with every channel.
  const std::vector<std::function<void()>> givingUp = {
      [] { Close(1, Site); }, [] { CloseAll(); }, [] { OpenInput(1, "A:VIEW.VUE", Site); }};
  for (std::size_t i = 0; i < givingUp.size(); ++i) {
    Close(1, Site);
    OpenOutput(1, "A:VIEW.VUE", Site);
    WriteLine(1, "lost", Site);
    if (i != 1) Close(1, Site);
    givingUp[i]();
    Close(1, Site);
    all.clear();
    disk.ListFiles(Folder, all);
    EXPECT_EQ(all, Strings{"VIEW.VUE"}) << "way " << i;
    EXPECT_EQ(disk.FileBytes(Folder, "VIEW.VUE"), "1,2,3\r\n\r\n\x1A") << "way " << i;
  }
}

// Scratch files are no DOS names: no listing or lookup sees them.
TEST_F(FilesTest, ScratchFilesAreInvisible) {
  OpenOutput(1, "A:SEEN.LST", Site);
  Close(1, Site);
  Strings all;
  disk.ListFiles(Folder, all);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(IsScratchName(all[0]));
  EXPECT_FALSE(IsValidDosName(all[0]));
  EXPECT_EQ(DirectoryListing('A', "LST", Site), Strings{});
  EXPECT_FALSE(FileExists("A:SEEN.LST", Site));
}

TEST_F(FilesTest, ChannelErrors) {
  disk.SetFile(Folder, "IN.TXT", "a\r\n");
  EXPECT_EQ(Raised(Site, [] { ReadLine(1, Site); }), ErrorCode::BadFileNumber);
  EXPECT_EQ(Raised(Site, [] { ReadLine(0, Site); }), ErrorCode::BadFileNumber);
  EXPECT_EQ(Raised(Site, [] { ReadLine(99, Site); }), ErrorCode::BadFileNumber);
  EXPECT_EQ(Raised(Site, [] { OpenInput(0, "A:IN.TXT", Site); }), ErrorCode::BadFileNumber);
  EXPECT_EQ(Raised(Site, [] { WriteLine(4, "x", Site); }), ErrorCode::BadFileNumber);
  EXPECT_EQ(Raised(Site, [] { Close(-1, Site); }), ErrorCode::BadFileNumber);
  OpenInput(1, "A:IN.TXT", Site);
  EXPECT_EQ(Raised(Site, [] { OpenInput(1, "A:IN.TXT", Site); }), ErrorCode::FileAlreadyOpen);
  EXPECT_EQ(Raised(Site, [] { OpenOutput(1, "A:OUT.TXT", Site); }), ErrorCode::FileAlreadyOpen);
  EXPECT_EQ(Raised(Site, [] { WriteLine(1, "x", Site); }), ErrorCode::BadFileMode);
  EXPECT_EQ(Raised(Site, [] { ReadRecord(1, Site); }), ErrorCode::BadFileMode);
  OpenOutput(2, "A:OUT.TXT", Site);
  EXPECT_EQ(Raised(Site, [] { ReadLine(2, Site); }), ErrorCode::BadFileMode);
  EXPECT_EQ(Raised(Site, [] { ReadItem(2, Site); }), ErrorCode::BadFileMode);
  EXPECT_EQ(Raised(Site, [] { OpenInput(3, "A:MISSING.TXT", Site); }), ErrorCode::FileNotFound);
  EXPECT_EQ(Raised(Site, [] { OpenRecords(3, "A:MISSING.DTA", 4, Site); }),
            ErrorCode::FileNotFound);
  EXPECT_FALSE(disk.HasFile(Folder, "MISSING.DTA"));  // a record file is never created
  EXPECT_EQ(Raised(Site, [] { OpenRecords(3, "A:IN.TXT", 0, Site); }),
            ErrorCode::IllegalFunctionCall);
  // A failed open leaves the channel free.
  OpenInput(3, "A:IN.TXT", Site);
  EXPECT_EQ(ReadLine(3, Site), "a");
}

// ---- Records ----

TEST_F(FilesTest, RecordsCountFromOneAndReadZeroBytesBeyondTheEnd) {
  disk.SetFile(Folder, "DATA.DTA", "AAAABBBBCC");
  OpenRecords(1, "A:data.dta", 4, Site);
  const std::string zeros(4, '\0');
  EXPECT_FALSE(AtEnd(1));
  EXPECT_EQ(ReadRecord(1, Site), "AAAA");
  EXPECT_EQ(ReadRecord(1, Site), "BBBB");
  EXPECT_EQ(ReadRecord(1, Site), std::string("CC\0\0", 4));
  EXPECT_TRUE(AtEnd(1));  // no byte of a fourth record
  EXPECT_EQ(ReadRecord(1, Site), zeros);
  EXPECT_EQ(ReadRecord(1, 2, Site), "BBBB");
  EXPECT_EQ(ReadRecord(1, Site), std::string("CC\0\0", 4));  // the next after record 2
  EXPECT_EQ(ReadRecord(1, 1, Site), "AAAA");
  EXPECT_EQ(ReadRecord(1, 1000000, Site), zeros);
  EXPECT_EQ(ReadRecord(1, 0x7FFFFFFFFFFFFFFFL, Site), zeros);
  EXPECT_EQ(Raised(Site, [] { ReadRecord(1, 0, Site); }), ErrorCode::BadRecordNumber);
  EXPECT_EQ(Raised(Site, [] { ReadRecord(1, -3, Site); }), ErrorCode::BadRecordNumber);
  EXPECT_EQ(Raised(Site, [] { ReadLine(1, Site); }), ErrorCode::BadFileMode);
  EXPECT_EQ(disk.FileBytes(Folder, "DATA.DTA"), "AAAABBBBCC");  // never written
}

// ---- Rename, replace ----

TEST_F(FilesTest, RenameAndReplace) {
  disk.SetFile(Folder, "scrn.tmp", "new");
  disk.SetFile(Folder, "Old.plt", "old");
  EXPECT_EQ(Raised(Site, [] { RenameFile("A:SCRN.TMP", "A:OLD.PLT", Site); }),
            ErrorCode::FileAlreadyExists);
  EXPECT_EQ(Raised(Site, [] { RenameFile("A:NONE.TMP", "A:X.PLT", Site); }),
            ErrorCode::FileNotFound);
  EXPECT_EQ(disk.FileBytes(Folder, "Old.plt"), "old");

  RenameFile("A:SCRN.TMP", "A:sales.plt", Site);
  EXPECT_FALSE(disk.HasFile(Folder, "scrn.tmp"));
  EXPECT_EQ(disk.FileBytes(Folder, "SALES.PLT"), "new");

  // Replacing keeps the host name of the file replaced.
  disk.SetFile(Folder, "$CONFIG.TMP", "fresh");
  disk.SetFile(Folder, "pmconfig.orb", "stale");
  ForgetFolderListings();
  ReplaceFile("A:$CONFIG.TMP", "A:PMCONFIG.ORB", Site);
  EXPECT_EQ(disk.FileBytes(Folder, "pmconfig.orb"), "fresh");
  EXPECT_FALSE(disk.HasFile(Folder, "$CONFIG.TMP"));
  EXPECT_FALSE(disk.HasFile(Folder, "PMCONFIG.ORB"));
  // Onto a name not yet there it is a rename; onto itself nothing changes.
  ReplaceFile("A:PMCONFIG.ORB", "A:pm2.orb", Site);
  EXPECT_EQ(disk.FileBytes(Folder, "PM2.ORB"), "fresh");
  ReplaceFile("A:PM2.ORB", "a:pm2.orb", Site);
  EXPECT_EQ(disk.FileBytes(Folder, "PM2.ORB"), "fresh");
  EXPECT_EQ(Raised(Site, [] { ReplaceFile("A:NONE.TMP", "A:PM2.ORB", Site); }),
            ErrorCode::FileNotFound);
}

TEST_F(FilesTest, RenameAcrossDrivesIsRefused) {
  disk.AddFolder("driveB");
  MapDrive('B', "driveB", false);
  disk.SetFile(Folder, "X.TMP", "x");
  EXPECT_EQ(Raised(Site, [] { RenameFile("A:X.TMP", "B:X.PLT", Site); }),
            static_cast<ErrorCode>(74));
  EXPECT_TRUE(disk.HasFile(Folder, "X.TMP"));
}

// A handler that removes the old file from the disk and asks for the rename again.
MemoryBacking* DiskOfHandler = nullptr;
void RemoveOldThenRetry(ErrorCode code, OperationSite) {
  ASSERT_EQ(code, ErrorCode::FileAlreadyExists);
  EXPECT_EQ(DiskOfHandler->Remove(Folder, "OLD.PLT"), HostError::None);
}

TEST_F(FilesTest, RenameRepeatsAfterTheHandlerRemovedTheTarget) {
  disk.SetFile(Folder, "SCRN.TMP", "new");
  disk.SetFile(Folder, "OLD.PLT", "old");
  DiskOfHandler = &disk;
  ArmErrorHandler(RemoveOldThenRetry);
  RenameFile("A:SCRN.TMP", "A:OLD.PLT", Site);
  EXPECT_EQ(disk.FileBytes(Folder, "OLD.PLT"), "new");
  EXPECT_FALSE(disk.HasFile(Folder, "SCRN.TMP"));
}

// ---- Listing ----

TEST_F(FilesTest, ListingIsSortedCapitalisedDeduplicatedAndPlainFilesOnly) {
  for (const char* name : {"b.lst", "A.LST", "c.Lst", "a.lst", "toolongname.lst", "x.dta",
                           ".hidden.lst", "sp ace.lst", "AB.LST", "nolst", "LST"}) {
    disk.SetFile(Folder, name, "");
  }
  disk.AddSubfolder(Folder, "SUB.LST");
  EXPECT_EQ(DirectoryListing('A', "LST", Site),
            (Strings{"A       .LST", "AB      .LST", "B       .LST", "C       .LST"}));
  EXPECT_EQ(DirectoryListing('a', "dta", Site), (Strings{"X       .DTA"}));
  EXPECT_EQ(DirectoryListing('A', "PLT", Site), Strings{});
}

TEST_F(FilesTest, ListingTakesTheFirstFiftyByName) {
  for (int i = 59; i >= 0; --i) {
    disk.SetFile(Folder, "F" + std::to_string(100 + i) + ".PLT", "");
  }
  const Strings listing = DirectoryListing('A', "PLT", Site);
  ASSERT_EQ(listing.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(listing[i], "F" + std::to_string(100 + i) + "    .PLT");
}

// ---- Host failures ----

TEST_F(FilesTest, WriteProtectedDriveRefusesEveryChange) {
  disk.SetFile(Folder, "KEEP.TXT", "keep\r\n");
  OpenOutput(2, "A:OPEN.TXT", Site);
  SetDriveProtected('A', true);
  EXPECT_EQ(Raised(Site, [] { OpenOutput(1, "A:NEW.TXT", Site); }), ErrorCode::DiskWriteProtected);
  EXPECT_EQ(Raised(Site, [] { OpenOutput(1, "A:KEEP.TXT", Site); }), ErrorCode::DiskWriteProtected);
  EXPECT_EQ(Raised(Site, [] { WriteLine(2, "x", Site); }), ErrorCode::DiskWriteProtected);
  EXPECT_EQ(Raised(Site, [] { RenameFile("A:KEEP.TXT", "A:K.TXT", Site); }),
            ErrorCode::DiskWriteProtected);
  EXPECT_EQ(Raised(Site, [] { ReplaceFile("A:KEEP.TXT", "A:K.TXT", Site); }),
            ErrorCode::DiskWriteProtected);
  EXPECT_EQ(Raised(Site, [] { Close(2, Site); }), ErrorCode::DiskWriteProtected);
  EXPECT_EQ(disk.FileBytes(Folder, "KEEP.TXT"), "keep\r\n");
  EXPECT_EQ(VisibleNames(disk), Strings{"KEEP.TXT"});
  // Reading goes on.
  OpenInput(1, "A:KEEP.TXT", Site);
  EXPECT_EQ(ReadLine(1, Site), "keep");
  EXPECT_EQ(DirectoryListing('A', "TXT", Site).size(), 1u);
  // The close that could not add its end mark gave the channel up all the same.
  EXPECT_EQ(Raised(Site, [] { WriteLine(2, "x", Site); }), ErrorCode::BadFileNumber);
}

TEST_F(FilesTest, DriveNotReadyAtEveryOperation) {
  disk.SetFile(Folder, "IN.TXT", "a\r\nb\r\n");
  disk.SetFile(Folder, "R.DTA", "abcd");
  OpenInput(1, "A:IN.TXT", Site);
  OpenRecords(2, "A:R.DTA", 2, Site);
  OpenOutput(3, "A:OUT.TXT", Site);
  SetDriveReady('A', false);
  const std::vector<std::function<void()>> operations = {
      [] { OpenInput(4, "A:IN.TXT", Site); },
      [] { OpenOutput(4, "A:X.TXT", Site); },
      [] { ReadLine(1, Site); },
      [] { ReadItem(1, Site); },
      [] { ReadNumberItem(1, Site); },
      [] { ReadRecord(2, Site); },
      [] { WriteLine(3, "x", Site); },
      [] { RenameFile("A:IN.TXT", "A:Y.TXT", Site); },
      [] { FileExists("A:IN.TXT", Site); },
      [] { DirectoryListing('A', "TXT", Site); },
  };
  for (std::size_t i = 0; i < operations.size(); ++i) {
    EXPECT_EQ(Raised(Site, operations[i]), ErrorCode::DiskNotReady) << "operation " << i;
  }
  EXPECT_FALSE(AtEnd(1));  // not the end: the next read reports the drive
  SetDriveReady('A', true);
  EXPECT_EQ(ReadLine(1, Site), "a");
  EXPECT_EQ(ReadRecord(2, Site), "ab");
}

// The drive's door is closed while the message waits; the read then repeats.
int NotReadyCalls = 0;
void CloseTheDoor(ErrorCode code, OperationSite) {
  ASSERT_EQ(code, ErrorCode::DiskNotReady);
  ++NotReadyCalls;
  SetDriveReady('A', true);
}

TEST_F(FilesTest, ReadingGoesOnFromTheLineThatFailed) {
  disk.SetFile(Folder, "IN.LST", "one\r\ntwo\r\nthree\r\n");
  OpenInput(1, "A:IN.LST", Site);
  EXPECT_EQ(ReadLine(1, Site), "one");
  SetDriveReady('A', false);
  NotReadyCalls = 0;
  ArmErrorHandler(CloseTheDoor);
  EXPECT_EQ(ReadLine(1, Site), "two");
  EXPECT_EQ(NotReadyCalls, 1);
  EXPECT_EQ(ReadLine(1, Site), "three");
}

TEST_F(FilesTest, MissingOrUnreadableFolderIsNotReady) {
  MapDrive('C', "nowhere", false);
  EXPECT_EQ(Raised(Site, [] { OpenInput(1, "C:X.TXT", Site); }), ErrorCode::DiskNotReady);
  EXPECT_EQ(Raised(Site, [] { DirectoryListing('C', "LST", Site); }), ErrorCode::DiskNotReady);
  EXPECT_EQ(Raised(Site, [] { OpenOutput(1, "C:X.TXT", Site); }), ErrorCode::DiskNotReady);
  disk.SetFile(Folder, "X.TXT", "x");
  disk.SetUnreadable(Folder, true);
  EXPECT_EQ(Raised(Site, [] { OpenInput(1, "A:X.TXT", Site); }), ErrorCode::DiskNotReady);
  EXPECT_EQ(Raised(Site, [] { DirectoryListing('A', "TXT", Site); }), ErrorCode::DiskNotReady);
}

TEST_F(FilesTest, FullDiskAndOtherFailures) {
  disk.SetFile(Folder, "BIG.TXT", "old\r\n");
  disk.SetSpaceLimit(12);
  OpenOutput(1, "A:BIG.TXT", Site);
  WriteLine(1, "12345", Site);
  WriteLine(1, "67890", Site);
  // The file is written whole at its close: that is where the disk is full.
  EXPECT_EQ(Raised(Site, [] { Close(1, Site); }), ErrorCode::DiskFull);
  EXPECT_EQ(VisibleNames(disk), Strings{"BIG.TXT"});
  EXPECT_EQ(disk.FileBytes(Folder, "BIG.TXT"), "old\r\n");
  disk.SetSpaceLimit(UINT64_MAX);
  disk.SetReadOnly(Folder, true);  // the host refuses changes though the drive is not protected
  EXPECT_EQ(Raised(Site, [] { OpenOutput(2, "A:RO.TXT", Site); }), ErrorCode::DiskWriteProtected);
  disk.SetReadOnly(Folder, false);
  // A folder under the name can no more be written over than a protected disk.
  disk.AddSubfolder(Folder, "DIR.TXT");
  EXPECT_EQ(Raised(Site, [] { OpenOutput(2, "A:DIR.TXT", Site); }), ErrorCode::DiskWriteProtected);
  EXPECT_EQ(Raised(Site, [] { SaveImage("A:DIR.TXT", Site); }), ErrorCode::DiskWriteProtected);
  EXPECT_EQ(Raised(Site, [] { OpenInput(2, "A:DIR.TXT", Site); }), ErrorCode::FileNotFound);
  disk.FailEverything(HostError::Other);
  EXPECT_EQ(Raised(Site, [] { OpenInput(2, "A:BIG.TXT", Site); }), ErrorCode::DeviceIOError);
}

// ---- Check points ----

int TrapRuns = 0;
void CountTrap() {
  ++TrapRuns;
}

TEST_F(FilesTest, EveryReadIsACheckPoint) {
  disk.SetFile(Folder, "T.TXT", "a,1\r\nb\r\n");
  disk.SetFile(Folder, "T.DTA", "abcd");
  OpenInput(1, "A:T.TXT", Site);
  OpenRecords(2, "A:T.DTA", 2, Site);
  BindKeyTrap(1, CountTrap);
  KeyTrapOn(1);
  TrapRuns = 0;
  const std::vector<std::function<void()>> reads = {
      [] { ReadItem(1, Site); }, [] { ReadNumberItem(1, Site); }, [] { ReadLine(1, Site); },
      [] { ReadRecord(2, Site); }, [] { ReadRecord(2, 1, Site); }};
  for (std::size_t i = 0; i < reads.size(); ++i) {
    PressKey(ExtendedKey(scan::F1));
    EXPECT_EQ(TrapRuns, static_cast<int>(i));
    reads[i]();
    EXPECT_EQ(TrapRuns, static_cast<int>(i + 1)) << "read " << i;
  }
  KeyTrapOff(1);
}

// ---- The host's folders ----

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_pc::ResetPc();
    root = folder.Path().string();
    drive = root + "/drive";
    std::filesystem::create_directory(drive);
    MapDrive('A', drive, false);
  }
  void TearDown() override {
    test_pc::ResetPc();
    std::filesystem::permissions(drive, std::filesystem::perms::owner_all);
  }
  test_pc::TempFolder folder;
  std::string root;
  std::string drive;
};

TEST_F(HostFilesTest, ReadsWritesAndListsRealFolders) {
  test_pc::WriteHostFile(drive + "/Report.lst", "title\r\nline\r\n\x1A");
  test_pc::WriteHostFile(root + "/OUTSIDE.LST", "secret\r\n");
  std::filesystem::create_directory(drive + "/FOLDER.LST");
  EXPECT_EQ(DirectoryListing('A', "LST", Site), Strings{"REPORT  .LST"});
  OpenInput(1, "A:REPORT.LST", Site);
  EXPECT_EQ(ReadLine(1, Site), "title");
  EXPECT_EQ(ReadLine(1, Site), "line");
  EXPECT_TRUE(AtEnd(1));
  Close(1, Site);
  EXPECT_EQ(Raised(Site, [] { OpenInput(1, "A:../OUTSIDE.LST", Site); }), ErrorCode::BadFileName);
  EXPECT_EQ(Raised(Site, [] { OpenInput(1, "A:FOLDER.LST", Site); }), ErrorCode::FileNotFound);

  OpenOutput(2, "a:cfg.orb", Site);
  WriteLine(2, "1,2", Site);
  Close(2, Site);
  EXPECT_FALSE(std::filesystem::exists(drive + "/CFG.ORB"));
  PutFileInPlace(2, Site);
  EXPECT_EQ(test_pc::ReadHostFile(drive + "/CFG.ORB"), "1,2\r\n\x1A");
  RenameFile("A:CFG.ORB", "A:DONE.ORB", Site);
  EXPECT_TRUE(std::filesystem::exists(drive + "/DONE.ORB"));
}

// A file written over holds exactly the new bytes, whether it was longer or shorter.
TEST_F(HostFilesTest, FilesWrittenOverHoldOnlyTheNewBytes) {
  const std::string image = drive + "/SCREEN.BAS";
  const std::size_t imageSize = 7 + 16384 + 1;
  for (std::size_t oldSize : {std::size_t{0}, std::size_t{100}, imageSize, std::size_t{40000}}) {
    test_pc::WriteHostFile(image, std::string(oldSize, 'x'));
    SaveImage("A:SCREEN", Site);
    const std::string bytes = test_pc::ReadHostFile(image);
    EXPECT_EQ(bytes.size(), imageSize) << oldSize;
    EXPECT_EQ(bytes.find('x'), std::string::npos) << oldSize;
  }
  test_pc::WriteHostFile(drive + "/CFG.ORB", std::string(300, 'x'));
  OpenOutput(1, "A:CFG.ORB", Site);
  WriteLine(1, "1,2", Site);
  Close(1, Site);
  EXPECT_EQ(test_pc::ReadHostFile(drive + "/CFG.ORB"), std::string(300, 'x'));
  PutFileInPlace(1, Site);
  EXPECT_EQ(test_pc::ReadHostFile(drive + "/CFG.ORB"), "1,2\r\n\x1A");
}

// A picture saved again with the bytes its file already holds leaves that file in place,
// stamped with the time of the save. A file with other bytes, or one that a second name
// links to (here from outside the drive), is replaced, and the other name keeps its file.
TEST_F(HostFilesTest, SavingTheBytesAFileHoldsKeepsThatFile) {
  namespace fs = std::filesystem;
  const std::string image = drive + "/SCREEN.BAS";
  const std::string outside = root + "/OUTSIDE.BAS";
  SaveImage("A:SCREEN", Site);
  const std::string saved = test_pc::ReadHostFile(image);
  std::string changed = saved;
  changed[100] = static_cast<char>(changed[100] ^ 1);
  enum class Link { None, Hard, Symbolic };
  const struct {
    const char* what;
    std::string before;
    Link link;
    bool kept;
  } cases[] = {
      {"the same bytes", saved, Link::None, true},
      {"one byte other", changed, Link::None, false},
      {"one byte more", saved + "x", Link::None, false},
      {"the same bytes, a second name linked", saved, Link::Hard, false},
      {"the same bytes, through a symbolic link", saved, Link::Symbolic, false},
  };
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
  const auto inodeOf = [](const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  for (const auto& c : cases) {
    fs::remove(image);
    fs::remove(outside);
    test_pc::WriteHostFile(c.link == Link::None ? image : outside, c.before);
    if (c.link == Link::Hard) fs::create_hard_link(outside, image);
    if (c.link == Link::Symbolic) fs::create_symlink(outside, image);
    fs::last_write_time(c.link == Link::None ? image : outside, longAgo);
    const ino_t before = inodeOf(image);
    SaveImage("A:SCREEN", Site);
    EXPECT_EQ(test_pc::ReadHostFile(image), saved) << c.what;
    EXPECT_FALSE(fs::is_symlink(image)) << c.what;
    EXPECT_EQ(inodeOf(image) == before, c.kept) << c.what;
    EXPECT_GT(fs::last_write_time(image), longAgo + std::chrono::hours(47)) << c.what;
    if (c.link != Link::None) {
      EXPECT_EQ(test_pc::ReadHostFile(outside), c.before) << c.what;
      EXPECT_EQ(fs::last_write_time(outside), longAgo) << c.what;
    }
  }
}

// DOS names are code page 437, host names UTF-8. Only a to z are capitalised, so É and é
// make two names; a host name that is not UTF-8, or has a character the code page lacks,
// is no DOS name.
TEST_F(HostFilesTest, NamesOutsideAsciiAreCodePage437SpeltInUtf8) {
  test_pc::WriteHostFile(drive + "/CAF\xC3\x89.LST", "capital\r\n");  // CAFÉ.LST
  test_pc::WriteHostFile(drive + "/caf\xC3\xA9.lst", "small\r\n");    // café.lst
  test_pc::WriteHostFile(drive + "/BAD\xFF.LST", "not utf-8\r\n");
  test_pc::WriteHostFile(drive + "/\xE6\x97\xA5.LST", "no code page 437 character\r\n");
  EXPECT_EQ(DirectoryListing('A', "LST", Site), (Strings{"CAF\x82    .LST", "CAF\x90    .LST"}));
  const struct {
    const char* name;
    const char* line;
  } opened[] = {{"A:CAF\x90.LST", "capital"}, {"A:caf\x90.lst", "capital"},
                {"A:CAF\x82.LST", "small"},   {"a:caf\x82.Lst", "small"}};
  for (const auto& c : opened) {
    OpenInput(1, c.name, Site);
    EXPECT_EQ(ReadLine(1, Site), c.line) << c.name;
    Close(1, Site);
  }
  // A name typed with codes 128-255 is created as its UTF-8 spelling.
  SaveImage("A:CAF\x82", Site);
  EXPECT_TRUE(std::filesystem::is_regular_file(drive + "/CAF\xC3\xA9.BAS"));
  OpenOutput(1, "A:\x9A" "ber.orb", Site);  // Ü (code 154)
  Close(1, Site);
  PutFileInPlace(1, Site);
  EXPECT_TRUE(std::filesystem::is_regular_file(drive + "/\xC3\x9C" "BER.ORB"));
}

// A run's first listing of a drive it may write removes the scratch files that runs killed
// long ago left there; fresh ones (another copy may be writing them) and other files stay.
TEST_F(HostFilesTest, OldScratchFilesOfKilledRunsAreRemoved) {
  const auto dayAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(25);
  const std::string old = "/.orbiplot-scratch-1-2-3";
  const std::string fresh = "/.orbiplot-scratch-1-2-4";
  const std::string other = "/.hidden";
  for (bool readOnly : {true, false}) {
    for (const std::string& name : {old, fresh, other}) {
      test_pc::WriteHostFile(drive + name, "x");
      if (name != fresh) std::filesystem::last_write_time(drive + name, dayAgo);
    }
    MapDrive('A', drive, readOnly);
    DirectoryListing('A', "LST", Site);
    EXPECT_EQ(std::filesystem::exists(drive + old), readOnly) << "read-only " << readOnly;
    EXPECT_TRUE(std::filesystem::exists(drive + fresh));
    EXPECT_TRUE(std::filesystem::exists(drive + other));
  }
}

// A folder path the host cannot take, one name too long or the whole path too long, is a
// drive that is not ready.
TEST_F(HostFilesTest, AFolderPathTooLongIsADriveNotReady) {
  std::string deep = root;
  while (deep.size() < 5000) deep += "/" + std::string(100, 'd');
  for (const std::string& folder : {root + "/" + std::string(300, 'n'), deep}) {
    MapDrive('B', folder, false);
    EXPECT_EQ(Raised(Site, [] { DirectoryListing('B', "LST", Site); }), ErrorCode::DiskNotReady);
    EXPECT_EQ(Raised(Site, [] { OpenInput(1, "B:X.LST", Site); }), ErrorCode::DiskNotReady);
    EXPECT_EQ(Raised(Site, [] { OpenOutput(1, "B:X.ORB", Site); }), ErrorCode::DiskNotReady);
    EXPECT_EQ(Raised(Site, [] { SaveImage("B:SCREEN", Site); }), ErrorCode::DiskNotReady);
  }
}

// Whether another process could take the folder's lock just now.
bool LockIsFree(const std::string& folder) {
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The drive's lock keeps other programs out while it is held, and is let go while the
// program waits for a key (the holder then learns that it was); function keys pressed while
// it is held act once it is given up.
TEST_F(HostFilesTest, TheDriveLockKeepsOthersOutExceptWhileAKeyIsWaitedFor) {
  test_pc::TestHost host;
  test_pc::ResetPc(&host);
  MapDrive('A', drive, false);
  BindKeyTrap(1, CountTrap);
  KeyTrapOn(1);
  TrapRuns = 0;
  bool freeDuringTheWait = false;
  host.Then([&] {
    freeDuringTheWait = LockIsFree(drive);
    PressKey("x");
  });
  EXPECT_TRUE(LockIsFree(drive));
  {
    DriveLock lock('A');
    EXPECT_FALSE(LockIsFree(drive));
    {
      DriveLock nested('A');  // the same program may take it again
    }
    EXPECT_FALSE(LockIsFree(drive));
    PressKey(ExtendedKey(scan::F1));
    CheckPoint();
    EXPECT_EQ(TrapRuns, 0) << "a trap ran while the lock was held";
    EXPECT_TRUE(lock.HeldThroughout());
    EXPECT_EQ(WaitKey(), "x");
    EXPECT_TRUE(freeDuringTheWait);
    EXPECT_FALSE(LockIsFree(drive));
    EXPECT_FALSE(lock.HeldThroughout());
    EXPECT_TRUE(lock.HeldThroughout());
  }
  EXPECT_TRUE(LockIsFree(drive));
  CheckPoint();
  EXPECT_EQ(TrapRuns, 1);
  KeyTrapOff(1);
}

TEST_F(HostFilesTest, HostFailuresBecomeErrorCodes) {
  MapDrive('B', root + "/missing", false);
  EXPECT_EQ(Raised(Site, [] { DirectoryListing('B', "LST", Site); }), ErrorCode::DiskNotReady);
  EXPECT_EQ(Raised(Site, [] { OpenOutput(1, "B:X.TXT", Site); }), ErrorCode::DiskNotReady);
  MapDrive('A', drive, true);
  EXPECT_EQ(Raised(Site, [] { OpenOutput(1, "A:X.TXT", Site); }), ErrorCode::DiskWriteProtected);
  EXPECT_FALSE(std::filesystem::exists(drive + "/X.TXT"));
  MapDrive('A', drive, false);
  // A folder the host will not let us change; a superuser is let through, so only
  // an ordinary user sees the refusal.
  if (geteuid() != 0) {
    std::filesystem::permissions(
        drive, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(Raised(Site, [] { OpenOutput(1, "A:X.TXT", Site); }), ErrorCode::DiskWriteProtected);
    std::filesystem::permissions(drive, std::filesystem::perms::none);
    EXPECT_EQ(Raised(Site, [] { DirectoryListing('A', "TXT", Site); }), ErrorCode::DiskNotReady);
  }
}

}  // namespace
