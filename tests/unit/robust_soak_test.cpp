// The random-key soak, shortened, with fixed seeds: whatever the keys and the faults, the
// program keeps running and answering, and the data files stay as they were.
#include <gtest/gtest.h>

#include "../soak/soak.h"

namespace {

class SoakTest : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(SoakTest, KeysAndFaultsLeaveTheProgramRunningAndTheDataIntact) {
  const soak::Result result = soak::Run(GetParam(), 6000);
  EXPECT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.keys, 6000);
  // The stream reaches the plot screen, not only the menus.
  EXPECT_GT(result.plots, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
