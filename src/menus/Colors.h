#pragma once

#include <QtGlobal>

// A colour value as the program's layouts store it: an RGB colour with red in bits 0–7, green
// in 8–15 and blue in 16–23 (top byte zero), or a system colour with bit 31 set and the
// Windows system-colour index in the low byte. System colours resolve through the
// application palette, so that they follow the desktop and a test can set them.
using TColor = quint32;

constexpr TColor SystemColorFlag = 0x80000000u;

constexpr TColor ColorFromRGB(int red, int green, int blue)
{
    return TColor(red & 0xFF) | (TColor(green & 0xFF) << 8) | (TColor(blue & 0xFF) << 16);
}
constexpr int RedOf(TColor rgb)
{
    return int(rgb & 0xFF);
}
constexpr int GreenOf(TColor rgb)
{
    return int((rgb >> 8) & 0xFF);
}
constexpr int BlueOf(TColor rgb)
{
    return int((rgb >> 16) & 0xFF);
}
constexpr bool IsSystemColor(TColor color)
{
    return (color & SystemColorFlag) != 0;
}
constexpr TColor SystemColor(int index)
{
    return SystemColorFlag | TColor(index);
}

constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);

constexpr TColor clBlack = ColorFromRGB(0, 0, 0);
constexpr TColor clMaroon = ColorFromRGB(128, 0, 0);
constexpr TColor clGreen = ColorFromRGB(0, 128, 0);
constexpr TColor clOlive = ColorFromRGB(128, 128, 0);
constexpr TColor clNavy = ColorFromRGB(0, 0, 128);
constexpr TColor clPurple = ColorFromRGB(128, 0, 128);
constexpr TColor clTeal = ColorFromRGB(0, 128, 128);
constexpr TColor clGray = ColorFromRGB(128, 128, 128);
constexpr TColor clSilver = ColorFromRGB(192, 192, 192);
constexpr TColor clRed = ColorFromRGB(255, 0, 0);
constexpr TColor clLime = ColorFromRGB(0, 255, 0);
constexpr TColor clYellow = ColorFromRGB(255, 255, 0);
constexpr TColor clBlue = ColorFromRGB(0, 0, 255);
constexpr TColor clFuchsia = ColorFromRGB(255, 0, 255);
constexpr TColor clAqua = ColorFromRGB(0, 255, 255);
constexpr TColor clWhite = ColorFromRGB(255, 255, 255);

// The current RGB value of a colour: a system colour is looked up in the application
// palette (an unknown index gives black), an RGB colour is returned as it is.
TColor ColorToRGB(TColor color);

// The Windows MulDiv: a·b/c in 64 bits, rounded to the nearest integer with halves away
// from zero; -1 when c is 0 or the result does not fit 32 bits.
int MulDiv(int a, int b, int c);
