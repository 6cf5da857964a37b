// Shared set-up of the shell tests: the core's (a clean window table, an
// engine, message-only windows) with the recording fake's calls cleared.
#pragma once
#include <gtest/gtest.h>

#include "app/core/tests/core_fixture.h"
#include "app/shell/tests/fake_neighbours.h"

class ShellTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    FakeReset();
  }
};
