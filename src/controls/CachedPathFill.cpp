#include "controls/CachedPathFill.h"

#include "controls/ImageCore.h"
#include "controls/RecentValues.h"
#include "themes/OwnThreadPaint.h"

#include <QList>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Ostrane::Controls {

namespace {

// Kept images hold at most 256 kB each: beyond that their memory outweighs
// the saving.
constexpr qint64 MaxPixels = 256 * 256;
// The middle band of a large fill, drawn again as often as needed.
constexpr int BandRows = 16;
bool SameRow(const QImage& image, int a, int b)
{
    return std::memcmp(image.constScanLine(a), image.constScanLine(b), size_t(image.bytesPerLine())) == 0;
}

// The longest run of equal rows: its first row and its length.
std::pair<int, int> LongestEqualRun(const QImage& image)
{
    int bestTop = 0, bestLength = 0;
    for (int top = 0; top < image.height();) {
        int end = top + 1;
        while (end < image.height() && SameRow(image, top, end))
            ++end;
        if (end - top > bestLength) {
            bestTop = top;
            bestLength = end - top;
        }
        top = end;
    }
    return {bestTop, bestLength};
}

bool Whole(qreal value)
{
    return value == std::floor(value);
}

// The pixels a straight outline covers when each of its figures is a
// rectangle on whole pixels: one rectangle, or rectangles even-odd (a
// ring). Full coverage everywhere, so filling them paints what the outline
// paints, without the rasterizer's work on every row.
std::optional<QRegion> WholePixelRectangles(const QPainterPath& path)
{
    QRegion covered;
    int figures = 0;
    for (int i = 0; i < path.elementCount();) {
        if (!path.elementAt(i).isMoveTo())
            return std::nullopt;
        QList<QPointF> corners{path.elementAt(i)};
        for (++i; i < path.elementCount() && path.elementAt(i).isLineTo(); ++i)
            corners.append(path.elementAt(i));
        if (i < path.elementCount() && !path.elementAt(i).isMoveTo())
            return std::nullopt;
        if (corners.size() == 5 && corners.first() == corners.last())
            corners.removeLast();
        if (corners.size() != 4)
            return std::nullopt;
        const QRectF box = QPolygonF(corners).boundingRect();
        for (qsizetype k = 0; k < corners.size(); ++k) {
            const QPointF& from = corners.at(k);
            const QPointF& to = corners.at((k + 1) % corners.size());
            // Along a side of the box, one coordinate at a time.
            if ((from.x() != to.x()) == (from.y() != to.y()) || (from.x() != box.left() && from.x() != box.right()) ||
                (from.y() != box.top() && from.y() != box.bottom()))
                return std::nullopt;
        }
        if (!Whole(box.left()) || !Whole(box.top()) || !Whole(box.width()) || !Whole(box.height()) || box.isEmpty())
            return std::nullopt;
        covered ^= QRegion(box.toRect());
        ++figures;
    }
    // Nested figures wound alike would add up, not cut.
    if (figures == 0 || (figures > 1 && path.fillRule() != Qt::OddEvenFill))
        return std::nullopt;
    return covered;
}

bool HasCurves(const QPainterPath& path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).isCurveTo())
            return true;
    }
    return false;
}

qint64 AreaOf(const QRegion& region)
{
    qint64 area = 0;
    for (const QRect& rect : region)
        area += qint64(rect.width()) * rect.height();
    return area;
}

// Whether the painter paints at most a quarter of the fill: the region a
// repaint covers (the system clip) and the painter's own clip, against the
// fill's bounds on the device.
bool PaintsLittleOf(const QPainter& painter, const QPainterPath& path)
{
    const QRect bounds = painter.deviceTransform().mapRect(path.controlPointRect()).toAlignedRect();
    QRegion shown(bounds);
    if (const QPaintEngine* engine = painter.paintEngine(); engine != nullptr && !engine->systemClip().isEmpty())
        shown &= engine->systemClip();
    if (painter.hasClipping())
        shown &= painter.deviceTransform().map(painter.clipRegion());
    return AreaOf(shown) * 4 <= qint64(bounds.width()) * bounds.height();
}

// Fills the path as fillPath does, a short one band by band so that no blend
// goes through the thread pool.
void FillOnOwnThread(QPainter& painter, const QPainterPath& path, const QBrush& brush)
{
    Themes::OwnThreadPaint::Run(painter, path.controlPointRect(), [&] { painter.fillPath(path, brush); });
}

} // namespace

bool CachedPathFill::BlitsExactly(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || painter.opacity() < 1 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    // The blends of solid fills and of images agree on these targets.
    const QPaintDevice* target = engine->paintDevice();
    if (target == nullptr || target->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<const QImage*>(target)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && Whole(transform.dx()) && Whole(transform.dy());
}

void CachedPathFill::Fill(QPainter& painter, const QPainterPath& path, const QBrush& brush)
{
    if (brush.style() != Qt::SolidPattern || !BlitsExactly(painter)) {
        painter.fillPath(path, brush);
        return;
    }
    // Straight outlines fill as spans along their few edges, faster than an
    // image of them blends; on whole pixels, as plain rectangles.
    if (!HasCurves(path)) {
        if (const std::optional<QRegion> rectangles = WholePixelRectangles(path)) {
            for (const QRect& rectangle : *rectangles)
                painter.fillRect(rectangle, brush.color());
        } else {
            painter.fillPath(path, brush);
        }
        return;
    }
    const Key key{brush.color().rgba64(), painter.testRenderHint(QPainter::Antialiasing), true};
    for (const Look& look : m_looks) {
        if (!look.Image.isNull() && look.Of == key) {
            look.Draw(painter);
            return;
        }
    }
    // A repaint of a small part (the pointer over one control inside a card)
    // fills just that part; an image of the whole fill would cost more than
    // it saves, and the part does not count as a paint of the look.
    if (PaintsLittleOf(painter, path)) {
        painter.fillPath(path, brush);
        return;
    }
    const bool sharing = m_sharing == Sharing::Thread;
    if (const Look* shared = sharing ? SharedLook(path, key) : nullptr) {
        // Without an image: too large to keep.
        if (shared->Image.isNull()) {
            FillOnOwnThread(painter, path, brush);
            return;
        }
        Keep(*shared);
        m_looks[0].Draw(painter);
        return;
    }
    // Evaluated in full: a sharing fill marks its paint.
    const bool paintedShared = sharing && PaintedShared(path, key);
    const bool again = m_seen[0] == key || m_seen[1] == key || paintedShared;
    if (!(m_seen[0] == key)) {
        m_seen[1] = m_seen[0];
        m_seen[0] = key;
    }
    if (!again) {
        FillOnOwnThread(painter, path, brush);
        return;
    }
    std::optional<Look> look = Render(path, brush, key);
    if (sharing)
        Share(path, look.value_or(Look{key}));
    if (!look) {
        FillOnOwnThread(painter, path, brush);
        return;
    }
    Keep(std::move(*look));
    m_looks[0].Draw(painter);
}

void CachedPathFill::Keep(Look look)
{
    m_looks[1] = std::move(m_looks[0]);
    m_looks[0] = std::move(look);
}

namespace {

// A path and the look of its fill, compared exactly (QPainterPath compares
// its points fuzzily).
template<typename Of> struct SharedFill
{
    QPainterPath Path;
    Of Key;

    bool operator==(const SharedFill& other) const
    {
        if (!(Key == other.Key) || Path.fillRule() != other.Path.fillRule() ||
            Path.elementCount() != other.Path.elementCount())
            return false;
        for (int i = 0; i < Path.elementCount(); ++i) {
            const QPainterPath::Element a = Path.elementAt(i);
            const QPainterPath::Element b = other.Path.elementAt(i);
            if (a.type != b.type || a.x != b.x || a.y != b.y)
                return false;
        }
        return true;
    }
};

} // namespace

struct CachedPathFill::Shared
{
    // The borders and buttons of the windows opened last, 4 MB at most: a
    // window of a few dozen looks, most of them small (a settings page's first
    // frame fills some 30), finds them all at its next opening.
    RecentValues<SharedFill<Key>, Look> Looks{64, 4 << 20};
    // Looks painted once: a colour glide paints many, each once.
    RecentValues<SharedFill<Key>, bool> Painted{64};
};

CachedPathFill::Shared& CachedPathFill::SharedLooks()
{
    thread_local Shared shared;
    return shared;
}

const CachedPathFill::Look* CachedPathFill::SharedLook(const QPainterPath& path, const Key& key)
{
    return SharedLooks().Looks.Find({path, key});
}

void CachedPathFill::Share(const QPainterPath& path, const Look& look)
{
    SharedLooks().Looks.Put({path, look.Of}, look, look.Image.sizeInBytes());
}

bool CachedPathFill::PaintedShared(const QPainterPath& path, const Key& key)
{
    Shared& shared = SharedLooks();
    if (shared.Painted.Find({path, key}) != nullptr)
        return true;
    shared.Painted.Put({path, key}, true);
    return false;
}

std::optional<CachedPathFill::Look> CachedPathFill::Render(const QPainterPath& path, const QBrush& brush,
                                                           const Key& key)
{
    const QRect bounds = path.controlPointRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (bounds.isEmpty())
        return std::nullopt;
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter fill(&image);
        fill.setRenderHint(QPainter::Antialiasing, key.Antialiased);
        // A whole-pixel move keeps the outline's place within its pixels.
        fill.translate(-bounds.topLeft());
        FillOnOwnThread(fill, path, brush);
    }
    Look look{key, QImage(), bounds.topLeft()};
    look.Height = image.height();
    if (qint64(bounds.width()) * bounds.height() <= MaxPixels) {
        look.Image = std::move(image);
        look.Core = ImageCore::Of(look.Image);
        return look;
    }
    const auto [top, length] = LongestEqualRun(image);
    const int kept = image.height() - length + BandRows;
    if (length <= BandRows || qint64(bounds.width()) * kept > MaxPixels)
        return std::nullopt;
    // The rows above the run, one band of it, the rows below it.
    QImage compact(image.width(), kept, QImage::Format_ARGB32_Premultiplied);
    const auto bytes = size_t(image.bytesPerLine());
    for (int row = 0; row < kept; ++row) {
        const int from = row < top + BandRows ? row : row - BandRows + length;
        std::memcpy(compact.scanLine(row), image.constScanLine(from), bytes);
    }
    look.Image = std::move(compact);
    look.Core = ImageCore::Of(look.Image);
    look.BandTop = top;
    look.BandRows = BandRows;
    look.BandEnd = top + length;
    return look;
}

void CachedPathFill::Look::Draw(QPainter& painter) const
{
    if (BandRows == 0) {
        Core.Draw(painter, Origin, Image, Image.rect());
        return;
    }
    const int width = Image.width();
    Core.Draw(painter, Origin, Image, QRect(0, 0, width, BandTop + BandRows));
    for (int y = BandTop + BandRows; y < BandEnd; y += BandRows)
        Core.Draw(painter, Origin + QPoint(0, y), Image, QRect(0, BandTop, width, std::min(BandRows, BandEnd - y)));
    Core.Draw(painter, Origin + QPoint(0, BandEnd), Image, QRect(0, BandTop + BandRows, width, Height - BandEnd));
}

} // namespace Ostrane::Controls
