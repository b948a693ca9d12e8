#include "core/textsticker/TextStickerFonts.h"

#include <QPaintDevice>

namespace Ostrane::Core::TextSticker {

TextStickerFonts::TextStickerFonts(const QString& family, int pixelSize, const QPaintDevice& surface)
    : m_family(family)
    , m_pixelSize(qMax(1, pixelSize))
    , m_surface(surface)
{}

const QFont& TextStickerFonts::Font(bool bold, bool italic)
{
    return FaceOf(bold, italic).Font;
}

const QFontMetricsF& TextStickerFonts::Metrics(bool bold, bool italic)
{
    return FaceOf(bold, italic).Metrics;
}

float TextStickerFonts::Width(const QString& text, bool bold, bool italic)
{
    return text.isEmpty() ? 0.0f : float(FaceOf(bold, italic).Metrics.horizontalAdvance(text));
}

TextStickerFonts::Face& TextStickerFonts::FaceOf(bool bold, bool italic)
{
    std::optional<Face>& face = m_faces[(bold ? 2 : 0) + (italic ? 1 : 0)];
    if (!face) {
        QFont font(m_family);
        font.setPixelSize(m_pixelSize);
        font.setBold(bold);
        font.setItalic(italic);
        face.emplace(Face{font, QFontMetricsF(font, &m_surface)});
    }
    return *face;
}

} // namespace Ostrane::Core::TextSticker
