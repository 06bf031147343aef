// Every seed and every kept reproducer of the fuzz targets (fuzz/corpus/TARGET and
// fuzz/regressions/TARGET) run through the target's own body, so that what the fuzzers
// once found stays fixed in every build, the sanitizer build included. A broken
// invariant aborts the test; a sanitizer report fails it in the sanitizer build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

struct FuzzTarget {
    const char* name;
    int (*body)(const uint8_t*, size_t);
};

void PrintTo(const FuzzTarget& t, std::ostream* os) { *os << t.name; }

const FuzzTarget kTargets[] = {
    {"scene", fuzz::FuzzScene},   {"meganum", fuzz::FuzzMeganum}, {"text_variables", fuzz::FuzzTextVariables},
    {"icon", fuzz::FuzzIcon},     {"config", fuzz::FuzzConfig},   {"command_line", fuzz::FuzzCommandLine},
};

std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzInputs : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzInputs, SeedsAndRegressionsRunClean) {
    const FuzzTarget& t = GetParam();
    const fs::path seeds = fs::path(QM_SOURCE_DIR) / "fuzz" / "corpus" / t.name;
    const fs::path regressions = fs::path(QM_SOURCE_DIR) / "fuzz" / "regressions" / t.name;
    ASSERT_TRUE(fs::is_directory(seeds)) << seeds.string();
    std::vector<fs::path> files = FilesIn(seeds);
    EXPECT_FALSE(files.empty()) << "no seeds in " << seeds.string();
    for (const fs::path& f : FilesIn(regressions)) files.push_back(f);
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        const std::vector<uint8_t> bytes = ReadAll(f);
        EXPECT_EQ(t.body(bytes.data(), bytes.size()), 0);
    }
    // The empty input too.
    static const uint8_t kNothing = 0;
    EXPECT_EQ(t.body(&kNothing, 0), 0);
}

std::string TargetName(const testing::TestParamInfo<FuzzTarget>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(FuzzRegressions, FuzzInputs, testing::ValuesIn(kTargets), TargetName);

}  // namespace
}  // namespace qm
