#pragma once
// Conversions between the layer's types and Qt's; private to platform/forms.
#include <QColor>
#include <QPalette>
#include <QString>
#include <string>

#include "TColor.h"
#include "TSystemColors.h"

inline QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string FromQString(const QString& text) { return text.toStdString(); }
inline QColor ToQColor(TColor color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

// The palette role a system colour stands for.
inline QPalette::ColorRole RoleOfSystemColor(TColor color) {
    return color == clWindowText ? QPalette::WindowText : QPalette::Window;
}

// Gives a palette role a colour: a fixed colour as it is in every state, a
// system colour as the style's palette has it in each state (active,
// inactive, disabled).
inline void SetPaletteRole(QPalette& palette, QPalette::ColorRole role, TColor color, const QPalette& style) {
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role,
                         IsSystemColor(color) ? style.color(group, RoleOfSystemColor(color)) : ToQColor(color));
}
