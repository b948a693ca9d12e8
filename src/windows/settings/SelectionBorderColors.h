#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVector>

#include <optional>

namespace Ostrane::Windows {

// The selection border's colour as the settings store it (one ARGB value,
// alpha on top) and as the toolbar page shows and reads it.
class SelectionBorderColors
{
public:
    struct Chip
    {
        quint32 Argb;
        QString Name;
    };

    SelectionBorderColors() = delete;

    static const QList<Chip>& Palette();
    // A stored alpha of 0 counts as opaque.
    static quint32 OpaqueArgb(quint32 argb);
    static QColor ArgbToColor(quint32 argb);
    // "#RRGGBB" when opaque, else "#AARRGGBB"; upper case.
    static QString FormatHex(const QColor& color);
    // "#rgb", "rrggbb" or "aarrggbb", "#" optional, surrounding blanks allowed.
    static std::optional<quint32> TryParseHexInput(const QString& text);
    // In units of the stroke width: 12 px dashes and 6 px gaps; empty for a
    // solid line or no line.
    static QVector<qreal> DashPattern(int thickness, bool dashed);
};

} // namespace Ostrane::Windows
