/*
 * Gives names to key positions as byte constants, so that code can index a KeyState or compare a
 * KeyEvent's scanCode without bare numbers. The codes stand for physical places on the keyboard,
 * named after the US layout, so they do not follow the characters another layout prints there.
 * Being one byte wide, every code fits the 256 entries of KeyState. Some keys in a run have no
 * name here and are reached by counting from the run's first code.
 */
#pragma once
// Keyboard scan codes (PC set 1; keys with the extended prefix as 0x80 | code): the index of a key in
// the keyboard's 256-byte state and the code in its events.
#include <cstdint>

namespace plat::scan
{

inline constexpr std::uint8_t Escape = 0x01;
// For a digit n from 1 to 9 the code is D1 + n - 1, so 5 gives 0x06. Zero needs its own case: the
// same sum would give 0x01, which is Escape.
inline constexpr std::uint8_t D1 = 0x02; // the digit row: D1..D9 are 0x02..0x0A, D0 0x0B
inline constexpr std::uint8_t D0 = 0x0B;
inline constexpr std::uint8_t Minus = 0x0C;
inline constexpr std::uint8_t Equals = 0x0D;
inline constexpr std::uint8_t Back = 0x0E;
inline constexpr std::uint8_t Tab = 0x0F;
// Letters run along the keyboard rows, not through the alphabet: A + 1 is S, not B. A letter
// therefore cannot be turned into its code by arithmetic.
inline constexpr std::uint8_t Q = 0x10;
inline constexpr std::uint8_t W = 0x11;
inline constexpr std::uint8_t E = 0x12;
inline constexpr std::uint8_t R = 0x13;
inline constexpr std::uint8_t T = 0x14;
inline constexpr std::uint8_t Y = 0x15;
inline constexpr std::uint8_t U = 0x16;
inline constexpr std::uint8_t I = 0x17;
inline constexpr std::uint8_t O = 0x18;
inline constexpr std::uint8_t P = 0x19;
inline constexpr std::uint8_t LeftBracket = 0x1A;
inline constexpr std::uint8_t RightBracket = 0x1B;
inline constexpr std::uint8_t Return = 0x1C;
inline constexpr std::uint8_t LeftControl = 0x1D;
inline constexpr std::uint8_t A = 0x1E;
inline constexpr std::uint8_t S = 0x1F;
inline constexpr std::uint8_t D = 0x20;
inline constexpr std::uint8_t F = 0x21;
inline constexpr std::uint8_t G = 0x22;
inline constexpr std::uint8_t H = 0x23;
inline constexpr std::uint8_t J = 0x24;
inline constexpr std::uint8_t K = 0x25;
inline constexpr std::uint8_t L = 0x26;
inline constexpr std::uint8_t Semicolon = 0x27;
inline constexpr std::uint8_t Apostrophe = 0x28;
inline constexpr std::uint8_t Grave = 0x29;
inline constexpr std::uint8_t LeftShift = 0x2A;
inline constexpr std::uint8_t Backslash = 0x2B;
inline constexpr std::uint8_t Z = 0x2C;
inline constexpr std::uint8_t X = 0x2D;
inline constexpr std::uint8_t C = 0x2E;
inline constexpr std::uint8_t V = 0x2F;
inline constexpr std::uint8_t B = 0x30;
inline constexpr std::uint8_t N = 0x31;
inline constexpr std::uint8_t M = 0x32;
inline constexpr std::uint8_t Comma = 0x33;
inline constexpr std::uint8_t Period = 0x34;
inline constexpr std::uint8_t Slash = 0x35;
inline constexpr std::uint8_t RightShift = 0x36;
inline constexpr std::uint8_t NumpadMultiply = 0x37;
inline constexpr std::uint8_t LeftAlt = 0x38;
inline constexpr std::uint8_t Space = 0x39;
inline constexpr std::uint8_t CapsLock = 0x3A;
// Function key n up to 10 is F1 + n - 1, so F5 is 0x3F. The run stops there: F10 + 1 is NumLock,
// and F11 and F12 sit apart at 0x57 and 0x58.
inline constexpr std::uint8_t F1 = 0x3B; // F1..F10 are 0x3B..0x44
inline constexpr std::uint8_t F2 = 0x3C;
inline constexpr std::uint8_t F10 = 0x44;
inline constexpr std::uint8_t NumLock = 0x45;
inline constexpr std::uint8_t ScrollLock = 0x46;
// The numpad counts row by row from the top, with minus and plus closing the first two rows, so
// digit order does not match code order.
inline constexpr std::uint8_t Numpad7 = 0x47;
inline constexpr std::uint8_t Numpad8 = 0x48;
inline constexpr std::uint8_t Numpad9 = 0x49;
inline constexpr std::uint8_t NumpadMinus = 0x4A;
inline constexpr std::uint8_t Numpad4 = 0x4B;
inline constexpr std::uint8_t Numpad5 = 0x4C;
inline constexpr std::uint8_t Numpad6 = 0x4D;
inline constexpr std::uint8_t NumpadPlus = 0x4E;
inline constexpr std::uint8_t Numpad1 = 0x4F;
inline constexpr std::uint8_t Numpad2 = 0x50;
inline constexpr std::uint8_t Numpad3 = 0x51;
inline constexpr std::uint8_t Numpad0 = 0x52;
inline constexpr std::uint8_t NumpadPeriod = 0x53;
inline constexpr std::uint8_t Oem102 = 0x56;
inline constexpr std::uint8_t F11 = 0x57;
inline constexpr std::uint8_t F12 = 0x58;
inline constexpr std::uint8_t NumpadEquals = 0x8D;
// Shares its base code with Return: 0x80 | 0x1C is 0x9C. Code that accepts either Enter key has to
// test both.
inline constexpr std::uint8_t NumpadEnter = 0x9C;
inline constexpr std::uint8_t RightControl = 0x9D;
inline constexpr std::uint8_t NumpadComma = 0xB3;
inline constexpr std::uint8_t NumpadDivide = 0xB5;
inline constexpr std::uint8_t SysRq = 0xB7;
inline constexpr std::uint8_t RightAlt = 0xB8;
inline constexpr std::uint8_t Pause = 0xC5;
// The navigation keys are the extended twins of the numpad keys: Home is 0x80 | Numpad7 (0x47), Up
// is 0x80 | Numpad8. The gaps at 0xCA, 0xCC and 0xCE fall where the numpad has minus, 5 and plus.
inline constexpr std::uint8_t Home = 0xC7;
inline constexpr std::uint8_t Up = 0xC8;
inline constexpr std::uint8_t Prior = 0xC9;
inline constexpr std::uint8_t Left = 0xCB;
inline constexpr std::uint8_t Right = 0xCD;
inline constexpr std::uint8_t End = 0xCF;
inline constexpr std::uint8_t Down = 0xD0;
inline constexpr std::uint8_t Next = 0xD1;
inline constexpr std::uint8_t Insert = 0xD2;
inline constexpr std::uint8_t Delete = 0xD3;
inline constexpr std::uint8_t LeftWin = 0xDB;
inline constexpr std::uint8_t RightWin = 0xDC;
inline constexpr std::uint8_t Apps = 0xDD;

} // namespace plat::scan
