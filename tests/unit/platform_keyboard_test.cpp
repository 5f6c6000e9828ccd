// The keyboard: the queue, the function-key traps with their states and check points, the
// suspension of handlers, key waits and the one-line editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "test_pc.h"

namespace {

using test_pc::F;
using test_pc::ResetPc;
using test_pc::RowText;
using test_pc::TestHost;

// What the handlers did, in order.
std::vector<std::string> Log;

// A type of its own, so that a ProgramEnd or an UnhandledError cannot be mistaken for the
// handler's exception.
struct Stop {};  // thrown by a handler that leaves its activity

// Tests press keys with PressKey, reach a check point through CheckPoint or PollKey, and then
// compare Log with the expected order. Log is shared by all tests and must be emptied in SetUp, or
// entries of an earlier test would count. The handlers capture nothing, so they report through
// such globals or statics.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPc(&host_);
    Log.clear();
  }
  void TearDown() override { ResetPc(); }
  TestHost host_;
};

TEST_F(KeyboardTest, QueueGivesKeysInOrderAndNeverWaits) {
  EXPECT_EQ(PollKey(), "");
  PressKey("a");
  PressKey("\r");
  PressKey(ExtendedKey(scan::Left));
  EXPECT_EQ(KeysWaiting(), 3u);
  EXPECT_EQ(PollKey(), "a");
  EXPECT_EQ(PollKey(), "\r");
  const std::string left = PollKey();
  EXPECT_TRUE(IsExtendedKey(left));
  EXPECT_EQ(ScanCode(left), scan::Left);
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(host_.waits.size(), 0u);
}

TEST_F(KeyboardTest, PollKeyTakesWhatTheHostDelivers) {
  host_.ahead = {"x", "y"};
  EXPECT_EQ(PollKey(), "x");
  EXPECT_EQ(PollKey(), "y");
  // A lower bound: two polls need at least two pumps, and further ones do no harm.
  EXPECT_GE(host_.pumps, 2);
}

TEST_F(KeyboardTest, UntrappedFunctionKeysArriveAsCodesOrTheirText) {
  PressKey(F(10));
  // Built from a list of characters because the code starts with a zero byte, which would end a
  // string literal at once.
  EXPECT_EQ(PollKey(), std::string({'\0', static_cast<char>(68)}));
  SetKeyText(3, "AB");
  PressKey(F(3));
  EXPECT_EQ(PollKey(), "A");
  EXPECT_EQ(PollKey(), "B");
  // An empty text removes the assignment, so the next F3 arrives as its scan code again, two above
  // that of F1.
  SetKeyText(3, "");
  PressKey(F(3));
  EXPECT_EQ(ScanCode(PollKey()), scan::F1 + 2);
}

TEST_F(KeyboardTest, ATrappedPressIsTakenOutAndRunsAtTheNextCheckPoint) {
  // Logs the state as a number from inside the handler; the 2 expected below is the value of the
  // held state, which turns back to On when the handler returns.
  BindKeyTrap(1, [] { Log.push_back("F1 " + std::to_string(static_cast<int>(KeyTrapState(1)))); });
  KeyTrapOn(1);
  PressKey("a");
  PressKey(F(1));
  PressKey("b");
  // Three presses but two keys: F1 never enters the queue, so it cannot delay or reorder the text
  // around it.
  EXPECT_EQ(KeysWaiting(), 2u);
  EXPECT_TRUE(Log.empty());
  // The trap runs before the next key is taken, and with its key held.
  EXPECT_EQ(PollKey(), "a");
  EXPECT_EQ(Log, (std::vector<std::string>{"F1 2"}));
  EXPECT_EQ(KeyTrapState(1), TrapState::On);
  EXPECT_EQ(PollKey(), "b");
  EXPECT_EQ(Log.size(), 1u);
}

TEST_F(KeyboardTest, AnOnKeyWithoutHandlerIsStillTakenOut) {
  KeyTrapOn(2);
  PressKey(F(2));
  CheckPoint();
  EXPECT_EQ(PollKey(), "");
}

TEST_F(KeyboardTest, APressWhileHeldIsRememberedOnceAndRunsAfterTheHandler) {
  BindKeyTrap(4, [] {
    Log.push_back("start");
    // Only the first run presses the key again. Without this test every run would leave a new
    // remembered press and the handler would be run without end. In the second run Log already has
    // three entries here.
    if (Log.size() == 1) {
      // Three presses while the key is held: one is remembered, the others are lost.
      for (int i = 0; i < 3; ++i) PressKey(F(4));
      CheckPoint();  // held: nothing runs here
    }
    Log.push_back("end");
  });
  KeyTrapOn(4);
  PressKey(F(4));
  CheckPoint();
  EXPECT_EQ(Log, (std::vector<std::string>{"start", "end", "start", "end"}));
  EXPECT_EQ(KeyTrapState(4), TrapState::On);
  // The two lost presses must not turn up in the queue as ordinary key codes either.
  EXPECT_EQ(KeysWaiting(), 0u);
}

void RefuseHandler() {
  Log.push_back("refuse");
}

// The handler switches its own key on again: a remembered press runs at once, nested,
// with whatever handler the key has by then.
TEST_F(KeyboardTest, SwitchingAHeldKeyOnRunsItsRememberedPressAtOnce) {
  BindKeyTrap(1, [] {
    Log.push_back("plot start");
    PressKey(F(1));
    // Must come before KeyTrapOn, which runs the remembered press: with the old handler still
    // bound, the plot handler would enter itself again. Replacing a handler while it runs does not
    // disturb the rest of that run.
    BindKeyTrap(1, RefuseHandler);
    KeyTrapOn(1);
    Log.push_back("plot end");
  });
  KeyTrapOn(1);
  PressKey(F(1));
  CheckPoint();
  EXPECT_EQ(Log, (std::vector<std::string>{"plot start", "refuse", "plot end"}));
}

TEST_F(KeyboardTest, PressesAreHandledInPressOrder) {
  BindKeyTrap(2, [] { Log.push_back("F2"); });
  BindKeyTrap(3, [] { Log.push_back("F3"); });
  BindKeyTrap(7, [] { Log.push_back("F7"); });
  for (int n : {2, 3, 7}) KeyTrapOn(n);
  // Neither this order nor the second one, F3 F7 F2, rises or falls by key number, so a fixed scan
  // over the keys cannot pass both.
  PressKey(F(7));
  PressKey(F(2));
  PressKey(F(3));
  CheckPoint();
  EXPECT_EQ(Log, (std::vector<std::string>{"F7", "F2", "F3"}));
  Log.clear();
  PressKey(F(3));
  PressKey(F(7));
  PressKey(F(2));
  CheckPoint();
  EXPECT_EQ(Log, (std::vector<std::string>{"F3", "F7", "F2"}));
}

TEST_F(KeyboardTest, AnotherKeyRunsNestedInsideARunningHandler) {
  BindKeyTrap(1, [] {
    Log.push_back("F1 start");
    // A handler holds only its own key. F9 is still On, so the poll runs its handler before F1 has
    // finished.
    PressKey(F(9));
    PollKey();  // the running activity's check point
    Log.push_back("F1 end");
  });
  BindKeyTrap(9, [] { Log.push_back("F9"); });
  KeyTrapOn(1);
  KeyTrapOn(9);
  PressKey(F(1));
  CheckPoint();
  EXPECT_EQ(Log, (std::vector<std::string>{"F1 start", "F9", "F1 end"}));
}

TEST_F(KeyboardTest, AHandlerThatThrowsLeavesItsKeyOnAndOtherPressesWaiting) {
  BindKeyTrap(9, [] {
    Log.push_back("F9");
    throw Stop{};
  });
  BindKeyTrap(5, [] { Log.push_back("F5"); });
  KeyTrapOn(9);
  KeyTrapOn(5);
  PressKey(F(9));
  PressKey(F(5));
  // The exception passes out through PollKey. On its way F9 must be set from held back to On, and
  // F5, pressed but not yet handled, must stay pending for the CheckPoint below.
  EXPECT_THROW(PollKey(), Stop);
  EXPECT_EQ(KeyTrapState(9), TrapState::On);
  EXPECT_EQ(Log, (std::vector<std::string>{"F9"}));
  CheckPoint();
  EXPECT_EQ(Log, (std::vector<std::string>{"F9", "F5"}));
}

TEST_F(KeyboardTest, AKeySwitchedOffInItsHandlerStaysOff) {
  BindKeyTrap(10, [] { KeyTrapOff(10); });
  KeyTrapOn(10);
  PressKey(F(10));
  CheckPoint();
  // The end of a handler releases a held key but must not override a KeyTrapOff made inside it.
  // The next press then arrives as a plain key.
  EXPECT_EQ(KeyTrapState(10), TrapState::Off);
  PressKey(F(10));
  EXPECT_EQ(ScanCode(PollKey()), scan::F10);
}

TEST_F(KeyboardTest, SwitchingOffForgetsAPendingPress) {
  BindKeyTrap(6, [] { Log.push_back("F6"); });
  KeyTrapOn(6);
  PressKey(F(6));
  // Switching off drops the press for good: switching on again does not run it, and the poll shows
  // that it was not put into the queue as a key.
  KeyTrapOff(6);
  KeyTrapOn(6);
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(PollKey(), "");
}

TEST_F(KeyboardTest, SuspendedTrapsActWhenTheSuspensionEnds) {
  BindKeyTrap(1, [] { Log.push_back("F1"); });
  BindKeyTrap(2, [] { Log.push_back("F2"); });
  KeyTrapOn(1);
  KeyTrapOn(2);
  {
    SuspendTraps outer;
    PressKey(F(2));
    {
      // Suspensions nest: when this one ends, the outer one still holds, so the poll after it runs
      // no handler.
      SuspendTraps inner;
      PressKey(F(1));
    }
    EXPECT_EQ(PollKey(), "");
    // Switching on normally runs a remembered press at once; under a suspension it must not, and
    // the press keeps its place after F2.
    KeyTrapOn(1);
    EXPECT_TRUE(Log.empty());
  }
  EXPECT_TRUE(Log.empty());  // they wait for the next check point
  CheckPoint();
  EXPECT_EQ(Log, (std::vector<std::string>{"F2", "F1"}));
}

// Presses a trapped key and then polls, which would normally run its handler. The poll must
// instead return the key queued earlier, "k", and leave F9 pending.
void RecoveryWaitingForAKey(ErrorCode, OperationSite) {
  PressKey(F(9));
  Log.push_back("recovery took " + PollKey());
}

TEST_F(KeyboardTest, NoHandlerRunsWhileTheErrorHandlerRuns) {
  BindKeyTrap(9, [] { Log.push_back("F9"); });
  KeyTrapOn(9);
  ArmErrorHandler(RecoveryWaitingForAKey);
  PressKey("k");
  RaiseError(ErrorCode::DiskNotReady, OperationSite{1});
  EXPECT_EQ(Log, (std::vector<std::string>{"recovery took k"}));
  // The first check point after RaiseError has returned, so the suspension ended with the error
  // handler.
  PollKey();
  EXPECT_EQ(Log, (std::vector<std::string>{"recovery took k", "F9"}));
}

TEST_F(KeyboardTest, RaiseErrorWithoutHandlerThrows) {
  try {
    RaiseError(ErrorCode::FileNotFound, OperationSite{42});
    ADD_FAILURE() << "RaiseError returned";
  } catch (const UnhandledError& error) {
    EXPECT_EQ(error.code, ErrorCode::FileNotFound);
    EXPECT_EQ(error.site.number, 42);
  }
}

TEST_F(KeyboardTest, WaitKeyLetsTheHostWaitBetweenPolls) {
  host_.Keys({"q"});
  EXPECT_EQ(WaitKey(), "q");
  // The queue was empty at first, so one wait was needed to get the key. With the script used up,
  // the next WaitKey ends the run with the status set below.
  EXPECT_EQ(host_.waits.size(), 1u);
  SetEndStatus(1);
  try {
    WaitKey();
    ADD_FAILURE() << "WaitKey returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
}

TEST_F(KeyboardTest, WaitKeyWithoutHostEndsInsteadOfHanging) {
  SetHost(nullptr);
  PressKey("z");
  // A key already queued is returned without a host. Once the queue is empty nothing could fill
  // it, so the wait has to end the program.
  EXPECT_EQ(WaitKey(), "z");
  SetEndStatus(3);
  EXPECT_THROW(WaitKey(), ProgramEnd);
}

TEST_F(KeyboardTest, ScrollLockIsTheHostsState) {
  EXPECT_FALSE(ScrollLockOn());
  host_.scrollLock = true;
  EXPECT_TRUE(ScrollLockOn());
  SetHost(nullptr);
  EXPECT_FALSE(ScrollLockOn());
}

TEST_F(KeyboardTest, ResetEmptiesTheQueueAndClearsTraps) {
  BindKeyTrap(1, [] { Log.push_back("F1"); });
  KeyTrapOn(1);
  SetKeyText(2, "x");
  PressKey("a");
  ResetKeyboard();
  EXPECT_EQ(KeysWaiting(), 0u);
  EXPECT_EQ(KeyTrapState(1), TrapState::Off);
  // Both keys now arrive as codes: F1 has lost its trap and F2 its text.
  PressKey(F(1));
  PressKey(F(2));
  EXPECT_EQ(ScanCode(PollKey()), scan::F1);
  EXPECT_EQ(ScanCode(PollKey()), scan::F1 + 1);
  EXPECT_TRUE(Log.empty());
}

TEST_F(KeyboardTest, TrapNumbersOutsideOneToTenAreIgnored) {
  BindKeyTrap(0, [] { Log.push_back("bad"); });
  BindKeyTrap(11, [] { Log.push_back("bad"); });
  KeyTrapOn(0);
  KeyTrapOn(11);
  EXPECT_EQ(KeyTrapState(11), TrapState::Off);
  CheckPoint();
  EXPECT_TRUE(Log.empty());
}

// ---- The line editor ----

struct LineCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits, without
  // blanks.
  const char* name;
  std::vector<std::string> keys;
  std::string reply;
};

class ReadLineTest : public KeyboardTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineTest, GivesTheReply) {
  const LineCase& c = GetParam();
  host_.Keys(c.keys);
  SetCursor(10, 25);
  EXPECT_EQ(ReadKeyboardLine("name > "), c.reply);
  // Checks that the whole script was used: a reply can be right although the editor stopped early
  // or left keys behind.
  EXPECT_EQ(host_.StepsLeft(), 0u);
}

// One string per key press, as the host's script expects. Extended keys have two bytes and cannot
// be written this way, so they are added with Join.
std::vector<std::string> Chars(std::string_view text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A refused line starts the entry over: "a,b" is rejected for its bare comma and "good" is the
// reply. Quotes protect commas and blanks, while blanks outside them are dropped. When adding
// cases, note that \x takes in every hex digit after it: "\x1bright" works because r is not one.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReadLineTest,
    ::testing::Values(
        LineCase{"Plain", Chars("plot1\r"), "plot1"},
        LineCase{"BlanksAroundDropped", Chars("  my plot  \r"), "my plot"},
        LineCase{"Empty", Chars("\r"), ""}, LineCase{"BlanksOnly", Chars("   \r"), ""},
        LineCase{"QuotedKeepsBlanksAndCommas", Chars(" \" a,b \"  \r"), " a,b "},
        LineCase{"QuoteNeverClosed", Chars("\"ab c\r"), "ab c"},
        LineCase{"CommaRefused", Chars("a,b\rgood\r"), "good"},
        LineCase{"TextAfterClosingQuoteRefused", Chars("\"a\"b\rc\r"), "c"},
        LineCase{"Backspace", Chars("abx\bc\r"), "abc"},
        LineCase{"BackspaceOnEmptyLine", Chars("\b\bok\r"), "ok"},
        LineCase{"EscapeClearsTheLine", Chars("wrong\x1bright\r"), "right"},
        LineCase{"OtherControlKeysIgnored", Chars("a\tb\x01\r"), "ab"},
        LineCase{"ExtendedKeysIgnored",
                 Join(Join(Chars("a"), {ExtendedKey(scan::Left), F(10)}), Chars("b\r")), "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, ReadLineShowsPromptAndEcho) {
  host_.Type("abx\bc\r");
  SetCursor(10, 25);
  ReadKeyboardLine("filename > ");
  // Column 25 is index 24. Prompt 11, "? " 2 and "abc" 3 make 16 characters, ending at column 40;
  // the x taken back by the backspace leaves no trace.
  EXPECT_EQ(RowText(10).substr(24, 16), "filename > ? abc");
  EXPECT_EQ(RowText(10).substr(40), std::string(40, ' '));
  EXPECT_EQ(CursorRow(), 11);
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(KeyboardTest, ACommaGivesRedoFromStartAndThePromptAgainBelow) {
  host_.Type("a,b\rok\r");
  SetCursor(10, 25);
  EXPECT_EQ(ReadKeyboardLine("name"), "ok");
  EXPECT_EQ(RowText(10).substr(24, 9), "name? a,b");
  EXPECT_EQ(RowText(11).substr(0, 17), "?Redo from start ");
  // The repeated prompt starts at column 1, not at column 25 where the first one stood.
  EXPECT_EQ(RowText(12).substr(0, 9), "name? ok ");
}

TEST_F(KeyboardTest, ReadLineShowsTheCursorWhileEditing) {
  struct WatchingHost : TestHost {
    std::vector<bool> visible;
    // Samples the cursor at each wait, then lets the base class type the key. The three keys a, b
    // and Enter give three samples.
    void WaitEvent() override {
      visible.push_back(CursorVisible());
      TestHost::WaitEvent();
    }
  } host;
  SetHost(&host);
  host.Type("ab\r");
  SetCursor(1, 1, false);
  // The cursor was switched off before the call and must be off again afterwards.
  ReadKeyboardLine("x");
  EXPECT_EQ(host.visible, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(CursorVisible());
}

TEST_F(KeyboardTest, TrappedKeysActOnlyAfterEnter) {
  // Static, so that the handler can reach the host without a capture.
  static TestHost* host = nullptr;
  host = &host_;
  BindKeyTrap(7, [] {
    Log.push_back("F7 with " + std::to_string(host->StepsLeft()) + " keys left, row " +
                  RowText(5).substr(0, 8));
  });
  KeyTrapOn(7);
  // The z is never read by the editor. One key left in the log therefore means the handler ran
  // after Enter and before any further key, with b already on the screen although it was typed
  // after F7.
  host_.Keys({"a", F(7), "b", "\r", "z"});
  SetCursor(5, 1);
  EXPECT_EQ(ReadKeyboardLine(""), "ab");
  EXPECT_EQ(Log, (std::vector<std::string>{"F7 with 1 keys left, row ? ab    "}));
}

TEST_F(KeyboardTest, AReplyHasAtMost255Characters) {
  host_.Type(std::string(300, 'x') + "\r");
  SetCursor(1, 1);
  const std::string reply = ReadKeyboardLine("");
  EXPECT_EQ(reply, std::string(255, 'x'));
  // 300 - 255 = 45: each character beyond the limit is refused with a bell, while Enter is still
  // accepted on the full line.
  EXPECT_EQ(host_.bells, 45);
}

}  // namespace
