#include "windows/sticker/StickerTextMarks.h"

#include "base/logging/AppLogger.h"
#include "windows/sticker/StickerSharedText.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace Ostrane::Windows {

using Core::AppLogger;

namespace {

constexpr double WaveStep = 3.5;
constexpr double WaveHeight = 1.8;

// Invariant "0.###": a point, at most three decimals, no trailing zeros.
QString Number(double value)
{
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == u"-0" ? QStringLiteral("0") : text;
}

QPen MarkPen(const QColor& colour, qreal width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

QPen DashPen(const QColor& colour)
{
    // The pattern counts in pen widths.
    QPen pen = MarkPen(colour, 1.4);
    pen.setDashPattern({3, 2});
    return pen;
}

} // namespace

StickerTextMarks::Toggle StickerTextMarks::ApplyWordMark(const QString& kind, const QList<int>& orderedWords,
                                                         const StickerWordModel& model)
{
    const QString text = model.TextOf(IndexSet(orderedWords));
    if (text.isEmpty())
        return Toggle::Invalid;
    for (qsizetype i = 0; i < m_marks.size(); ++i) {
        const StickerSelMark& mark = m_marks.at(i);
        if (mark.WordIndices && mark.Kind == kind && mark.WordText == text && *mark.WordIndices == orderedWords) {
            m_marks.removeAt(i);
            AppLogger::Info(QStringLiteral("[划词标注] kind=") + kind + QStringLiteral(" 图片贴图撤除一段，累计 ") +
                            QString::number(m_marks.size()) + QStringLiteral(" 条"));
            return Toggle::Removed;
        }
    }
    const QList<QRectF> runs = model.RunsInOcrPixels(IndexSet(orderedWords));
    if (runs.isEmpty())
        return Toggle::Invalid;
    StickerSelMark mark;
    mark.Kind = kind;
    mark.WordIndices = orderedWords;
    mark.WordText = text;
    mark.WordRuns = runs;
    m_marks.append(mark);
    AppLogger::Info(QStringLiteral("[划词标注] kind=") + kind + QStringLiteral(" 图片贴图新增 ") +
                    QString::number(runs.size()) + QStringLiteral(" 段，累计 ") + QString::number(m_marks.size()) +
                    QStringLiteral(" 条"));
    return Toggle::Added;
}

int StickerTextMarks::ApplyBlockMarks(const QString& kind, const QList<StickerSelRange>& ranges)
{
    int added = 0;
    for (const StickerSelRange& taken : ranges) {
        const StickerSelRange range = taken.ClampedTo(taken.Text.size());
        if (range.Length == 0)
            continue;
        const auto same = [&](const StickerSelMark& mark) {
            return !mark.WordIndices && mark.Kind == kind && mark.BlockIndex == range.BlockIndex &&
                   mark.Start == range.Start && mark.Length == range.Length;
        };
        if (std::any_of(m_marks.cbegin(), m_marks.cend(), same)) {
            m_marks.removeIf(same);
            continue;
        }
        StickerSelMark mark;
        mark.Kind = kind;
        mark.BlockText = range.Text;
        mark.BlockIndex = range.BlockIndex;
        mark.Start = range.Start;
        mark.Length = range.Length;
        m_marks.append(mark);
        ++added;
    }
    AppLogger::Info(QStringLiteral("[划词标注] kind=") + kind + QStringLiteral(" 新增 ") + QString::number(added) +
                    QStringLiteral(" 段，累计 ") + QString::number(m_marks.size()) + QStringLiteral(" 条"));
    return added;
}

bool StickerTextMarks::HasWordMarks() const
{
    return std::any_of(m_marks.cbegin(), m_marks.cend(), [](const StickerSelMark& m) { return m.WordIndices; });
}

bool StickerTextMarks::IsWordMarkStillValid(const StickerSelMark& mark, const StickerWordModel& model)
{
    return model.StillReads(mark.WordIndices, mark.WordText);
}

bool StickerTextMarks::DropWordMarksForNewPicture()
{
    const qsizetype removed = m_marks.removeIf([](const StickerSelMark& m) { return m.WordIndices.has_value(); });
    if (removed > 0)
        AppLogger::Info(QStringLiteral("[划词标注] 图片已换，字级装饰作废，剩余 ") + QString::number(m_marks.size()) +
                        QStringLiteral(" 条"));
    return removed > 0;
}

bool StickerTextMarks::HasImageSelectionMarks() const
{
    return std::any_of(m_marks.cbegin(), m_marks.cend(), [](const StickerSelMark& m) {
        return m.WordIndices && !m.WordIndices->isEmpty() && m.WordRuns && !m.WordRuns->isEmpty();
    });
}

int StickerTextMarks::BakeImageSelectionMarks(QImage& bitmap, QColor highlight, QColor danger) const
{
    if (bitmap.isNull() || !HasImageSelectionMarks())
        return 0;
    if (bitmap.format() != QImage::Format_ARGB32_Premultiplied && bitmap.format() != QImage::Format_ARGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    int drawn = 0;
    for (const StickerSelMark& mark : m_marks) {
        if (!mark.WordIndices || mark.WordIndices->isEmpty() || !mark.WordRuns)
            continue;
        for (const QRectF& run : *mark.WordRuns) {
            if (run.width() <= 0 || run.height() <= 0)
                continue;
            if (mark.Kind == u"hl") {
                painter.fillRect(run, highlight);
            } else if (mark.Kind == u"dash") {
                painter.setPen(DashPen(danger));
                const qreal y = run.bottom() - 1.5;
                painter.drawLine(QPointF(run.left(), y), QPointF(run.right(), y));
            } else if (mark.Kind == u"wave") {
                painter.setPen(MarkPen(danger, 1.2));
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(WavyPath(static_cast<float>(run.left()), static_cast<float>(run.bottom() - 3),
                                          static_cast<float>(run.width())));
            } else {
                continue;
            }
            ++drawn;
        }
    }
    if (drawn > 0)
        AppLogger::Info(QStringLiteral("StickerWindow: 已把 ") + QString::number(drawn) +
                        QStringLiteral(" 段划词装饰烘进导出位图（图片贴图路径）"));
    return drawn;
}

QString StickerTextMarks::BuildWavyPathData(double width)
{
    QString path = QStringLiteral("M 0 0");
    double x = 0;
    double sign = -1;
    while (x < width - 0.01) {
        const double s = std::min(WaveStep, width - x);
        path += QStringLiteral(" q ") + Number(s / 2) + u' ' + Number(sign * WaveHeight) + u' ' + Number(s) +
                QStringLiteral(" 0");
        sign = -sign;
        x += s;
    }
    return path;
}

QPainterPath StickerTextMarks::WavyPath(float x, float y, float width)
{
    QPainterPath path(QPointF(x, y));
    float c = -1.2f;
    for (float x0 = 0; x0 < width - 0.01f;) {
        const float s = std::min(static_cast<float>(WaveStep), width - x0);
        path.cubicTo(QPointF(x + x0 + s / 3, y + c), QPointF(x + x0 + 2 * s / 3, y + c), QPointF(x + x0 + s, y));
        c = -c;
        x0 += s;
    }
    return path;
}

void StickerTextMarks::PaintMarkShape(QPainter& painter, const QString& kind, const QRectF& rect,
                                      const QColor& highlight, const QColor& danger)
{
    const qreal width = std::max<qreal>(1, rect.width());
    const qreal height = std::max<qreal>(1, rect.height());
    if (kind == u"hl") {
        painter.fillRect(QRectF(rect.left(), rect.top(), width, height), highlight);
    } else if (kind == u"dash") {
        painter.setPen(DashPen(danger));
        const qreal y = rect.top() + height - 1.5;
        painter.drawLine(QPointF(rect.left(), y), QPointF(rect.left() + width, y));
    } else if (kind == u"wave") {
        painter.setPen(MarkPen(danger, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(WavyPath(static_cast<float>(rect.left()), static_cast<float>(rect.top() + height - 3),
                                  static_cast<float>(width)));
    }
}

void StickerTextMarks::RecomputeWordRuns(const StickerWordModel& model)
{
    for (StickerSelMark& mark : m_marks) {
        if (mark.WordIndices)
            mark.WordRuns = model.RunsInOcrPixels(IndexSet(*mark.WordIndices));
    }
}

} // namespace Ostrane::Windows
