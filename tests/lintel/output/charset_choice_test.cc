// The caller's character set for the call: the setting, and the probe at the first clear
// after the caller's first key.

#include "lintel/output/charset_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lintel/state/door_state.h"
#include "lintel/output/text_output.h"
#include "term/caller_codec.h"
#include "platform/errors.h"
#include "tests/door_fixture.h"

namespace {

const std::string kProbe = "\r\xc2\xa2" ESC "[6n";
const std::string kClear = ESC "[1;37;40m" ESC "[2J" ESC "[H";

class CharsetChoiceTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    unsetenv("LINTEL_CHARSET");
  }
  void TearDown() override {
    unsetenv("LINTEL_CHARSET");
    DoorTest::TearDown();
  }
  // A call that has started (no setting) and whose caller has typed; then a clear.
  std::string ClearAfterTheFirstKey(const std::string& terminalSends) {
    ChooseCallerCharset();
    NoteCallerKey();
    line.incoming = terminalSends;
    line.Sent().clear();
    ClearScreen();
    return line.Sent();
  }
  // Back to nothing chosen and no key seen, the rest of the call kept.
  static void ForgetCharsetChoice() {
    gDoor.CharsetChoice = CharsetStep::kNone;
    gDoor.CallerTyped = false;
  }
  std::string Keys() {
    std::string keys;
    for (int c = ReadChar(); c != 0; c = ReadChar()) keys += static_cast<char>(c);
    return keys;
  }
};

TEST_F(CharsetChoiceTest, TheSettingChoosesAndNoProbeIsSent) {
  struct Case {
    const char* value;
    CallerCharset charset;
  };
  const Case cases[] = {{"utf8", CallerCharset::kUtf8},   {"UTF-8", CallerCharset::kUtf8},
                        {"uTf8", CallerCharset::kUtf8},   {"cp437", CallerCharset::kCp437},
                        {"CP437", CallerCharset::kCp437}};
  for (const Case& c : cases) {
    ForgetCharsetChoice();
    SetCallerCharset(c.charset == CallerCharset::kUtf8 ? CallerCharset::kCp437 : CallerCharset::kUtf8);
    setenv("LINTEL_CHARSET", c.value, 1);
    ChooseCallerCharset();
    EXPECT_EQ(CallerCharsetInUse(), c.charset) << c.value;
    NoteCallerKey();
    line.Sent().clear();
    ClearScreen();
    EXPECT_EQ(line.Sent(), kClear) << c.value;
  }
}

TEST_F(CharsetChoiceTest, AnyOtherValueIsAConfigurationError) {
  for (const char* value : {"latin1", "utf16", " utf8", "437"}) {
    setenv("LINTEL_CHARSET", value, 1);
    try {
      ChooseCallerCharset();
      ADD_FAILURE() << "took " << value;
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.code, 13);
      EXPECT_EQ(e.message, std::string("LINTEL_CHARSET is \"") + value +
                               "\": it must be utf8 (or utf-8) or cp437, or unset to ask the caller's terminal");
    }
  }
}

// The terminal answers the request as each kind would: the column after the test
// character. The caller gets the probe, then the clear, which wipes the test character.
TEST_F(CharsetChoiceTest, TheReportedColumnChoosesTheSet) {
  struct Case {
    const char* name;
    std::string terminal;
    CallerCharset charset;
  };
  const Case cases[] = {
      {"a UTF-8 terminal", ESC "[7;2R", CallerCharset::kUtf8},
      {"a CP437 terminal", ESC "[7;3R", CallerCharset::kCp437},
      {"a terminal that does not answer", "", CallerCharset::kCp437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetCharsetChoice();
    SetCallerCharset(CallerCharset::kCp437);
    EXPECT_EQ(ClearAfterTheFirstKey(c.terminal), kProbe + kClear);
    EXPECT_EQ(CallerCharsetInUse(), c.charset);
    EXPECT_EQ(Keys(), "");  // the report is no key
  }
  // From now on the set applies to everything the caller receives.
  line.Sent().clear();
  SetCallerCharset(CallerCharset::kUtf8);
  PrintText("\xc4\xdb");
  EXPECT_EQ(line.Sent(), At(1, 1) + ESC "[1;37;40m" "\u2500\u2588" ESC "[0m");
}

TEST_F(CharsetChoiceTest, KeysTypedMeanwhileAreKeptInOrder) {
  EXPECT_EQ(ClearAfterTheFirstKey("Q" ESC "[A" "\xc3\xa9" ESC "[2;2R" "x\r"), kProbe + kClear);
  EXPECT_EQ(CallerCharsetInUse(), CallerCharset::kUtf8);
  // The é typed before the set was known is read as the UTF-8 it was.
  EXPECT_EQ(Keys(), "Q" ESC "[A" "\x82x\r");

  ForgetCharsetChoice();
  SetCallerCharset(CallerCharset::kCp437);
  EXPECT_EQ(ClearAfterTheFirstKey("G" ESC "[5"), kProbe + kClear);  // no whole report
  EXPECT_EQ(CallerCharsetInUse(), CallerCharset::kCp437);
  // Its rest may still come: the beginning is held until a quiet while has passed.
  EXPECT_EQ(Keys(), "G");
  ReleaseHeldKeysAfterWait(kHeldKeysMs - 1);
  EXPECT_EQ(Keys(), "");
  ReleaseHeldKeysAfterWait(kHeldKeysMs);
  EXPECT_EQ(Keys(), ESC "[5");
}

// A terminal far away answers after the probe gave up: the report is no key, and the set
// it tells applies from the next clear on.
TEST_F(CharsetChoiceTest, ALateReportIsNoKeyAndChoosesTheSetAtTheNextClear) {
  struct Case {
    const char* name;
    std::string first;  // what arrives, then, a little later, the rest
    std::string rest;
    CallerCharset charset;
  };
  const Case cases[] = {
      {"a UTF-8 terminal", "a" ESC "[7;2R", "b", CallerCharset::kUtf8},
      {"a CP437 terminal", "a" ESC "[7;3R", "b", CallerCharset::kCp437},
      {"a report in two pieces", "a" ESC "[7", ";2Rb", CallerCharset::kUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetCharsetChoice();
    ResetCallerCodec();
    EXPECT_EQ(ClearAfterTheFirstKey(""), kProbe + kClear);
    EXPECT_EQ(CallerCharsetInUse(), CallerCharset::kCp437);
    line.incoming = c.first;
    EXPECT_EQ(Keys(), "a");
    line.incoming = c.rest;
    EXPECT_EQ(Keys(), "b");
    EXPECT_EQ(CallerCharsetInUse(), CallerCharset::kCp437);  // the screen under way stays as it is
    line.Sent().clear();
    ClearScreen();
    EXPECT_EQ(line.Sent(), kClear);  // not asked again
    EXPECT_EQ(CallerCharsetInUse(), c.charset);
    // The watch has ended: the same sequence typed now is the caller's.
    line.incoming = ESC "[7;3R";
    EXPECT_EQ(Keys(), ESC "[7;3R");
    ClearScreen();
    EXPECT_EQ(CallerCharsetInUse(), c.charset);
  }
}

TEST_F(CharsetChoiceTest, AskedOnceOnly) {
  EXPECT_EQ(ClearAfterTheFirstKey(ESC "[1;2R"), kProbe + kClear);
  line.incoming = ESC "[1;3R";
  line.Sent().clear();
  ClearScreen();
  EXPECT_EQ(line.Sent(), kClear);
  EXPECT_EQ(CallerCharsetInUse(), CallerCharset::kUtf8);
  EXPECT_EQ(Keys(), ESC "[1;3R");
}

TEST_F(CharsetChoiceTest, NotAskedBeforeTheCallerTypesNorWithoutAnsiNorOnALocalCall) {
  ChooseCallerCharset();
  line.incoming = ESC "[1;2R";
  ClearScreen();
  EXPECT_EQ(line.Sent(), kClear);  // no key yet: the colour question's own clear

  NoteCallerKey();
  gDoor.Caller.AnsiOn = false;
  line.Sent().clear();
  ClearScreen();
  EXPECT_EQ(line.Sent(), "\f");

  gDoor.Caller.AnsiOn = true;
  gDoor.Caller.LocalOnly = true;
  ClearScreen();
  EXPECT_EQ(line.Sent(), "\f");
  EXPECT_EQ(CallerCharsetInUse(), CallerCharset::kCp437);

  ForgetCharsetChoice();  // the call never started (a test of the toolkit alone)
  gDoor.Caller.LocalOnly = false;
  NoteCallerKey();
  line.Sent().clear();
  ClearScreen();
  EXPECT_EQ(line.Sent(), kClear);
}

}  // namespace
