// --dump and --screenshot to places that cannot take the file: the run says why and fails
// (status 5), leaves no temporary file, and a file already there keeps what it held.
#include <gtest/gtest.h>

#include "hostile/HostileTestSupport.h"

namespace {

struct Output {
    const char* name;
    std::vector<std::string> args;  // the run, without the output option
    const char* option;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Output.
void PrintTo(const Output& o, std::ostream* os) { *os << o.name; }

const Output kOutputs[] = {
    {"Dump", {"--frames", "3", "--scene", "demo"}, "--dump"},
    {"Screenshot", {"--frames", "3", "--scene", "render_demo"}, "--screenshot"},
};

struct Target {
    const char* name;
    std::string path;
    const char* reason;  // the message says this
};

// /dev/full can be opened but fails writes with ENOSPC, the second path has parent folders that
// nothing here creates, and the third names the directory itself. Each reason is matched as a
// substring of the run's error output.
std::vector<Target> Targets() {
    auto dir = hostile::TempDir("outputs");
    return {
        {"DevFull", "/dev/full", "No space left on device"},
        {"MissingFolder", (dir / "no" / "such" / "out.file").string(), "does not exist"},
        {"AFolder", dir.string(), "is a folder"},
    };
}

// Looks at the direct entries of dir only, and finds .tmp anywhere in the name, so a suffix after
// it still counts.
bool leftTemporaryFiles(const std::filesystem::path& dir) {
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos) return true;
    return false;
}

class OutputFiles : public ::testing::TestWithParam<Output> {};

TEST_P(OutputFiles, AnUnwritableTargetFailsTheRunAndSaysWhy) {
    const Output& o = GetParam();
    for (const Target& t : Targets()) {
            SCOPED_TRACE(std::string(o.name) + " to " + t.name);
            auto args = o.args;
            args.push_back(o.option);
            args.push_back(t.path);
            hostile::AppRun r = hostile::RunApp(args, std::string(o.name) + t.name);
            // A run ended by a signal has no exit status to compare, so the test stops here and
            // the remaining targets are not tried.
            ASSERT_TRUE(r.exited) << "signal " << r.signal;
            EXPECT_EQ(r.status, 5) << r.err;
            EXPECT_NE(r.err.find(t.path), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(t.reason), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("screenshot: wrote"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(leftTemporaryFiles(hostile::TempDir("outputs")));
}

// A disk that fills up part way: the old file stays whole and no half-written one replaces it.
TEST_P(OutputFiles, AFullDiskKeepsThePreviousFileAndFailsTheRun) {
    const Output& o = GetParam();
    {
        auto dir = hostile::TempDir(std::string("full-") + o.name);
        auto file = dir / "out.file";
        auto args = o.args;
        args.push_back(o.option);
        args.push_back(file.string());
        // A file left from an earlier run would let the size check below pass on old data.
        std::filesystem::remove(file);
        hostile::AppRun good = hostile::RunApp(args, std::string(o.name) + "Good");
        ASSERT_TRUE(good.exited && good.status == 0) << good.err;
        auto size = std::filesystem::file_size(file);
        // The second run is given 1024 as its limit, so the full output must be larger than that
        // or the write would not be cut short.
        ASSERT_GT(size, 1024u);
        // A short marker replaces the good output, so the last comparison can tell an untouched
        // file from a truncated or rewritten one.
        hostile::WriteFile(file, "previous");

        hostile::AppRun r = hostile::RunApp(args, std::string(o.name) + "Full", 1024);
        ASSERT_TRUE(r.exited) << "signal " << r.signal;
        EXPECT_EQ(r.status, 5) << r.err;
        EXPECT_NE(r.err.find("cannot write '" + file.string() + "'"), std::string::npos) << r.err;
        std::ifstream in(file);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, "previous");
        EXPECT_FALSE(leftTemporaryFiles(dir));
    }
}

// The row's name becomes part of the test name, so names in kOutputs must be unique and hold only
// characters GoogleTest accepts, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Kinds, OutputFiles, ::testing::ValuesIn(kOutputs),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
