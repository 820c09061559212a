#pragma once
// The sizes the renderer works with, in pixels:
//  - output: the window's drawable area (or the offscreen image), what is finally shown;
//  - screen: the resolution the game set (Screen::SetResolution), never larger than the output;
//    cameras map world points to this space and touches are reported in it;
//  - render: the scene framebuffer, the screen size times the quality level's render scale.
// The platform module writes the output size; headless runs keep the configured window size.
namespace engine {

class Display {
public:
    static int outputWidth() { return outputWidth_; }
    static int outputHeight() { return outputHeight_; }
    // Sizes below 1 px are refused with a diagnostic.
    static void SetOutputSize(int width, int height);

    static int width();
    static int height();
    // A resolution under the output size; larger requests are clamped to it.
    static void SetScreenSize(int width, int height);
    // Back to the full output size.
    static void ClearScreenSize();
    static bool hasScreenSize() { return screenWidth_ > 0; }

    static int renderWidth();
    static int renderHeight();

    static void ResetForTests();

private:
    static inline int outputWidth_ = 1280;
    static inline int outputHeight_ = 720;
    static inline int screenWidth_ = 0;  // 0 = follow the output
    static inline int screenHeight_ = 0;
};

}  // namespace engine
