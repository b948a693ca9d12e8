#include "ScrollPage.h"

#include <QColor>
#include <QRandomGenerator>
#include <QRect>

#include <algorithm>

namespace Tamrix::Test::ScrollPage {
namespace {

// A well-mixed hash of the line code: neighbouring lines look unrelated.
quint32 Mix(quint32 value)
{
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

} // namespace

QImage Generate(const PageOptions& options)
{
    QImage page(options.Size, QImage::Format_RGB32);
    const int lines = options.Horizontal ? page.width() : page.height();
    const int across = options.Horizontal ? page.height() : page.width();
    for (int line = 0; line < lines; ++line) {
        const int code = options.Period > 0 ? line % options.Period : line;
        for (int position = 0; position < across; ++position) {
            QRgb colour;
            if (position < 48) {
                // The row code: 16 bits of three pixels each, black for a set bit.
                colour = (code >> (position / 3)) & 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            } else {
                // Each line's own brightness with a little texture of blocks
                // on it, so the lines' mean brightness never repeats.
                const int block = position / 8;
                const int group = std::max(options.LineHeight, 1);
                if (group == 1) {
                    const quint32 hash = Mix(static_cast<quint32>(code) + 1);
                    const int base = 32 + static_cast<int>(hash % 192);
                    colour = qRgb(base + (block * 13) % 32, base + (block * 29) % 32,
                                  base + static_cast<int>((hash >> 8) + position) % 32);
                } else {
                    // Words of a text line share a shade; its rows step
                    // through nearby shades, alike but never equal.
                    const quint32 hash = Mix(static_cast<quint32>((code / group) * 4099 + block / 6) + 1);
                    const int base = 32 + static_cast<int>(hash % 160);
                    const int shade = static_cast<int>((static_cast<quint32>(code % group) + (hash >> 12)) %
                                                       static_cast<quint32>(group)) *
                                      6;
                    colour = qRgb(base + shade + (block * 13) % 32, base + shade + (block * 29) % 32,
                                  base + shade + static_cast<int>((hash >> 8) + position) % 32);
                }
            }
            if (options.Horizontal)
                page.setPixel(line, position, colour);
            else
                page.setPixel(position, line, colour);
        }
    }
    return page;
}

QImage GenerateSparse(const QSize& size, quint32 seed)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(qRgb(246, 246, 244));
    QRandomGenerator random(seed);
    const qint64 marks = qint64(page.width()) * page.height() / (160 * 160);
    for (qint64 i = 0; i < marks; ++i) {
        const int w = 6 + static_cast<int>(random.bounded(9));
        const int h = 6 + static_cast<int>(random.bounded(9));
        const int x = static_cast<int>(random.bounded(page.width() - w));
        const int y = static_cast<int>(random.bounded(page.height() - h));
        const int shade = 20 + static_cast<int>(random.bounded(120));
        const QRgb colour = qRgb(shade, shade + static_cast<int>(random.bounded(40)), shade);
        for (int row = y; row < y + h; ++row)
            std::fill_n(reinterpret_cast<QRgb*>(page.scanLine(row)) + x, w, colour);
    }
    return page;
}

} // namespace Tamrix::Test::ScrollPage

namespace Tamrix::Test::ScrollPage {
namespace {

// A still band's own fixed texture: blocks like words on a bar.
QRgb BandPixel(int x, int y, int seed)
{
    // A plain panel with a sparse pattern of darker marks.
    const quint32 hash = Mix(static_cast<quint32>((x / 6) * 7919 + (y / 5) * 104729 + seed * 31));
    const int base = 90 + seed * 23;
    return (hash & 15) == 0 ? qRgb(base - 60, base - 50, base - 40) : qRgb(base, base + 10, base + 20);
}

void FillBand(QImage& frame, const QRect& rectangle, int seed)
{
    const QRect area = rectangle.intersected(frame.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            line[x] = BandPixel(x, y, seed);
    }
}

} // namespace

QString KindName(PageKind kind)
{
    switch (kind) {
    case PageKind::Plain:
        return QStringLiteral("plain");
    case PageKind::StickyHeaderFooter:
        return QStringLiteral("sticky");
    case PageKind::FixedSidebar:
        return QStringLiteral("sidebar");
    case PageKind::StillToolbarRows:
        return QStringLiteral("toolbar");
    case PageKind::Periodic:
        return QStringLiteral("periodic");
    case PageKind::FlatAreas:
        return QStringLiteral("flat");
    case PageKind::Spinner:
        return QStringLiteral("spinner");
    }
    return {};
}

std::vector<PageKind> AllKinds()
{
    return {PageKind::Plain,    PageKind::StickyHeaderFooter, PageKind::FixedSidebar, PageKind::StillToolbarRows,
            PageKind::Periodic, PageKind::FlatAreas,          PageKind::Spinner};
}

PageScene::PageScene(PageKind kind, bool horizontal, const QSize& viewport, int length)
    : m_kind(kind)
    , m_horizontal(horizontal)
    , m_viewport(viewport)
{
    PageOptions options;
    options.Horizontal = horizontal;
    options.Size = horizontal ? QSize(length, viewport.height()) : QSize(viewport.width(), length);
    options.Period = kind == PageKind::Periodic ? Period : 0;
    options.LineHeight = 6;
    m_page = Generate(options);
    if (kind != PageKind::FlatAreas)
        return;
    // 120 lines of one light gray in every 500, each run a gray of its own.
    for (int line = 0; line < length; ++line) {
        if (line % 500 < 300 || line % 500 >= 420)
            continue;
        const int gray = 196 + (line / 500) * 17 % 56;
        if (horizontal)
            for (int y = 0; y < m_page.height(); ++y)
                m_page.setPixel(line, y, qRgb(gray, gray, gray));
        else
            std::fill_n(reinterpret_cast<QRgb*>(m_page.scanLine(line)), m_page.width(), qRgb(gray, gray, gray));
    }
}

int PageScene::StillLeading() const
{
    return m_kind == PageKind::StickyHeaderFooter ? HeaderLength : 0;
}

int PageScene::StillTrailing() const
{
    return m_kind == PageKind::StickyHeaderFooter ? FooterLength : 0;
}

int PageScene::StillCrossLeading() const
{
    return m_kind == PageKind::StillToolbarRows ? ToolbarRows : 0;
}

int PageScene::StillCrossTrailing() const
{
    if (m_kind == PageKind::StillToolbarRows)
        return StatusRows;
    return m_kind == PageKind::FixedSidebar ? SidebarLength : 0;
}

QImage PageScene::Frame(int offset, int index) const
{
    QImage frame = m_horizontal ? m_page.copy(offset, 0, m_viewport.width(), m_viewport.height())
                                : m_page.copy(0, offset, m_viewport.width(), m_viewport.height());
    const int along = Along();
    const int cross = Cross();
    const auto physical = [this](int alongStart, int alongLength, int crossStart, int crossLength) {
        return m_horizontal ? QRect(alongStart, crossStart, alongLength, crossLength)
                            : QRect(crossStart, alongStart, crossLength, alongLength);
    };
    if (const int px = StillLeading(); px > 0)
        FillBand(frame, physical(0, px, 0, cross), 1);
    if (const int px = StillTrailing(); px > 0)
        FillBand(frame, physical(along - px, px, 0, cross), 2);
    if (const int px = StillCrossLeading(); px > 0)
        FillBand(frame, physical(0, along, 0, px), 3);
    if (const int px = StillCrossTrailing(); px > 0)
        FillBand(frame, physical(0, along, cross - px, px), 4);
    if (m_kind == PageKind::Spinner) {
        const QColor colour = QColor::fromHsv((index * 47) % 360, 255, 220);
        const QRect square(m_viewport.width() / 2 - 12, m_viewport.height() / 2 - 12, 24, 24);
        for (int y = square.top(); y <= square.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(frame.scanLine(y)) + square.left(), square.width(), colour.rgb());
    }
    return frame;
}

} // namespace Tamrix::Test::ScrollPage
