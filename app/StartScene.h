#pragma once
// The scene a run starts in, from --scene: a build index, a scene name of the build list, or a
// scene file. A refusal is one line on stderr naming the argument and what the build list holds;
// a file that is found but malformed is reported once by the scene loader itself.
#include <string>

class StartScene {
public:
    // "" = the default start scene (RunOptions.h). True when the scene is loaded and active.
    static bool Load(const std::string& requested);
};
