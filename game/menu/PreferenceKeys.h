#pragma once
// Every key the game keeps in the preference store, letter for letter (case matters: "graphics"
// and "Graphics Quality" are different keys). Values are 32-bit ints or floats; an absent key
// reads 0. The owners of each key are named beside it.
#include <string>

namespace PreferenceKeys {

// Main menu (MenuHolder and the shop).
inline constexpr const char* StartGame = "Start Game";              // int: first-start marker of the menu
inline constexpr const char* Sikka = "Sikka";                       // int: the coin balance
inline constexpr const char* PlayerBoughtPrefix = "Player Bought";  // int + character index: 1 = owned
inline constexpr const char* WeaponBoughtPrefix = "Weapon Bought";  // int + weapon index: 1 = owned
inline constexpr const char* PlayerSelection = "Player Selection";  // int: last browsed character
inline constexpr const char* WeaponSelection = "Weapon Selection";  // int: last browsed weapon
inline constexpr const char* LevelsPrefix = "Levels";               // int + level number: 1 = open

// Settings sliders (menu and level).
inline constexpr const char* TouchSenstivity = "Touch Senstivity";      // float: look sensitivity
inline constexpr const char* AimCamSenstivity = "Aim Cam Senstivity";   // float: aiming sensitivity
inline constexpr const char* SoundVolume = "Sound Volume";              // float: master volume 0..1
inline constexpr const char* GraphicsQuality = "Graphics Quality";      // int: quality level index

// Front panel (Menu).
inline constexpr const char* Initialization = "Initialization";  // int: first-start marker
inline constexpr const char* Sounds = "Sounds";                  // int: sound switch 0/1
inline constexpr const char* Graphics = "graphics";              // int: graphics switch 0/1
inline constexpr const char* Shadows = "Shadows";                // int: shadow switch 0/1

// Screen resolution recorded at the first start (PixelQualityScale).
inline constexpr const char* ScreenResolutionWidth = "screenresolutionWid";  // int: px
inline constexpr const char* ScreenResolutionHeight = "screenresolutionHi";  // int: px

// Adverts.
inline constexpr const char* AppOpenAdSetting = "AppOpenAdSetting";  // int: app-open advert due after resume
inline constexpr const char* IsRewarded = "IsRewarded";              // int: a reward just paid out
inline constexpr const char* AppOpenAd = "AppOpenAd";                // int: logo screen shown this run

// Level endings counter for the rating panel.
inline constexpr const char* RateUsPopUps = "RateUsPopUps";  // int

// The run-time key families: the prefix followed by the decimal index, no separator.
inline std::string PlayerBought(int characterIndex) { return PlayerBoughtPrefix + std::to_string(characterIndex); }
inline std::string WeaponBought(int weaponIndex) { return WeaponBoughtPrefix + std::to_string(weaponIndex); }
inline std::string Levels(int levelNumber) { return LevelsPrefix + std::to_string(levelNumber); }

// Numbers that come with the keys.
inline constexpr int StartCoins = 100;
inline constexpr int PricePerIndex = 1000;  // character or weapon price = index x 1000
inline constexpr int LevelClearReward = 50;
inline constexpr int MenuReward = 50;
inline constexpr int InterstitialReward = 30;

}  // namespace PreferenceKeys
