#pragma once
// Turns SDL events into InputFeed calls. The platform module hands every SDL event it pumps to
// FeedSdlEvent (through PlatformEvents::AddListener); the pointer is an SDL_Event*, kept opaque so
// no SDL type leaks into headers outside backend folders.
namespace engine {

// Keyboard, mouse, wheel, finger and game-controller events; other events are ignored. Game
// controllers are opened when SDL reports them and closed when they go. Window focus loss
// releases everything held.
void FeedSdlEvent(const void* sdlEvent);

// Opens the game-controller subsystem (SDL then reports pads already plugged in as added).
// Called on the first event once SDL's video is up; callable directly too. False if SDL refuses.
bool OpenSdlGameControllers();
// Closes every open controller (platform shutdown).
void CloseSdlGameControllers();

// The screen resolution in use (Screen::width/height) when it differs from the window's pixels
// (a render scale): pointer and touch positions are then given in that resolution, so they match
// what the camera and the UI draw. 0, 0 = the window's drawable pixels (the default).
void SetSdlScreenSize(int width, int height);

}  // namespace engine
