#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

class QPaintDevice;

namespace Ostrane::Core::TextSticker {

// The fonts of one family and pixel size in their four weight and slant
// combinations, with metrics on the surface they measure on. Made on first
// use; one set belongs to one call.
class TextStickerFonts
{
public:
    // Stored as written; the installed substitutions draw them with fonts of
    // this desktop.
    static constexpr QStringView PlainFamily = u"Microsoft YaHei UI";
    static constexpr QStringView CodeFamily = u"Consolas";

    TextStickerFonts(const QString& family, int pixelSize, const QPaintDevice& surface);

    const QFont& Font(bool bold = false, bool italic = false);
    const QFontMetricsF& Metrics(bool bold = false, bool italic = false);

    // The advance of a piece measured alone: no space added at its sides.
    float Width(const QString& text, bool bold = false, bool italic = false);

private:
    struct Face
    {
        QFont Font;
        QFontMetricsF Metrics;
    };
    Face& FaceOf(bool bold, bool italic);

    QString m_family;
    int m_pixelSize;
    const QPaintDevice& m_surface;
    std::array<std::optional<Face>, 4> m_faces;
};

} // namespace Ostrane::Core::TextSticker
