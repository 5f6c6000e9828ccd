// The ground the batch commands share: a run without keys on the data file's folder, read
// only, whose messages become failures with the interactive words; the data file named by
// a host path; fields chosen by name as the choosers choose.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../../tools/mkdb.h"
#include "app/batch_output.h"
#include "parts/data/data.h"
#include "parts/forms/forms.h"
#include "test_pc.h"
#include "top/batch.h"

namespace {

namespace fs = std::filesystem;
using test_pc::FolderNames;
using test_pc::TempFolder;

const std::string Listing =
    "SALES\r\n\r\nMONTH   AMOUNT\r\n-----   ------\r\nJAN       10\r\nFEB       20\r\n"
    "TOTAL     30\r\n";

class BatchRunTest : public ::testing::Test {
 protected:
  void TearDown() override { test_pc::ResetPc(); }

  BatchDataFile File(std::string_view name) {
    std::string error;
    const std::optional<BatchDataFile> file = BatchDataFileOf(folder.Path().string(), name, error);
    EXPECT_TRUE(file) << error;
    return file.value_or(BatchDataFile{});
  }
  // The words `work` gives up with in a run on `name` (after the other file they are about,
  // if any, and ": "), or "" when it ends normally.
  std::string FailureOf(std::string_view name, const std::function<void()>& work) {
    try {
      RunWithoutKeys(File(name), work);
    } catch (const BatchFailure& failure) {
      return failure.file.empty() ? failure.words : failure.file + ": " + failure.words;
    }
    return "";
  }

  TempFolder folder;
};

TEST(BatchMessageWords, TheWordsBeforePressAnyKey) {
  const struct {
    const char* message;
    const char* words;
  } cases[] = {
      {"This does not appear to be a RECORDA file....press any key to continue",
       "This does not appear to be a RECORDA file"},
      {"Index file is corrupted... press any key to continue", "Index file is corrupted"},
      {"Could not find any fields!! Press any key to continue.", "Could not find any fields!!"},
      {"No .HDR file for SALES    ... cannot plot this file. Press any key to continue",
       "No .HDR file for SALES    ... cannot plot this file"},
      {"not a valid report file!", "not a valid report file!"},
      {"PRESS ANY KEY", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageWords(c.message), c.words) << c.message;
}

TEST(BatchDataFileName, TheChoosersBaseAndKindOrARefusal) {
  const struct {
    const char* name;
    const char* base;  // nullptr: refused
    DataFileKind kind;
  } cases[] = {
      {"SALES.LST", "SALES   ", DataFileKind::Report},
      {"sales.lst", "SALES   ", DataFileKind::Report},
      {"Orders.Dta", "ORDERS  ", DataFileKind::Database},
      {"ABCDEFGH.LST", "ABCDEFGH", DataFileKind::Report},
      {"caf\xc3\xa9.lst", "CAF\x82    ", DataFileKind::Report},  // é is code 130
      {"ABCDEFGHI.LST", nullptr, DataFileKind::None},
      {"SALES.LIST", nullptr, DataFileKind::None},
      {"SALES.TXT", nullptr, DataFileKind::None},
      {"SALES.HDR", nullptr, DataFileKind::None},
      {"SALES", nullptr, DataFileKind::None},
      {"A B.LST", nullptr, DataFileKind::None},
      {"", nullptr, DataFileKind::None},
      {"\xe2\x82\xac.LST", nullptr, DataFileKind::None},  // the euro sign: no PC code
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<BatchDataFile> file = BatchDataFileOf("/data", c.name, error);
    ASSERT_EQ(file.has_value(), c.base != nullptr) << c.name;
    if (!file) {
      EXPECT_FALSE(error.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(file->folder, "/data");
    EXPECT_EQ(file->base, c.base) << c.name;
    EXPECT_EQ(file->kind, c.kind) << c.name;
  }
}

TEST(BatchDataFileName, AHostPathGivesItsFolder) {
  std::string error;
  const std::optional<BatchDataFile> file = DataFileOfPath("/some/where/../data/week.lst", error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->folder, "/some/where/../data");
  EXPECT_EQ(file->base, "WEEK    ");
  const std::optional<BatchDataFile> relative = DataFileOfPath("week.lst", error);
  ASSERT_TRUE(relative) << error;
  EXPECT_EQ(relative->folder, fs::current_path().string());
  EXPECT_FALSE(DataFileOfPath("/some/data/", error));
}

TEST(BatchFieldNames, ChosenAsTheChoosersChoose) {
  const std::vector<std::string> names = {"MONTH   ", "AMOUNT",  "GROSS AMOUNT", "AMOUNT2",
                                          "  UNITS",  "CAF\x90", "ZONE A",       "ZONE B"};
  const struct {
    const char* field;
    int chosen;         // -1: refused
    const char* words;  // the refusal
  } cases[] = {
      {"MONTH", 0, ""},
      {"month", 0, ""},
      {"Mo", 0, ""},
      {"AMOUNT", 1, ""},    // exact, though it starts AMOUNT2 too
      {"amount  ", 1, ""},  // trailing blanks do not count
      {"GROSS", 2, ""},
      {"AMOUNT2", 3, ""},
      {"UNITS", 4, ""},  // the blanks before a name do not count
      {"  un", 4, ""},
      {"caf\xc3\x89", 5, ""},  // É (code 144) typed in UTF-8
      {"AMO", -1, "field \"AMO\" is not unique"},
      {"ZONE", -1, "field \"ZONE\" is not unique"},
      {"PRICE", -1, "no field named \"PRICE\""},
      {"caf\xc3\xa9", -1, "no field named \"caf\xc3\xa9\""},  // é is not É: only a-z fold
      {"\xe2\x82\xac", -1, "no field named \"\xe2\x82\xac\""},
      {"\xff", -1, "no field named \"\xff\""},
  };
  // Every refusal is followed by the names as the chooser shows them, trimmed, in UTF-8.
  const std::string fields =
      "the fields are: MONTH, AMOUNT, GROSS AMOUNT, AMOUNT2, UNITS, CAF\xc3\x89, ZONE A, ZONE B";
  for (const auto& c : cases) {
    try {
      EXPECT_EQ(static_cast<int>(MatchFieldName(names, c.field)), c.chosen) << c.field;
    } catch (const BatchFailure& failure) {
      EXPECT_EQ(c.chosen, -1) << c.field;
      EXPECT_EQ(failure.words, c.words) << c.field;
      EXPECT_EQ(failure.then, fields) << c.field;
    }
  }
}

TEST(BatchFieldNames, EmptyNamesAreLeftOutOfTheList) {
  const auto refusal = [](const std::vector<std::string>& names) {
    try {
      MatchFieldName(names, "PRICE");
    } catch (const BatchFailure& failure) {
      return failure.then;
    }
    return std::string("chosen");
  };
  EXPECT_EQ(refusal({"  ", "AMOUNT  ", ""}), "the fields are: AMOUNT");
  EXPECT_EQ(refusal({"", "   "}), "");
}

TEST_F(BatchRunTest, TheDataFileIsReadAsTheChooserSetsIt) {
  folder.Write("sales.lst", Listing);
  std::vector<ReportFieldName> fields;
  std::string fileName;
  EXPECT_EQ(FailureOf("SALES.LST",
                      [&] {
                        fileName = State.DataFileName;
                        fields = ReportFields();
                      }),
            "");
  EXPECT_EQ(fileName, "A:SALES.LST");
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[1].name, "AMOUNT");
  EXPECT_EQ(fields[1].column, 9);
}

// Each message of the readers and of the error recovery ends the run with its words, at
// once: no key is waited for.
TEST_F(BatchRunTest, MessagesBecomeFailuresWithTheirWords) {
  folder.Write("NOTLIST.LST", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  folder.Write("SHORT.LST", "just a line\r\nand another\r\n");
  folder.Write("NOTOTAL.LST", "SALES\r\n\r\nMONTH   AMOUNT\r\n-----   ------\r\nJAN       10\r\n");
  folder.Write("DASHTOP.LST", "---- ----\r\nA    B\r\n");
  folder.Write("NOHDR.DTA", "x");
  mkdb::Write(mkdb::ParseText("name BROKEN\nfield A 4\nrecord 1\nindex 1 0\n"),
              folder.Path().string());
  const struct {
    const char* file;
    void (*work)();
    const char* words;
  } cases[] = {
      {"NOTLIST.LST", [] { ReportFields(); }, "not a valid report file!"},
      {"DASHTOP.LST", [] { ReportFields(); }, "not a valid report file!"},
      {"SHORT.LST", [] { ReportFields(); }, "This does not appear to be a RECORDA file"},
      {"NOTOTAL.LST",
       [] {
         State.FieldName = "AMOUNT";
         ReadReport();
       },
       "This does not appear to be a RECORDA file"},
      {"NOHDR.DTA", [] { OpenDatabase(); }, "No .HDR file for NOHDR    ... cannot plot this file"},
      {"BROKEN.DTA",
       [] {
         const DatabaseFiles files = OpenDatabase();
         ReadDatabaseValues(files, files.fields[0]);
       },
       "Index file is corrupted"},
      // A listing gone once chosen, and another file the run reads: the system's words,
      // and which file when it is not the data file.
      {"NOTLIST.LST", [] { OpenInput(1, "A:NOTLIST.LST", Site::ReportOpen); }, ""},
      {"GONE.LST", [] { OpenInput(1, "A:GONE.LST", Site::ReportOpen); },
       "cannot read: No such file or directory"},
      {"NOTLIST.LST", [] { OpenInput(1, "A:MISSING.LST", Site::ReportOpen); },
       "MISSING.LST: cannot read: No such file or directory"},
      // A file the program opens at a site without an answer of its own: the fatal-error
      // screen's words.
      {"NOTLIST.LST", [] { OpenInput(1, "A:MISSING.LST", Site::CopyLoadImage); },
       "error = 53 at line "},
  };
  for (const auto& c : cases) {
    const std::string words = FailureOf(c.file, c.work);
    if (std::string_view(c.words).ends_with("line ")) {
      EXPECT_EQ(words, c.words + std::to_string(static_cast<int>(Site::CopyLoadImage))) << c.file;
    } else {
      EXPECT_EQ(words, c.words) << c.file;
    }
  }
}

// The drive is read-only: a write gives up with the write-protect words and leaves the
// folder as it was; SCREEN.BAS, configuration and view files are never made.
TEST_F(BatchRunTest, NothingIsWrittenIntoTheDataFilesFolder) {
  folder.Write("SALES.LST", Listing);
  const std::set<std::string> before = FolderNames(folder.Path());
  EXPECT_EQ(FailureOf("SALES.LST", [] { SaveDefaultConfig(ConfigTextsFromScreen()); }),
            "disk is write protected");
  EXPECT_EQ(FailureOf("SALES.LST", [] { OpenOutput(2, "B:OTHER.TXT", Site::SaveFileOpen); }),
            "disk is write protected");
  EXPECT_EQ(FailureOf("SALES.LST", [] { OpenOutput(2, "OTHER.TXT", Site::SaveFileOpen); }),
            "disk is write protected");
  EXPECT_EQ(FolderNames(folder.Path()), before);
}

// A missing configuration or view file takes its fallback, silently, as on the form.
TEST_F(BatchRunTest, MissingConfigurationAndViewFilesAreNoFailure) {
  folder.Write("SALES.LST", Listing);
  std::vector<FormField> config = ConfigFormFields();
  std::vector<FormField> view = ViewFormFields();
  EXPECT_EQ(FailureOf("SALES.LST",
                      [&] {
                        LoadConfig(config);
                        LoadViewFile(view);
                      }),
            "");
  EXPECT_EQ(config[0].text, "  ");
  EXPECT_EQ(view[0].text, "       ");
}

// After a run, failed or not, no handler is left armed and no file open.
TEST_F(BatchRunTest, TheHandlersGoWithTheRun) {
  folder.Write("SALES.LST", Listing);
  EXPECT_EQ(FailureOf("SALES.LST", [] { OpenInput(3, "A:SALES.LST", Site::ReportOpen); }), "");
  EXPECT_NE(FailureOf("SALES.LST", [] { OpenDatabase(); }), "");
  // Unarmed, a failure reaches the caller as UnhandledError, and a message shows itself.
  EXPECT_THROW(RaiseError(ErrorCode::FileNotFound, OperationSite(1)), UnhandledError);
  EXPECT_THROW(MessageThenMainMenu("Index file is corrupted"), ProgramEnd);  // no host: no key
}

}  // namespace
