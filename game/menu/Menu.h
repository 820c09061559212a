#pragma once
// The front panel: full-screen screens that fade into one another, the graphics, shadows and
// sound switches (two buttons each, the one that would change nothing cannot be pressed), the
// click sound, the store and privacy links, exit, and the way on: once it has faded to screen 3,
// the loading screen, it asks for an interstitial advert, fills the loading image for 3 s and
// loads build index 1.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

class Menu : public engine::Component {
public:
    // Scene data.
    std::vector<engine::Ref<engine::Button>> settingBtns;      // pairs: 0/1 graphics, 2/3 shadows, 4/5 sounds
    std::vector<engine::Ref<engine::CanvasGroup>> allScreens;  // screens by number; 3 is the loading screen
    engine::Ref<engine::Image> loadingImage;                   // filled 0..1 over 3 s on screen 3
    engine::AssetRef<engine::AudioClip> clickSound;
    static inline int fadeOutContr = 0;                         // class-wide: the screen to show next
    engine::Ref<engine::Button> intAdBtn;                       // hidden; its click asks for an interstitial
    engine::Ref<engine::GameObject> adIsLoadindScreen;          // short advert-loading screen

    static constexpr int kLoadingScreen = 3;
    static constexpr int kNextScene = 1;  // build index the front panel goes on to

    void Start() override;

    void CallFadeOut(int screen);
    void CallFadeIn(int screen);
    void GraphicsSettings(int on);
    void ShadowSettings(int on);
    void SoundSettings(int on);
    void OnClickSound();
    void ExitGame();
    void RateKroJaniJi();
    void OrKheloGeGamesJi();
    void PrivacyPolicy();

    engine::Routine FadeIn_Out(int pasFadinCounter);
    engine::Routine AdIsLoading();

private:
    void SetGraphics();
    void SetShadows();
    void SetSounds();
    void SetPair(int first, bool on);
    engine::CanvasGroup* ScreenAt(int index) const;
};
