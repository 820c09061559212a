#pragma once
// Physical keys, named after their place on a US keyboard (so WASD stays WASD on any layout).
// The names are what the input map and input scripts use; they match case-insensitively.
#include <optional>
#include <string_view>

namespace engine {

#define BRAWLER_KEYCODES(X)                                                                          \
    X(None) X(Backspace) X(Tab) X(Return) X(Escape) X(Space) X(Quote) X(Comma) X(Minus) X(Period)    \
    X(Slash) X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7)         \
    X(Alpha8) X(Alpha9) X(Semicolon) X(Equals) X(LeftBracket) X(Backslash) X(RightBracket)          \
    X(BackQuote) X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P)      \
    X(Q) X(R) X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z) X(Delete) X(Keypad0) X(Keypad1) X(Keypad2)    \
    X(Keypad3) X(Keypad4) X(Keypad5) X(Keypad6) X(Keypad7) X(Keypad8) X(Keypad9) X(KeypadPeriod)    \
    X(KeypadDivide) X(KeypadMultiply) X(KeypadMinus) X(KeypadPlus) X(KeypadEnter) X(UpArrow)        \
    X(DownArrow) X(RightArrow) X(LeftArrow) X(Insert) X(Home) X(End) X(PageUp) X(PageDown) X(F1)     \
    X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12) X(CapsLock) X(LeftShift)    \
    X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt) X(LeftCommand)              \
    X(RightCommand) X(Pause) X(Print) X(Menu)

enum class KeyCode : int {
#define BRAWLER_KEYCODE_ENUM(name) name,
    BRAWLER_KEYCODES(BRAWLER_KEYCODE_ENUM)
#undef BRAWLER_KEYCODE_ENUM
    Count
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// "LeftShift", "g", "alpha1" -> the key; nullopt for a name that is no key.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
// The canonical name ("LeftShift"); "None" for values outside the table.
std::string_view KeyCodeName(KeyCode key);

}  // namespace engine
