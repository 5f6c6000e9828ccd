// The web host's pieces that need no network: the page's key messages as PC keys (the
// window's mapping, the terminal's Scroll Lock keys, layouts and AltGr, malformed
// messages), the answer to each kind of request (token, cookie, Host, Origin, paths), and
// the messages that carry the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hosts/web_frames.h"
#include "hosts/web_keys.h"
#include "hosts/web_requests.h"
#include "platform/keyboard.h"

// gtest finds this printer by argument-dependent lookup, so it stands in PageKey's own namespace
// and not in the unnamed one below. PrintToString escapes control characters, which keeps a key
// such as "\x06" readable in a failure.
void PrintTo(const PageKey& key, std::ostream* out) {
  *out << static_cast<int>(key.action) << ":" << testing::PrintToString(key.key);
}

namespace {

// ---- Keys ----

std::string Ext(int scanCode) {
  return ExtendedKey(scanCode);
}

// A key message as the page sends it.
std::string Message(const std::string& modifiers, const std::string& code, const std::string& key) {
  // Both tabs are there even when a field is empty: F1 without modifiers is "\tF1\tF1". The
  // modifiers are single letters: s for Shift, c for Ctrl, a for Alt.
  return modifiers + "\t" + code + "\t" + key;
}

// The code names the key's place on the keyboard, while the key is what the layout makes of it, a
// name or UTF-8 text. The expected value is a list because one message can type several
// characters.
struct KeyCase {
  std::string modifiers;
  std::string code;
  std::string key;
  std::vector<PageKey> expected;
};

PageKey K(std::string key) {
  return {PageKeyAction::Key, std::move(key)};
}
const PageKey Toggle{PageKeyAction::ToggleScrollLock, {}};
const PageKey Quit{PageKeyAction::Quit, {}};
const PageKey Other{PageKeyAction::Other, {}};

TEST(WebKeysTest, KeysBecomeThePcKeysTheWindowTypes) {
  // The scan codes of F1-F10 come in banks of ten: plain from 59, Shift from 84, Ctrl from 94 and
  // Alt from 104, so Ctrl+F10 is 94 + 9 = 103 and Alt+F5 is 104 + 4 = 108. Ctrl with a letter
  // gives its place in the alphabet, so Z is 26, or \x1a. Where the layout types no Latin letter,
  // the code decides: KeyC with a Cyrillic letter still quits.
  const std::vector<KeyCase> cases = {
      {"", "F1", "F1", {K(Ext(59))}},
      {"", "F10", "F10", {K(Ext(68))}},
      {"s", "F1", "F1", {K(Ext(84))}},
      {"c", "F10", "F10", {K(Ext(103))}},
      {"a", "F5", "F5", {K(Ext(108))}},
      {"", "F11", "F11", {K(Ext(133))}},
      {"", "ArrowUp", "ArrowUp", {K(Ext(72))}},
      {"", "ArrowDown", "ArrowDown", {K(Ext(80))}},
      {"", "ArrowLeft", "ArrowLeft", {K(Ext(75))}},
      {"", "ArrowRight", "ArrowRight", {K(Ext(77))}},
      {"c", "ArrowLeft", "ArrowLeft", {K(Ext(115))}},
      {"", "Home", "Home", {K(Ext(71))}},
      {"", "End", "End", {K(Ext(79))}},
      {"", "PageUp", "PageUp", {K(Ext(73))}},
      {"", "PageDown", "PageDown", {K(Ext(81))}},
      {"", "Insert", "Insert", {K(Ext(82))}},
      {"", "Delete", "Delete", {K(Ext(83))}},
      {"", "Numpad8", "ArrowUp", {K(Ext(72))}},  // the keypad without Num Lock
      {"", "Numpad8", "8", {K("8")}},            // ... and with it
      {"", "Enter", "Enter", {K("\r")}},
      {"", "NumpadEnter", "Enter", {K("\r")}},
      {"c", "Enter", "Enter", {K("\n")}},
      {"", "Backspace", "Backspace", {K("\b")}},
      {"", "Escape", "Escape", {K("\x1b")}},
      {"", "Tab", "Tab", {K("\t")}},
      {"s", "Tab", "Tab", {K(Ext(15))}},
      {"", "KeyA", "a", {K("a")}},
      {"s", "KeyA", "A", {K("A")}},
      {"", "Space", " ", {K(" ")}},
      {"s", "Digit1", "!", {K("!")}},
      {"", "Quote", "\xC3\xA9", {K("\x82")}},  // é, code page 437's 130
      {"a", "KeyA", "a", {K("a")}},            // Alt with a letter types it, as in the window
      {"c", "KeyA", "a", {K("\x01")}},
      {"cs", "KeyZ", "Z", {K("\x1a")}},
      {"c", "KeyF", "f", {K("\x06")}},  // the prefix of F1-F10
      {"c", "BracketLeft", "[", {K("\x1b")}},
      {"c", "Backslash", "\\", {K("\x1c")}},
      {"c", "BracketRight", "]", {K("\x1d")}},
      {"c", "KeyC", "c", {Quit}},
      {"a", "Digit1", "1", {K(Ext(59))}},  // Alt with a digit: F1-F10
      {"a", "Digit9", "9", {K(Ext(67))}},
      {"a", "Digit0", "0", {K(Ext(68))}},
      {"as", "Digit7", "7", {K(Ext(65))}},
      // Layouts: the digits of a French keyboard need Shift; a Russian one types Cyrillic.
      {"a", "Digit1", "&", {K(Ext(59))}},
      {"c", "KeyC", "\xD1\x81", {Quit}},
      {"c", "KeyA", "\xD1\x84", {K("\x01")}},
      // AltGr reported as Ctrl and Alt types its character; with a letter it is Ctrl's.
      {"ca", "KeyQ", "@", {K("@")}},
      {"ca", "KeyA", "a", {K("\x01")}},
      {"ca", "Digit7", "{", {K("{")}},
      {"ca", "Digit1", "1", {K(Ext(59))}},
      // Scroll Lock: the keyboard's own key, F12 and Ctrl-S, as in the terminal.
      {"", "ScrollLock", "ScrollLock", {Toggle}},
      {"", "F12", "F12", {Toggle}},
      {"s", "F12", "F12", {Toggle}},
      {"c", "KeyS", "s", {Toggle}},
      // Keys the PC lacks.
      {"", "Digit2", "\xE2\x82\xAC", {Other}},  // €
      {"c", "Equal", "=", {Other}},
      {"c", "Space", " ", {Other}},
      {"", "ShiftLeft", "Shift", {Other}},
      {"", "Quote", "Dead", {Other}},
      {"", "", "Unidentified", {Other}},
      {"", "F13", "F13", {Other}},
      {"", "KeyA", "\x01", {Other}},  // a control character is no text
  };
  for (const KeyCase& c : cases) {
    // Compares the whole list, so a surplus key fails as well as a wrong or missing one.
    EXPECT_EQ(DecodePageKey(Message(c.modifiers, c.code, c.key)), c.expected)
        << c.modifiers << " " << c.code << " " << c.key;
  }
}

// The text is split into characters, not bytes: the three bytes of "e\xC3\xA9" are two characters,
// and the second becomes the single PC code 0x82.
TEST(WebKeysTest, EveryCharacterOfAKeysTextIsTyped) {
  // A key whose meaning is more than one character (a composed one), each typed.
  EXPECT_EQ(DecodePageKey(Message("", "KeyE", "e\xC3\xA9")),
            (std::vector<PageKey>{K("e"), K("\x82")}));
}

// A malformed message gives an empty list, unlike a well-formed message for a key the PC lacks,
// which gives one Other. The difference matters because Other still ends a Ctrl-F prefix with the
// bell.
TEST(WebKeysTest, MalformedMessagesAreNoKeys) {
  // The bytes ED A0 80 would decode to U+D800, half of a surrogate pair, which UTF-8 does not
  // allow. The last message has its fields in order and is turned down for its length alone; built
  // from MaxKeyMessage, it stays too long if the limit changes.
  const std::string cases[] = {
      "",
      "F1",
      "\tF1",
      "x\tF1\tF1",    // a modifier that is none
      "ss\tKeyA\tA",  // one held twice
      "\tF1\t",       // no key
      "\tKey A\ta",   // a code that is no name
      "\tK\xC3\xA9y\ta",
      "\tKeyA\t\xFF",  // not UTF-8
      "\tKeyA\t\xC3",
      "\tKeyA\t\xED\xA0\x80",                                       // a surrogate
      "\tF1\tF1\textra\tfields" + std::string(MaxKeyMessage, 'x'),  // too long
  };
  for (const std::string& message : cases) {
    EXPECT_TRUE(DecodePageKey(message).empty()) << testing::PrintToString(message);
  }
  // Tabs beyond the second belong to the key, which then is no key of the PC.
  EXPECT_EQ(DecodePageKey("\tTab\t\t"), std::vector<PageKey>{Other});
}

TEST(WebKeysTest, TheCtrlFPrefixTakesThePagesKeysAsTheTerminalsTakeIt) {
  // One key given to TakePageKey and the effect expected of it: the text typed, if any, then
  // whether the bell sounds and whether Scroll Lock toggles.
  struct Step {
    PageKey key;
    std::string pressed;
    bool bell;
    bool toggle;
  };
  const PageKey CtrlF = K("\x06");
  // The digit n becomes scan code 58 + n, so 6 gives 64, and 0 counts as ten and gives 68. The
  // sequences that ring the bell repeat the refused key to show that the prefix is over: the
  // second x is typed and the second Toggle takes effect.
  const std::vector<std::vector<Step>> cases = {
      {{CtrlF, "", false, false}, {K("6"), Ext(64), false, false}},
      {{CtrlF, "", false, false}, {K("0"), Ext(68), false, false}},
      {{CtrlF, "", false, false}, {CtrlF, "\x06", false, false}},
      {{CtrlF, "", false, false}, {K("x"), "", true, false}, {K("x"), "x", false, false}},
      // The host's own keys and keys the PC lacks end it with the bell, and do nothing else.
      {{CtrlF, "", false, false}, {Toggle, "", true, false}, {Toggle, "", false, true}},
      {{CtrlF, "", false, false}, {Other, "", true, false}, {Other, "", false, false}},
  };
  for (const std::vector<Step>& steps : cases) {
    // TakePageKey keeps its state here between steps. A new prefix for each sequence stops a
    // Ctrl-F left pending in one from changing the next.
    FunctionKeyPrefix prefix;
    for (const Step& step : steps) {
      const PageKeyEffect effect = TakePageKey(step.key, prefix);
      EXPECT_EQ(effect.key, step.pressed) << testing::PrintToString(step.key);
      EXPECT_EQ(effect.bell, step.bell) << testing::PrintToString(step.key);
      EXPECT_EQ(effect.toggleScrollLock, step.toggle) << testing::PrintToString(step.key);
      // Holds for every step, since none of the sequences contains Quit.
      EXPECT_FALSE(effect.quit);
    }
  }
  // Ctrl-C ends the run, a prefix or not.
  FunctionKeyPrefix prefix;
  // Called only to leave the prefix pending, so that the Quit below meets it.
  TakePageKey(CtrlF, prefix);
  EXPECT_TRUE(TakePageKey(Quit, prefix).quit);
}

// ---- Requests ----

constexpr const char* Token = "0123456789abcdef0123456789abcdef";

// The second value marks the address as a loopback one, which lets localhost stand for it in the
// Host line.
WebPlace Loopback() {
  return {"127.0.0.1", true, 8080, Token};
}

// A request whose lines the case owns.
struct Request {
  std::string target;
  std::string cookie;
  // Optional because a missing Host and an empty one get different answers, 400 and 403.
  std::optional<std::string> host = "127.0.0.1:8080";
  std::optional<std::string> origin;
  bool upgrade = false;
  std::string method = "GET";

  // Sets host and origin only where the case has them, so an absent line stays absent instead of
  // turning into an empty one. The result is used while its Request still lives: the table's entry
  // in the loop, or a temporary that lasts to the end of the full expression.
  WebRequest View() const {
    WebRequest request;
    request.method = method;
    request.target = target;
    if (host) request.host = *host;
    if (origin) request.origin = *origin;
    request.cookie = cookie;
    request.upgrade = upgrade;
    return request;
  }
};

struct RequestCase {
  const char* what;
  Request request;
  WebRoute route;
  int status;
};

Request Get(std::string target, std::string cookie = "",
            std::optional<std::string> host = "127.0.0.1:8080") {
  Request request;
  request.target = std::move(target);
  request.cookie = std::move(cookie);
  request.host = std::move(host);
  return request;
}

// Carries the right cookie and asks for the upgrade, so in these cases the answer turns on the
// origin and the host.
Request Socket(std::optional<std::string> origin, std::string host = "127.0.0.1:8080") {
  Request request = Get("/socket", std::string("orbiplot-8080=") + Token, std::move(host));
  request.origin = std::move(origin);
  request.upgrade = true;
  return request;
}

Request With(Request request, std::string method) {
  request.method = std::move(method);
  return request;
}

TEST(WebRequestsTest, EveryRequestNeedsTheTokenTheRightHostAndForKeysTheOwnOrigin) {
  // The port is part of the name because browsers do not keep cookies apart by port: hosts on 8080
  // and 8081 would otherwise overwrite each other's.
  const std::string cookie = std::string("orbiplot-8080=") + Token;
  // The right token with one more digit, which a comparison of the token's own length alone would
  // accept.
  const std::string wrongLength = std::string("orbiplot-8080=") + Token + "0";
  const std::string query = std::string("/?token=") + Token;
  const std::vector<RequestCase> cases = {
      {"the printed address", Get(query), WebRoute::SetCookie, 303},
      {"its token among others", Get("/?size=1&token=" + std::string(Token)), WebRoute::SetCookie,
       303},
      {"a wrong token", Get("/?token=0123456789abcdef0123456789abcdee"), WebRoute::Refused, 403},
      {"a token cut short", Get("/?token=0123456789abcdef"), WebRoute::Refused, 403},
      {"an empty token", Get("/?token="), WebRoute::Refused, 403},
      {"no token", Get("/"), WebRoute::Refused, 403},
      {"the token elsewhere than the page", Get("/page.js" + query.substr(1)), WebRoute::Refused,
       403},
      {"the cookie", Get("/", cookie), WebRoute::Page, 200},
      {"the cookie among others", Get("/", "a=b; " + cookie + "; c=d"), WebRoute::Page, 200},
      {"the cookie with the token again", Get(query, cookie), WebRoute::SetCookie, 303},
      {"another port's cookie", Get("/", std::string("orbiplot-8081=") + Token), WebRoute::Refused,
       403},
      {"a cookie a digit longer", Get("/", wrongLength), WebRoute::Refused, 403},
      {"a wrong cookie beside the right one", Get("/", "orbiplot-8080=x; " + cookie),
       WebRoute::Page, 200},
      {"the script", Get("/page.js", cookie), WebRoute::Script, 200},
      {"the screen", Get("/screen.png", cookie), WebRoute::Screen, 200},
      {"the printout", Get("/printout.pdf", cookie), WebRoute::Printout, 200},
      {"another path", Get("/etc/passwd", cookie), WebRoute::Refused, 404},
      {"localhost", Get("/", cookie, "localhost:8080"), WebRoute::Page, 200},
      {"LOCALHOST", Get("/", cookie, "LOCALHOST:8080"), WebRoute::Page, 200},
      {"another port (a tunnel)", Get("/", cookie, "localhost:9000"), WebRoute::Page, 200},
      {"no port", Get("/", cookie, "127.0.0.1"), WebRoute::Page, 200},
      {"a rebound name", Get("/", cookie, "attacker.example:8080"), WebRoute::Refused, 403},
      {"a name that starts as ours", Get("/", cookie, "127.0.0.1.attacker.example"),
       WebRoute::Refused, 403},
      {"a port that is no number", Get("/", cookie, "127.0.0.1:80x"), WebRoute::Refused, 403},
      {"an empty Host", Get("/", cookie, ""), WebRoute::Refused, 403},
      {"no Host", Get("/", cookie, std::nullopt), WebRoute::Refused, 400},
      {"POST", With(Get("/", cookie), "POST"), WebRoute::Refused, 405},
      {"HEAD", With(Get("/", cookie), "HEAD"), WebRoute::Refused, 405},
      {"the page's socket", Socket("http://127.0.0.1:8080"), WebRoute::Socket, 200},
      {"the socket by localhost", Socket("http://localhost:8080", "localhost:8080"),
       WebRoute::Socket, 200},
      {"a foreign origin", Socket("http://attacker.example"), WebRoute::Refused, 403},
      {"another port's origin", Socket("http://127.0.0.1:8081"), WebRoute::Refused, 403},
      {"an origin of the other name", Socket("http://localhost:8080"), WebRoute::Refused, 403},
      {"no origin", Socket(std::nullopt), WebRoute::Refused, 403},
      {"the socket without an upgrade", Get("/socket", cookie), WebRoute::Refused, 400},
  };
  for (const RequestCase& c : cases) {
    const WebAnswer answer = RouteRequest(c.request.View(), Loopback());
    EXPECT_EQ(answer.route, c.route) << c.what;
    EXPECT_EQ(answer.status, c.status) << c.what;
    // Both sides are truth values, so this demands a reason for each refusal and none for any
    // other route.
    EXPECT_EQ(answer.reason.empty(), c.route != WebRoute::Refused) << c.what;
  }
}

TEST(WebRequestsTest, OffTheLoopbackOnlyTheAddressItselfIsTheHost) {
  // With the loopback mark false, localhost gets 403 although the cookie is right.
  const WebPlace place{"192.168.7.5", false, 8080, Token};
  const std::string cookie = std::string("orbiplot-8080=") + Token;
  EXPECT_EQ(RouteRequest(Get("/", cookie, "192.168.7.5:8080").View(), place).route, WebRoute::Page);
  EXPECT_EQ(RouteRequest(Get("/", cookie, "localhost:8080").View(), place).status, 403);
  // An IPv6 address has colons of its own, so Host puts it in brackets to set it off from the
  // port. A missing closing bracket, or anything but a port after it, is refused.
  const WebPlace v6{"::1", true, 8080, Token};
  EXPECT_EQ(RouteRequest(Get("/", cookie, "[::1]:8080").View(), v6).route, WebRoute::Page);
  EXPECT_EQ(RouteRequest(Get("/", cookie, "[::1").View(), v6).status, 403);
  EXPECT_EQ(RouteRequest(Get("/", cookie, "[::1]x").View(), v6).status, 403);
}

TEST(WebRequestsTest, TheCookieIsTheTokensOnlyForThisPortAndHiddenFromScripts) {
  // The whole line is compared because its attributes matter as much as the token: HttpOnly keeps
  // the cookie from the page's scripts, and SameSite=Strict keeps browsers from sending it with
  // requests that come from other sites.
  EXPECT_EQ(SetCookieLine(Loopback()),
            std::string("orbiplot-8080=") + Token + "; Path=/; HttpOnly; SameSite=Strict");
  // A set drops duplicates, so it reaches 8 only if the tokens all differ. Each has 32 hexadecimal
  // digits, or 128 bits, so random ones will practically never repeat.
  std::set<std::string> tokens;
  for (int i = 0; i < 8; ++i) {
    const std::string token = MakeToken();
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    tokens.insert(token);
  }
  EXPECT_EQ(tokens.size(), 8u);
}

// ---- The screen's messages ----

TEST(WebFramesTest, TheTextScreenGoesAsItsCellsAndCursor) {
  ConsoleState console;
  console.mode = ScreenMode::Text;
  console.cells.fill(' ');
  console.cells[0] = 'A';
  console.cells[TextRows * TextColumns - 1] = 219;
  console.cursor = {25, 80, true, 0, 9};
  const std::string message = ScreenMessage(console);
  // One byte for the mark, 80 x 25 cells and five for the cursor. Cell n is therefore byte n + 1,
  // which puts the last cell, 1999, at 2000 and the cursor at 2001.
  ASSERT_EQ(message.size(), 1u + 2000u + 5u);
  EXPECT_EQ(message[0], TextScreenMark);
  EXPECT_EQ(message[1], 'A');
  EXPECT_EQ(static_cast<unsigned char>(message[2000]), 219);
  EXPECT_EQ(message.substr(2001), std::string({25, 80, 1, 0, 7}));  // lines kept to 0-7
  console.cursor.visible = false;
  // The visible flag is the third cursor byte, 2001 + 2.
  EXPECT_EQ(ScreenMessage(console)[2003], 0);
}

TEST(WebFramesTest, TheGraphicsScreenGoesAsItsPictureRowByRow) {
  ConsoleState console;
  console.mode = ScreenMode::Graphics;
  // Pixels of an even and an odd row, which lie in the two halves of display memory.
  const Pixel pixels[] = {{0, 0}, {639, 0}, {5, 1}, {320, 199}};
  for (const Pixel p : pixels) {
    // The leftmost of a byte's eight pixels is its highest bit: x = 5 sets 0x04 and x = 639 sets
    // 0x01.
    console.display[static_cast<std::size_t>(ScreenImageOffset(p.x, p.y))] |=
        static_cast<std::uint8_t>(0x80 >> (p.x & 7));
  }
  const std::string message = ScreenMessage(console);
  // A row of 640 pixels takes 80 bytes, and 200 rows take 16000, after the mark.
  ASSERT_EQ(message.size(), 1u + 16000u);
  EXPECT_EQ(message[0], GraphicsScreenMark);
  int lit = 0;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      // The message has its rows in plain order, unlike display memory: pixel (320, 199) is in
      // byte 1 + 199 * 80 + 40 = 15961.
      const auto byte = static_cast<unsigned char>(message[1 + y * 80 + x / 8]);
      if ((byte >> (7 - x % 8)) & 1) {
        ++lit;
        EXPECT_TRUE(std::find(std::begin(pixels), std::end(pixels), Pixel{x, y}) !=
                    std::end(pixels))
            << x << ", " << y;
      }
    }
  }
  // Each lit pixel was found in the list and each position visited once, so a count of 4 means
  // that none is missing.
  EXPECT_EQ(lit, 4);
}

TEST(WebFramesTest, TheScriptGetsTheFontAndTheStatusItsState) {
  const std::string script = ScriptWithFont("const FontHex = \"@FONT@\";");
  // The marker gives way to 256 characters of 8 rows, each row two hexadecimal digits: 256 * 8 * 2
  // = 4096.
  ASSERT_EQ(script.size(), std::string("const FontHex = \"\";").size() + 4096);
  // 'A' from its 8 rows.
  std::string a;
  for (std::uint8_t row : Glyph('A')) {
    // Two digits and the terminating zero that snprintf writes.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", row);
    a += hex;
  }
  // The text before the font is 17 characters long, opening quote included, and each glyph takes
  // 16 digits, so 'A', code 65, starts at 17 + 65 * 16 = 1057.
  EXPECT_EQ(script.substr(17 + 'A' * 16, 16), a);
  EXPECT_EQ(StatusMessage(true), R"({"type":"status","scrollLock":true})");
  EXPECT_EQ(StatusMessage(false), R"({"type":"status","scrollLock":false})");
}

}  // namespace
