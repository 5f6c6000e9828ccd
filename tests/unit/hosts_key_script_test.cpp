/*
 * Checks the key script parser, which turns text into a script of items or into an error with a
 * line, a column and a message. A script is kept in a compact form: Items() decodes it whole, and
 * Take decodes the item at an offset and moves the offset past it. The first tests compare decoded
 * items with what the text says, the middle ones check the size of the compact form and that it
 * can be rebuilt from its items, and the last ones check nesting limits and error positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/key_script.h"
#include "platform/keyboard.h"

using keyscript::DriveAction;
using keyscript::Item;
using keyscript::ItemKind;
using keyscript::ParseKeyScript;

namespace {

std::string Ext(int scanCode) {
  return ExtendedKey(scanCode);
}
std::string Char(int code) {
  // The count-and-character constructor keeps code 0 as a string of one character; built from a C
  // string it would come out empty.
  return std::string(1, static_cast<char>(code));
}

// The keys of a script made of keys only.
std::vector<std::string> KeysOf(const std::string& script) {
  keyscript::ParseResult result = ParseKeyScript(script);
  // Recorded without stopping: a failed parse holds no items, so the caller then compares against
  // an empty list and fails too.
  EXPECT_FALSE(result.error) << script << ": " << result.error->message;
  std::vector<std::string> keys;
  for (const Item& item : result.Items()) {
    EXPECT_EQ(item.kind, ItemKind::Key) << script;
    keys.push_back(item.key);
  }
  return keys;
}

// The key is a std::string because it may contain code 0, where a C string would end.
struct NamedCase {
  const char* script;
  std::string key;
};

TEST(KeyScriptTest, EachNamedKeyIsItsPcKey) {
  // Names match in upper or lower case. <lt> and <lb> stand for the two characters that would
  // otherwise open a name or a directive. Control letters count from 1, so <C-c> is 3 and <C-z> is
  // 26. <#n> gives a code directly and <#0,n> an extended one, so <#0,59> is the same key as <F1>.
  const std::vector<NamedCase> cases = {
      {"<Enter>", Char(13)}, {"<Esc>", Char(27)},  {"<Tab>", Char(9)},     {"<S-Tab>", Ext(15)},
      {"<BS>", Char(8)},     {"<Del>", Ext(83)},   {"<Ins>", Ext(82)},     {"<Home>", Ext(71)},
      {"<End>", Ext(79)},    {"<PgUp>", Ext(73)},  {"<PgDn>", Ext(81)},    {"<Up>", Ext(72)},
      {"<Down>", Ext(80)},   {"<Left>", Ext(75)},  {"<Right>", Ext(77)},   {"<F1>", Ext(59)},
      {"<F2>", Ext(60)},     {"<F5>", Ext(63)},    {"<F9>", Ext(67)},      {"<F10>", Ext(68)},
      {"<Space>", " "},      {"<lt>", "<"},        {"<lb>", "{"},          {"<C-a>", Char(1)},
      {"<C-c>", Char(3)},    {"<C-z>", Char(26)},  {"<#65>", "A"},         {"<#0>", Char(0)},
      {"<#255>", Char(255)}, {"<#0,59>", Ext(59)}, {"<#0,255>", Ext(255)}, {"<enter>", Char(13)},
      {"<ESC>", Char(27)},   {"<f10>", Ext(68)},   {"<s-TAB>", Ext(15)},   {"<C-A>", Char(1)},
      {"<PGDN>", Ext(81)},
  };
  for (const NamedCase& c : cases) {
    // Comparing with a list of one also proves that a name yields a single key and not its
    // letters.
    EXPECT_EQ(KeysOf(c.script), std::vector<std::string>{c.key}) << c.script;
  }
}

TEST(KeyScriptTest, PlainCharactersAreKeysAndLayoutIsIgnored) {
  // A blank is a key, unlike the tab, carriage return and line feed in the next script, which only
  // lay out the text.
  EXPECT_EQ(KeysOf("ab c"), (std::vector<std::string>{"a", "b", " ", "c"}));
  EXPECT_EQ(KeysOf("a\tb\r\nc\n"), (std::vector<std::string>{"a", "b", "c"}));
  // '>' and '}' outside a bracket or brace are keys like any other.
  EXPECT_EQ(KeysOf(">}"), (std::vector<std::string>{">", "}"}));
  // Characters outside ASCII are taken as their PC code.
  EXPECT_EQ(KeysOf("é░£☺"), (std::vector<std::string>{Char(130), Char(176), Char(156), Char(1)}));
  // An empty script is valid and simply has no items.
  EXPECT_TRUE(KeysOf("").empty());
}

TEST(KeyScriptTest, ACopyRemembersWhereItStands) {
  // Only a {copy} can fail while the script runs, so only it keeps its place.
  keyscript::ParseResult result = ParseKeyScript("a\n\t\t<F1>{copy x y}\n{copy\nx y}");
  ASSERT_FALSE(result.error);
  const std::vector<Item> items = result.Items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[2].kind, ItemKind::Copy);
  EXPECT_EQ(items[2].line, 2);
  // A tab counts as one column: two tabs fill columns 1 and 2, <F1> fills 3 to 6, and the brace
  // stands at 7.
  EXPECT_EQ(items[2].column, 7);
  // The newline inside the directive separates words like a blank, and the place kept is that of
  // the opening brace.
  EXPECT_EQ(items[3].line, 3);
  EXPECT_EQ(items[3].column, 1);
}

TEST(KeyScriptTest, SimpleDirectives) {
  keyscript::ParseResult result = ParseKeyScript(
      "{dump title-1.a}{scrolllock on}{ScrollLock OFF}{drive c notready}{drive H ready}"
      "{drive A protect}{drive B unprotect}{printer paperout}{printer fault}"
      "{printer timeout}{printer ready}{copy built/ortext.bin program/ortext.bin}"
      "{dump  spaced }");
  ASSERT_FALSE(result.error) << result.error->message;
  const std::vector<Item> items = result.Items();
  // Stops the test on a wrong count, since the checks below index up to item 12.
  ASSERT_EQ(items.size(), 13u);
  EXPECT_EQ(items[0].kind, ItemKind::Dump);
  EXPECT_EQ(items[0].name, "title-1.a");
  EXPECT_EQ(items[1].kind, ItemKind::ScrollLock);
  EXPECT_TRUE(items[1].on);
  EXPECT_EQ(items[2].kind, ItemKind::ScrollLock);
  EXPECT_FALSE(items[2].on);
  // The letters come out in upper case, though the first was typed as c.
  const std::pair<char, DriveAction> drives[] = {{'C', DriveAction::NotReady},
                                                 {'H', DriveAction::Ready},
                                                 {'A', DriveAction::Protect},
                                                 {'B', DriveAction::Unprotect}};
  // The dump and the two Scroll Lock items take places 0 to 2, so the drives are at 3 to 6 and the
  // printer states at 7 to 10.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(items[3 + i].kind, ItemKind::Drive);
    EXPECT_EQ(items[3 + i].drive, drives[i].first);
    EXPECT_EQ(items[3 + i].driveAction, drives[i].second);
  }
  const PrinterFault faults[] = {PrinterFault::OutOfPaper, PrinterFault::DeviceFault,
                                 PrinterFault::TimeOut, PrinterFault::None};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(items[7 + i].kind, ItemKind::Printer);
    EXPECT_EQ(items[7 + i].printer, faults[i]);
  }
  EXPECT_EQ(items[11].kind, ItemKind::Copy);
  EXPECT_EQ(items[11].name, "built/ortext.bin");
  EXPECT_EQ(items[11].target, "program/ortext.bin");
  EXPECT_EQ(items[12].kind, ItemKind::Dump);
  // Blanks around an argument are dropped, unlike those inside {ahead}.
  EXPECT_EQ(items[12].name, "spaced");
}

TEST(KeyScriptTest, AheadHoldsKeysAfterOneSeparatingBlank) {
  keyscript::ParseResult result = ParseKeyScript("{ahead  a<Enter>{lb}");
  ASSERT_TRUE(result.error);  // '{' inside {ahead} must be typed as <lb>
  // Only the first of the two blanks separates; the second is already a key, so four keys result.
  result = ParseKeyScript("{ahead  a<Enter><lb>}x");
  ASSERT_FALSE(result.error) << result.error->message;
  const std::vector<Item> items = result.Items();
  ASSERT_EQ(items.size(), 2u);
  const Item& ahead = items[0];
  EXPECT_EQ(ahead.kind, ItemKind::Ahead);
  std::vector<std::string> keys;
  for (const Item& key : ahead.items) keys.push_back(key.key);
  EXPECT_EQ(keys, (std::vector<std::string>{" ", "a", "\r", "{"}));
  EXPECT_EQ(items[1].key, "x");
}

TEST(KeyScriptTest, BusyHoldsKeysAndDirectivesNestedToAnyDepth) {
  keyscript::ParseResult result =
      ParseKeyScript("{busy 12 <F9>{drive A notready}{busy 0 {dump inner}z}}q");
  ASSERT_FALSE(result.error) << result.error->message;
  const std::vector<Item> items = result.Items();
  ASSERT_EQ(items.size(), 2u);
  const Item& busy = items[0];
  EXPECT_EQ(busy.kind, ItemKind::Busy);
  EXPECT_EQ(busy.count, 12);
  ASSERT_EQ(busy.items.size(), 3u);
  EXPECT_EQ(busy.items[0].key, Ext(67));
  EXPECT_EQ(busy.items[1].kind, ItemKind::Drive);
  // Each item holds its own count and contents. The first closing brace after z ends only the
  // inner busy, and q, after the last one, is back at the top level.
  const Item& inner = busy.items[2];
  EXPECT_EQ(inner.kind, ItemKind::Busy);
  EXPECT_EQ(inner.count, 0);
  ASSERT_EQ(inner.items.size(), 2u);
  EXPECT_EQ(inner.items[0].kind, ItemKind::Dump);
  EXPECT_EQ(inner.items[0].name, "inner");
  EXPECT_EQ(inner.items[1].key, "z");
  EXPECT_EQ(items[1].key, "q");
}

TEST(KeyScriptTest, TheCompactFormIsNoLargerThanHalfAgainTheText) {
  // Each shape of item many times over: the compact form, and what it decodes to.
  const struct {
    std::string item;
    double atMost;  // bytes of the compact form for each byte of text
  } cases[] = {
      {"a", 1.0},          {"<F10>", 1.0},
      {"<#0>", 1.0},       {"\xc3\xa9", 1.0},  // é, code 130
      {"{busy 0 a}", 1.0}, {"{ahead ab}", 1.0},
      {"{dump x}", 1.0},   {"{drive A ready}", 1.0},
      {"{copy a b}", 1.5},
  };
  for (const auto& c : cases) {
    // Repeated to at least 262144 bytes, so that any fixed cost hardly counts and the ratio is
    // that of the item itself.
    std::string text;
    while (text.size() < (1u << 18)) text += c.item;
    // The z gives the text a last item that is known whatever was repeated before it.
    const keyscript::ParseResult result = ParseKeyScript(text + "z");
    ASSERT_FALSE(result.error) << c.item;
    // The 1 added is the z. A copy is allowed more because it also keeps its line and column: 15
    // bytes for the 10 of "{copy a b}".
    EXPECT_LE(static_cast<double>(result.script.Size()),
              c.atMost * static_cast<double>(text.size() + 1))
        << c.item;
    // The first and the last item decode as they were written.
    const keyscript::ParseResult one = ParseKeyScript(c.item);
    std::uint32_t at = 0;
    const Item first = result.script.Take(at);
    std::uint32_t oneAt = 0;
    const Item expected = one.script.Take(oneAt);
    EXPECT_EQ(first.kind, expected.kind) << c.item;
    EXPECT_EQ(first.key, expected.key) << c.item;
    EXPECT_EQ(first.name, expected.name) << c.item;
    // Equal offsets after one Take mean the item takes as many bytes among thousands as it does
    // alone.
    EXPECT_EQ(at, oneAt) << c.item;
    // A plain key takes one byte, so the last item begins at the last byte.
    std::uint32_t end = static_cast<std::uint32_t>(result.script.Size()) - 1;
    EXPECT_EQ(result.script.Take(end).key, "z") << c.item;
  }
}

TEST(KeyScriptTest, ItemsGivenInFullMakeTheSameCompactForm) {
  // Mixes plain and named keys with each directive, puts a busy inside a busy, and ends with keys
  // written with code 0.
  const std::string text =
      "x<F1>{dump d}{scrolllock on}{drive B protect}{printer fault}{ahead a<Up>}"
      "{busy 7 b{busy 0 {dump e}}}{copy p q}<#0><#0,255>";
  const keyscript::ParseResult result = ParseKeyScript(text);
  ASSERT_FALSE(result.error);
  const std::vector<Item> items = result.Items();
  EXPECT_EQ(keyscript::Script(items).Items().size(), items.size());
  // Equal sizes show that items decoded and encoded again take no more and no fewer bytes than the
  // parser's own output.
  EXPECT_EQ(keyscript::Script(items).Size(), result.script.Size());
  const std::vector<Item> again = keyscript::Script(items).Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(again[i].kind, items[i].kind) << i;
    EXPECT_EQ(again[i].key, items[i].key) << i;
    EXPECT_EQ(again[i].count, items[i].count) << i;
    EXPECT_EQ(again[i].items.size(), items[i].items.size()) << i;
  }
}

// Lines and columns count from 1.
struct ErrorCase {
  const char* script;
  int line;
  int column;
  const char* words;  // a part of the message
};

TEST(KeyScriptTest, NestingIsBoundedSoNoScriptExhaustsTheStack) {
  // Depth 2, for example, gives "{busy 1 {busy 1 x}}".
  auto nested = [](int depth) {
    std::string script;
    for (int i = 0; i < depth; ++i) script += "{busy 1 ";
    script += "x";
    for (int i = 0; i < depth; ++i) script += "}";
    return script;
  };
  // The deepest nesting still accepted.
  EXPECT_FALSE(ParseKeyScript(nested(64)).error);
  keyscript::ParseResult deep = ParseKeyScript(nested(100000));
  ASSERT_TRUE(deep.error);
  // Each opening text is 8 characters long, so the 65th brace, the first one refused, stands at
  // column 513. The parser stops there instead of going down the remaining levels.
  EXPECT_EQ(deep.error->column, 1 + 64 * 8);
  EXPECT_NE(deep.error->message.find("nested too deeply"), std::string::npos);
}

TEST(KeyScriptTest, ErrorsNameTheirLineAndColumn) {
  // The column points at the part that is wrong: the '<' of a bad key name, the '{' of an unknown
  // or unclosed directive, or the argument itself. A missing argument is reported where the
  // closing brace stands, so {dump} gives column 6. Of two nested directives with one brace too
  // few, the outer is the unclosed one. A path is refused once its ".." parts outnumber the
  // folders before them, as in a/../../x.
  const std::vector<ErrorCase> cases = {
      {"ab<Foo>", 1, 3, "unknown key name <Foo>"},
      {"a\nbc<Enter", 2, 3, "'<' without its closing '>'"},
      {"<Enter\n>", 1, 1, "without its closing '>'"},
      {"<F11>", 1, 1, "unknown key name"},
      {"<F0>", 1, 1, "unknown key name"},
      {"<C-1>", 1, 1, "unknown key name"},
      {"<#256>", 1, 1, "unknown key name"},
      {"<#1,59>", 1, 1, "unknown key name"},
      {"<# 5>", 1, 1, "unknown key name"},
      {"<>", 1, 1, "unknown key name"},
      {"x\n\n  {jump 3}", 3, 3, "unknown directive {jump}"},
      {"{dump}", 1, 6, "missing dump name"},
      {"{dump ../x}", 1, 7, "bad dump name"},
      {"{dump a/b}", 1, 7, "bad dump name"},
      {"{dump a b}", 1, 9, "unexpected text"},
      {"{dump a", 1, 1, "without its closing '}'"},
      {"{scrolllock maybe}", 1, 13, "unknown Scroll Lock state 'maybe'"},
      {"{drive I ready}", 1, 8, "bad drive letter 'I'"},
      {"{drive AB ready}", 1, 8, "bad drive letter"},
      {"{drive A open}", 1, 10, "unknown drive state 'open'"},
      {"{printer jam}", 1, 10, "unknown printer state 'jam'"},
      {"{ahead}", 1, 1, "{ahead} without keys"},
      {"{ahead ab", 1, 1, "without its closing '}'"},
      {"{ahead a{dump x}}", 1, 9, "cannot stand inside {ahead}"},
      {"{busy <F9>}", 1, 7, "bad count"},
      {"{busy}", 1, 6, "needs a count"},
      {"{busy 3}", 1, 1, "{busy} without keys"},
      {"{busy 3 a{busy 1 b}", 1, 1, "without its closing '}'"},
      {"{busy x3 a}", 1, 7, "bad count"},
      {"{copy a}", 1, 8, "missing destination path"},
      {"{ dump x}", 1, 1, "unknown directive"},
      {"{copy /etc/passwd x}", 1, 7, "must stay inside"},
      {"{copy a ../../x}", 1, 9, "must stay inside"},
      {"{copy a/../../x y}", 1, 7, "must stay inside"},
      {"ok\xff", 1, 3, "not valid UTF-8"},
      {"\xe2\x82", 1, 1, "not valid UTF-8"},
      {"a\xe2\x82\xac", 1, 2, "has no PC code"},  // the euro sign
  };
  for (const ErrorCase& c : cases) {
    keyscript::ParseResult result = ParseKeyScript(c.script);
    // Must stop here on failure, because the next checks read the error.
    ASSERT_TRUE(result.error) << c.script;
    EXPECT_EQ(result.error->line, c.line) << c.script;
    EXPECT_EQ(result.error->column, c.column) << c.script;
    EXPECT_NE(result.error->message.find(c.words), std::string::npos)
        << c.script << ": " << result.error->message;
    // An error leaves nothing of the script, not even the keys before it, so a faulty script
    // cannot be run in part.
    EXPECT_EQ(result.script.Size(), 0u) << c.script;
  }
}

}  // namespace
