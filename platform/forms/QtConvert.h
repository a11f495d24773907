#pragma once
// Conversions between the layer's types and Qt's; private to platform/forms.
#include <QColor>
#include <QString>
#include <string>

#include "TColor.h"

inline QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string FromQString(const QString& text) { return text.toStdString(); }
inline QColor ToQColor(TColor color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }
