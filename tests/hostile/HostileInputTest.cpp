// Input scripts that are not scripts: endless devices, binary files, huge timelines.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "hostile/HostileTestSupport.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

using HostileScript = test::SceneFixture;

// Newline and tab pass, while a carriage return, ESC or DEL counts as raw. The unsigned char
// matters: as signed values, bytes from 0x80 up would compare below 0x20 and make UTF-8 text look
// like control bytes.
bool hasRawControlBytes(const std::string& s) {
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) return true;
    return false;
}

TEST_F(HostileScript, EndlessAndOversizedFilesAreRefusedUnread) {
    EXPECT_FALSE(InputScript::LoadFile("/dev/zero"));
    EXPECT_TRUE(log.HasDiagnosticContaining("'/dev/zero' is larger than 16777216 bytes")) << log.Diagnostics().at(0);
    auto big = hostile::TempDir("scripts") / "big.txt";
    hostile::WriteFile(big, std::string(InputScript::kMaxFileBytes + 1, '#'));
    // Both refusals share the same wording, so the first message has to go or it would satisfy the
    // second check.
    log.Clear();
    EXPECT_FALSE(InputScript::LoadFile(big.string()));
    EXPECT_TRUE(log.HasDiagnosticContaining("is larger than 16777216 bytes"));
    EXPECT_FALSE(InputScript::running());
}

TEST_F(HostileScript, ABinaryFileIsRefusedWithoutEchoingItsBytes) {
    std::string binary = "1 press Jump\n\x1b]0;owned\x07\x1b[2J\x00\x01\x02 axis \"Mouse X\" 1\n";
    // Construction from a literal stops at its first NUL, so a NUL is appended by hand.
    binary.push_back('\0');
    EXPECT_FALSE(InputScript::LoadText(binary, "blob.bin"));
    auto diags = log.Diagnostics();
    ASSERT_EQ(diags.size(), 1u);
    EXPECT_EQ(diags[0], "blob.bin: not a text file (byte 0x1b on line 2); input script refused");
    EXPECT_FALSE(InputScript::running());
}

// A long timeline costs per frame what is due, not what is pending.
TEST_F(HostileScript, PendingEventsCostNothingUntilDue) {
    std::string text;
    // Due far beyond the 60 steps run below, so these stay pending throughout.
    for (int i = 0; i < 200000; ++i) text += "100000 axis \"Mouse X\" 1\n";
    text += "2 tap Jump\n";
    ASSERT_TRUE(InputScript::LoadText(text, "long.txt"));
    EXPECT_EQ(InputScript::pendingSteps(), 200001u);
    auto t0 = std::chrono::steady_clock::now();
    Step(60);
    double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 60;
    EXPECT_EQ(InputScript::pendingSteps(), 200000u);  // the tap and its release ran
    // Walking 200k steps a frame took milliseconds; generous for sanitizers and a busy machine.
    EXPECT_LT(perFrame, 1e-3);
    InputScript::Stop();
}

TEST(HostileScriptInGame, DevZeroAndBinaryScriptsEndTheRunCleanly) {
    auto blob = hostile::TempDir("scripts") / "blob.bin";
    // The literal is split because \x7f would otherwise take the E as another hex digit. The
    // explicit length of 13 keeps the NUL at index 7 and the escape sequence after it.
    hostile::WriteFile(blob, std::string("\x7f" "ELF\x02\x01\x01\x00\x1b[31m", 13));
    for (std::string file : {std::string("/dev/zero"), blob.string()}) {
        SCOPED_TRACE(file);
        hostile::AppRun r = hostile::RunApp({"--frames", "2", "--scene", "demo", "--input-script", file}, "script");
        ASSERT_TRUE(r.exited) << "signal " << r.signal;
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
        EXPECT_FALSE(hasRawControlBytes(r.err));
        EXPECT_LT(r.err.size(), 400u);
    }
}

}  // namespace
