// The game's log keeps its exact texts at every level, apart from the engine's diagnostics.
#include <gtest/gtest.h>

#include "engine/core/Log.h"

using namespace engine;

TEST(GameLogLevels, TextsStayExactAndLevelsStayApart) {
    LogRouter::SetEchoToStderr(false);
    const int engineErrors = Diag::ErrorCount();
    LogCapture log;
    GameLog::Write("Attacked with a right punch");
    GameLog::Warning("There is no 'Fractured Object' linked in Crate");
    GameLog::Error("Mesh Collider Correct Generate: need a linked mesh");
    Diag::Warning("Weapon on 'Player': field 'Ammo' is negative");
    LogRouter::SetEchoToStderr(true);

    EXPECT_EQ(log.Game(), (std::vector<std::string>{"Attacked with a right punch",
                                                    "There is no 'Fractured Object' linked in Crate",
                                                    "Mesh Collider Correct Generate: need a linked mesh"}));
    EXPECT_EQ(log.Game(LogLevel::Info), std::vector<std::string>{"Attacked with a right punch"});
    EXPECT_EQ(log.Game(LogLevel::Warning), std::vector<std::string>{"There is no 'Fractured Object' linked in Crate"});
    EXPECT_EQ(log.Game(LogLevel::Error), std::vector<std::string>{"Mesh Collider Correct Generate: need a linked mesh"});
    EXPECT_EQ(log.Diagnostics(), std::vector<std::string>{"Weapon on 'Player': field 'Ammo' is negative"});
    // The game's own errors are not engine errors: a run's error count stays the engine's.
    EXPECT_EQ(Diag::ErrorCount(), engineErrors);
}
