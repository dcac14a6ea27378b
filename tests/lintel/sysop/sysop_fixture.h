// The door as the sysop's chat and shell tests meet it: local keys go to the sysop-key
// dispatch, the status line is drawn and a title stands on row 1, which both screens must
// show again when the sysop is done.
#pragma once

#include "lintel/output/status_line.h"
#include "lintel/output/text_output.h"
#include "lintel/sysop/sysop_keys.h"
#include "tests/door_fixture.h"

class SysopScreenTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    gDoor.LocalKeyHandler = DispatchSysopKey;
    DrawStatusLine();
    PrintText("Title", {.fg = kYellow, .bg = kBlue, .row = 1, .col = 1});
  }
};
