#include "longscroll/LegacyLongScrollSession.h"

#include "base/logging/AppLogger.h"
#include "base/logging/RectLogText.h"
#include "longscroll/LongScrollBudget.h"

#include <QLocale>

#include <algorithm>

#include <cmath>
#include <limits>

namespace Ostrane::LongScroll {
namespace {

using Core::AppLogger;

int Luma(const uchar* pixel)
{
    return (114 * pixel[0] + 587 * pixel[1] + 299 * pixel[2]) / 1000;
}

// The image with 4 bytes B, G, R, A a pixel; shared when it has them.
QImage BgraPixels(const QImage& image)
{
    const QImage::Format format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                   format == QImage::Format_ARGB32_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

std::optional<LegacyLongScrollSession::Fingerprint>
LegacyLongScrollSession::ComputeStripFingerprint(const QImage& image, const QRect& rectangle)
{
    if (image.isNull() || rectangle.width() <= 7 || rectangle.height() <= 7)
        return std::nullopt;
    try {
        const QRect inside = rectangle.intersected(image.rect());
        if (inside != rectangle)
            return std::nullopt;
        const QImage source = BgraPixels(image);
        const int cellWidth = rectangle.width() / 8;
        const int cellHeight = rectangle.height() / 8;
        const int columnStep = std::max(cellWidth / 4, 1);
        const int rowStep = std::max(cellHeight / 4, 1);
        Fingerprint fingerprint{};
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                qint64 sum = 0;
                qint64 count = 0;
                for (int y = i * cellHeight; y < (i + 1) * cellHeight; y += rowStep) {
                    const uchar* row = source.constScanLine(rectangle.y() + y);
                    for (int x = j * cellWidth; x < (j + 1) * cellWidth; x += columnStep) {
                        sum += Luma(row + qsizetype(rectangle.x() + x) * 4);
                        ++count;
                    }
                }
                fingerprint[static_cast<size_t>(8 * i + j)] = count == 0 ? 0 : static_cast<quint8>(sum / count);
            }
        }
        return fingerprint;
    } catch (...) {
        return std::nullopt;
    }
}

double LegacyLongScrollSession::FingerprintDistance(const std::optional<Fingerprint>& a,
                                                    const std::optional<Fingerprint>& b)
{
    if (!a || !b)
        return std::numeric_limits<double>::infinity();
    double sum = 0.0;
    for (size_t k = 0; k < a->size(); ++k)
        sum += std::abs(int((*a)[k]) - int((*b)[k]));
    return sum / static_cast<double>(a->size());
}

LegacyLongScrollSession::StripDetail
LegacyLongScrollSession::ComputeStripDetail(const QImage& image, const QRect& rectangle, bool horizontal)
{
    constexpr int Slices = 8;
    constexpr int CellWidth = 4;
    if (image.isNull() || rectangle.isEmpty() || rectangle.intersected(image.rect()) != rectangle)
        return {};
    const QImage source = BgraPixels(image);
    const int along = horizontal ? rectangle.width() : rectangle.height();
    const int cross = horizontal ? rectangle.height() : rectangle.width();
    const int cells = (cross + CellWidth - 1) / CellWidth;
    if (along < Slices || cells < 1)
        return {};
    // Luma times 1000 summed per cell, divided once at the end.
    std::vector<int> sums(size_t(Slices) * cells, 0);
    std::vector<int> counts(sums.size(), 0);
    // Every line of a strip shorter than 64 lines, about 32 lines of a longer
    // one.
    const int step = std::max(along / 32, 1);
    for (int a = 0; a < along; a += step) {
        const size_t slice = size_t(qint64(a) * Slices / along) * size_t(cells);
        int* sliceSums = sums.data() + slice;
        int* sliceCounts = counts.data() + slice;
        if (horizontal) {
            for (int c = 0; c < cross; ++c) {
                const uchar* pixel = source.constScanLine(rectangle.y() + c) + qsizetype(rectangle.x() + a) * 4;
                sliceSums[c / CellWidth] += 114 * pixel[0] + 587 * pixel[1] + 299 * pixel[2];
                ++sliceCounts[c / CellWidth];
            }
        } else {
            const uchar* line = source.constScanLine(rectangle.y() + a) + qsizetype(rectangle.x()) * 4;
            for (int cell = 0; cell < cells; ++cell) {
                const int first = cell * CellWidth;
                const int last = std::min(first + CellWidth, cross);
                int sum = 0;
                for (int c = first; c < last; ++c) {
                    const uchar* pixel = line + qsizetype(c) * 4;
                    sum += 114 * pixel[0] + 587 * pixel[1] + 299 * pixel[2];
                }
                sliceSums[cell] += sum;
                sliceCounts[cell] += last - first;
            }
        }
    }
    StripDetail detail(sums.size());
    for (size_t k = 0; k < sums.size(); ++k)
        detail[k] = counts[k] == 0 ? 0 : static_cast<quint8>(sums[k] / (1000 * counts[k]));
    return detail;
}

bool LegacyLongScrollSession::DetailsDiffer(const StripDetail& a, const StripDetail& b)
{
    // A mark of 6 pixels covers at least three eighths of one cell: far
    // beyond the noise a cell's mean keeps.
    constexpr int Tolerance = 24;
    if (a.empty() || a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (std::abs(int(a[k]) - int(b[k])) > Tolerance)
            return true;
    return false;
}

bool LegacyLongScrollSession::IsDuplicateAppend(const std::optional<Fingerprint>& fingerprint, int addLength,
                                                const QString& side, const StripDetail& detail)
{
    if (!fingerprint || addLength > 64)
        return false;
    const double distance = FingerprintDistance(m_lastAppendedFingerprint, fingerprint);
    if (std::isinf(distance))
        return false;
    // The coarse grid passes strips of a sparse page for one another; their
    // marks tell them apart.
    if (distance >= 3.0 || DetailsDiffer(m_lastAppendedDetail, detail)) {
        m_duplicateStreak = 0;
        return false;
    }
    ++m_duplicateStreak;
    const QString dist = QLocale().toString(distance, 'f', 2);
    if (m_duplicateStreak <= 12) {
        AppLogger::Info(QStringLiteral("LongScroll.DuplicateAppendBlocked: 拦下一条重复追加（side=") + side +
                        QStringLiteral(", addH=") + QString::number(addLength) + QStringLiteral(", dist=") + dist +
                        QStringLiteral(", streak=") + QString::number(m_duplicateStreak) +
                        QStringLiteral("）—— 位移疑被估小，本帧按未拼接处理"));
        m_statusText = QStringLiteral("重复内容已跳过");
        return true;
    }
    AppLogger::Info(QStringLiteral("LongScroll.DuplicateAppendForcePass: 连续拦截 ") +
                    QString::number(m_duplicateStreak) + QStringLiteral(" 次后强制放行（side=") + side +
                    QStringLiteral(", addH=") + QString::number(addLength) + QStringLiteral(", dist=") + dist +
                    QStringLiteral("） —— 该页面在小位移下确实连续产出雷同内容，或判据过严，请据此条复核"));
    m_duplicateStreak = 0;
    m_lastAppendedFingerprint = fingerprint;
    m_lastAppendedDetail = detail;
    return false;
}

void LegacyLongScrollSession::EvaluateBudgetPressureLocked()
{
    if (m_maximumReached.load())
        return;
    if (++m_budgetCheckCounter < 20)
        return;
    m_budgetCheckCounter = 0;
    const qint64 needed = LongScrollBudget::BytesForLength(m_options.Axis, m_captureRect, m_canvasLength);
    const qint64 allowed = LongScrollBudget::CurrentAllowedBytes();
    if (allowed >= needed)
        return;
    m_memoryPressure = true;
    m_maximumReached = true;
    m_statusText = QStringLiteral("内存预算耗尽");
    const auto mib = [](qint64 bytes) { return QString::number(std::max<qint64>(bytes, 0) / (qint64(1) << 20)); };
    AppLogger::Warn(QStringLiteral("LongScroll.BudgetPressure 提前收口 allocated=") + mib(needed) +
                    QStringLiteral("MB allowed=") + mib(allowed) + QStringLiteral("MB total=") +
                    QString::number(m_canvasLength) + QStringLiteral("px region=") + Core::RectLogText(m_captureRect));
}

void LegacyLongScrollSession::ReturnToPool(QImage bitmap)
{
    if (bitmap.isNull())
        return;
    if (m_pool && bitmap.size() == m_captureRect.size() && m_pool->Count() < 8)
        m_pool->Return(std::move(bitmap));
}

} // namespace Ostrane::LongScroll
