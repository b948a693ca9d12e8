#include "controls/text/TextMeasures.h"

#include <QGuiApplication>
#include <QHash>

namespace Ostrane::Controls {

namespace {

// A process shows a few hundred texts in few fonts.
constexpr qsizetype KeptMeasures = 1024;
// Stands for the flags of an advance, which no bounding size has.
constexpr int AdvanceFlags = -1;

struct Measure
{
    QString Text;
    QFont Font;
    qreal Dpi = 0;
    int Width = 0;
    int Flags = 0;

    bool operator==(const Measure&) const = default;
};

size_t qHash(const Measure& measure, size_t seed = 0) noexcept
{
    return qHashMulti(seed, measure.Text, measure.Font, measure.Dpi, measure.Width, measure.Flags);
}

QHash<Measure, QSize>& Table()
{
    static QHash<Measure, QSize> kept;
    // Fonts added or removed can change what a text measures.
    static const bool watched = [] {
        if (qGuiApp != nullptr)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] { kept.clear(); });
        return true;
    }();
    Q_UNUSED(watched);
    return kept;
}

template<typename Make> QSize Kept(Measure key, Make&& make)
{
    QHash<Measure, QSize>& kept = Table();
    if (const auto found = kept.constFind(key); found != kept.cend())
        return *found;
    if (kept.size() >= KeptMeasures)
        kept.clear();
    const QSize size = make();
    kept.insert(std::move(key), size);
    return size;
}

} // namespace

QSize TextMeasures::BoundingSize(const QFont& font, const QFontMetrics& metrics, const QString& text, int width,
                                 int flags)
{
    return Kept(Measure{text, font, metrics.fontDpi(), width, flags},
                [&] { return metrics.boundingRect(0, 0, width, 2000, flags, text).size(); });
}

int TextMeasures::Advance(const QFont& font, const QFontMetrics& metrics, const QString& text)
{
    return Kept(Measure{text, font, metrics.fontDpi(), 0, AdvanceFlags},
                [&] { return QSize(metrics.horizontalAdvance(text), 0); })
        .width();
}

} // namespace Ostrane::Controls
