#include "themes/ScrollBarLook.h"

#include "themes/StyleElement.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QHash>
#include <QScrollBar>
#include <QVarLengthArray>

namespace Ostrane::Themes {

namespace {

StyleElement BarElement(const QScrollBar& bar)
{
    StyleElement element = StyleElement::Of(&bar);
    element.States << (bar.orientation() == Qt::Vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"));
    return element;
}

QString ExtentProperty(const QScrollBar& bar)
{
    return bar.orientation() == Qt::Vertical ? QStringLiteral("Width") : QStringLiteral("Height");
}

std::optional<double> ExtentIn(const StyleElement& element, const QScrollBar& bar)
{
    const auto extent = ThemeStyles::MatchFor(element).Find(ExtentProperty(bar));
    return extent ? NumberValue(*extent) : std::nullopt;
}

using ParentChain = QVarLengthArray<const QObject*, 16>;

ParentChain ChainOf(const QWidget& widget)
{
    ParentChain chain;
    for (const QWidget* w = widget.parentWidget(); w != nullptr; w = w->parentWidget())
        chain.append(w);
    return chain;
}

bool SameChain(const QWidget& widget, const ParentChain& chain)
{
    qsizetype i = 0;
    for (const QWidget* w = widget.parentWidget(); w != nullptr; w = w->parentWidget(), ++i) {
        if (i == chain.size() || chain[i] != w)
            return false;
    }
    return i == chain.size();
}

// A bar's thickness as last matched, for each orientation: layouts ask for
// it over and over, most of all while a window first shows. It holds while
// the rule lists, the variant and the bar's parents stay and the bar's own
// element (classes, type key, name, states) stays, which its events tell;
// a thickness that rules select through ancestors is matched every time.
// A new bar takes the thickness an earlier bar of its look matched.
class KnownExtents : public QObject
{
public:
    static KnownExtents& Instance()
    {
        static KnownExtents known;
        return known;
    }

    std::optional<double> Of(const QScrollBar& bar)
    {
        auto place = m_bars.find(&bar);
        if (place == m_bars.end())
            place = Watch(bar);
        Bar& known = *place;
        const quint64 rules = ThemeStyles::Generation();
        if (known.Rules != rules || !SameChain(bar, known.Parents)) {
            known.Rules = rules;
            known.Parents = ChainOf(bar);
            known.Extents[0].reset();
            known.Extents[1].reset();
        }
        std::optional<Extent>& extent = known.Extents[bar.orientation() == Qt::Vertical ? 1 : 0];
        if (extent && !extent->ThroughAncestors)
            return extent->Value;
        const StyleElement element = BarElement(bar);
        if (!extent) {
            if (m_sharedRules != rules) {
                m_sharedRules = rules;
                m_shared.clear();
            }
            const QString look = SharedLookOf(element, bar);
            if (const auto shared = m_shared.constFind(look); shared != m_shared.cend()) {
                extent = Extent{*shared, false};
                return extent->Value;
            }
            extent = Extent{{}, ThemeStyles::MaySetThroughAncestors(element, {ExtentProperty(bar)})};
            extent->Value = ExtentIn(element, bar);
            if (m_shared.size() >= StyleElement::MaxKeptLooks)
                m_shared.clear();
            if (!extent->ThroughAncestors)
                m_shared.insert(look, extent->Value);
            return extent->Value;
        }
        extent->Value = ExtentIn(element, bar);
        return extent->Value;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (ChangesElement(*event))
            Forget(watched);
        return false;
    }

private:
    struct Extent
    {
        std::optional<double> Value;
        bool ThroughAncestors = false;
    };

    struct Bar
    {
        quint64 Rules = 0;
        ParentChain Parents;
        // Horizontal, vertical.
        std::optional<Extent> Extents[2];
    };

    KnownExtents()
    {
        connect(&ThemeResolver::Instance(), &ThemeResolver::ActualVariantChanged, this, [this] {
            m_shared.clear();
            for (Bar& bar : m_bars) {
                bar.Extents[0].reset();
                bar.Extents[1].reset();
            }
        });
    }

    QHash<const QObject*, Bar>::iterator Watch(const QScrollBar& bar)
    {
        auto* watched = const_cast<QScrollBar*>(&bar);
        watched->installEventFilter(this);
        connect(watched, &QObject::destroyed, this, [this](QObject* gone) { m_bars.remove(gone); });
        connect(watched, &QObject::objectNameChanged, this, [this, watched] { Forget(watched); });
        Bar known;
        known.Rules = ThemeStyles::Generation();
        known.Parents = ChainOf(bar);
        return m_bars.insert(&bar, std::move(known));
    }

    void Forget(const QObject* bar)
    {
        if (const auto place = m_bars.find(bar); place != m_bars.end()) {
            place->Extents[0].reset();
            place->Extents[1].reset();
        }
    }

    // What may change the states, classes or type key the bar matches with.
    static bool ChangesElement(const QEvent& event)
    {
        switch (event.type()) {
        case QEvent::DynamicPropertyChange: {
            const QByteArray name = static_cast<const QDynamicPropertyChangeEvent&>(event).propertyName();
            return name == StyleElement::ClassProperty || name == StyleElement::TypeKeyProperty ||
                   name == StyleElement::StatesProperty;
        }
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::DragEnter:
        case QEvent::DragLeave:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::EnabledChange:
        case QEvent::ParentChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
            return true;
        default:
            return false;
        }
    }

    // A bar's element and the lists that reach it: bars alike in both, whose
    // thickness no rule selects through ancestors, have the same one.
    static QString SharedLookOf(const StyleElement& element, const QScrollBar& bar)
    {
        const QChar unit(0x1f);
        QString look = element.LookKey();
        for (const QWidget* w = &bar; w != nullptr; w = w->parentWidget()) {
            if (const ThemeStyles* list = ThemeStyles::Find(w))
                look += unit + QString::number(reinterpret_cast<quintptr>(list), 16);
        }
        return look;
    }

    QHash<const QObject*, Bar> m_bars;
    // Thicknesses matched under the lists of m_sharedRules, by SharedLookOf.
    QHash<QString, std::optional<double>> m_shared;
    quint64 m_sharedRules = 0;
};

} // namespace

std::optional<double> ScrollBarLook::ExtentOf(const QScrollBar* bar)
{
    return bar == nullptr ? std::nullopt : KnownExtents::Instance().Of(*bar);
}

std::optional<ScrollBarLook> ScrollBarLook::Of(const QScrollBar* bar, bool thumbHovered)
{
    if (bar == nullptr)
        return std::nullopt;
    const std::optional<double> size = ExtentOf(bar);
    if (!size)
        return std::nullopt;
    const StyleElement element = BarElement(*bar);
    StyleElement thumb;
    thumb.TypeKey = QStringLiteral("Thumb");
    thumb.Widget = bar;
    thumb.Parent = &element;
    if (thumbHovered)
        thumb.States << QStringLiteral("pointerover");
    const StyleMatches thumbMatches = ThemeStyles::MatchFor(thumb);
    ScrollBarLook look;
    look.Extent = *size;
    if (const auto radius = thumbMatches.Find(QStringLiteral("CornerRadius"))) {
        if (const auto resolved = ResolveRadiusValue(*radius, bar))
            look.ThumbRadius = resolved->TopLeft;
    }
    if (const auto opacity = thumbMatches.Find(QStringLiteral("Opacity")))
        look.ThumbOpacity = NumberValue(*opacity).value_or(1);
    StyleElement part = thumb;
    part.IsTemplatePart = true;
    if (const auto fill = ThemeStyles::MatchFor(part).Find(QStringLiteral("Background")))
        look.ThumbBackground = ResolveBrushValue(*fill, bar);
    return look;
}

} // namespace Ostrane::Themes
