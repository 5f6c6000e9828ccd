// The web host's printout link: the PDF of what this run sent to the printer spool, as
// `orbiplot printout` makes it, or the sentence that says why there is none.
#include "app/web_printout.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>

#include "convert_test_support.h"

namespace {

using namespace convert_test;

// A spool that feeds `inches` of paper: one page for up to 11, two for 12 to 22.
std::string Feed(int inches) {
  return "\x1b"
         "3\xd8" +
         std::string(static_cast<std::size_t>(inches), '\n');
}

// The pages of a PDF file, as its page tree counts them.
int PdfPages(const std::vector<std::uint8_t>& pdf) {
  const std::string text(pdf.begin(), pdf.end());
  std::smatch count;
  if (text.rfind("%PDF-", 0) != 0 || !std::regex_search(text, count, std::regex("/Count (\\d+)"))) {
    return -1;
  }
  return std::stoi(count[1]);
}

TEST(WebPrintoutTest, ThePdfHoldsWhatThisRunPrinted) {
  TempFolder folder;
  const fs::path spool = folder / "printer.prn";
  WriteText(spool, Feed(12));  // two pages printed by an earlier run
  const WebDocumentMaker printout = PrintoutMaker(spool.string());
  EXPECT_EQ(printout().refusal, "Nothing has been printed yet.");

  std::ofstream(spool, std::ios::app) << Feed(1);
  const WebDocument one = printout();
  EXPECT_EQ(one.refusal, "");
  EXPECT_EQ(PdfPages(one.bytes), 1);
  std::ofstream(spool, std::ios::app) << Feed(1);
  EXPECT_EQ(PdfPages(printout().bytes), 1);  // both prints on the one page of 2 inches

  // A spool replaced by a shorter one is this run's, all of it: 11 feeds of 255/216 inch.
  WriteText(spool,
            "\x1b"
            "3\xff" +
                std::string(11, '\n'));
  EXPECT_EQ(PdfPages(printout().bytes), 2);
}

TEST(WebPrintoutTest, NoSpoolYetAndSpoolsThatCannotBeReadBack) {
  TempFolder folder;
  const fs::path spool = folder / "new.prn";
  const WebDocumentMaker printout = PrintoutMaker(spool.string());
  EXPECT_EQ(printout().refusal, "Nothing has been printed yet.");
  WriteText(spool, Feed(0));
  EXPECT_EQ(PdfPages(printout().bytes), 1);

  const fs::path pipe = folder / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const WebDocument piped = PrintoutMaker(pipe.string())();
  EXPECT_NE(piped.refusal.find("cannot be read back"), std::string::npos) << piped.refusal;
  EXPECT_TRUE(piped.bytes.empty());
}

}  // namespace
