// Every saved input under regressions/<target>/ goes through its target: the inputs that once crashed,
// hung or corrupted memory must now be refused (or read) cleanly.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "FuzzTargets.h"
#include "TestSupport.h"

using namespace orvella;

namespace {

std::filesystem::path regressionsDir() {
    return std::filesystem::path(ORVELLA_FUZZ_REGRESSIONS_DIR);
}

} // namespace

TEST(FuzzRegressions, EveryTargetHasInputsAndEveryInputPasses) {
    test::TempHome home; // the targets may touch the documents folder
    for (const auto& target : fuzz::kTargets) {
        std::filesystem::path dir = regressionsDir() / target.name;
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
        std::vector<std::filesystem::path> inputs;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
        EXPECT_FALSE(inputs.empty()) << target.name;
        for (const auto& input : inputs) {
            SCOPED_TRACE(input.string());
            std::ifstream in(input, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0);
        }
    }
}
