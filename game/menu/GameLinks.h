#pragma once
// The addresses the menus open: the game's store page and its privacy policy. They ship with
// the game and are opened as they are, through the platform's address opener.
namespace GameLinks {
inline constexpr const char* StorePage = "https://play.google.com/store/apps/details?id=com.bigcitybrawler.game";
inline constexpr const char* PrivacyPolicy = "https://bigcitybrawler.example.com/privacy-policy.html";
}  // namespace GameLinks
