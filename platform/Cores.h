#pragma once

#include <QColor>

namespace korva {

// A Windows COLORREF (0x00BBGGRR) as a colour: 13743256 is RGB(152, 180, 209).
inline QColor CorWindows(quint32 colorref) {
    return QColor(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
}

} // namespace korva
