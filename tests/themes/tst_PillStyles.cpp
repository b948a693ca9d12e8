// The pill styles on a pill built from the pill parts: the dimming of a
// fine adjustment, the chip under the pointer and the texts, driven by a
// test animation clock and read from the painted pixels.

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledOpacity.h"
#include "controls/TextBlock.h"
#include "controls/annotations/PillParts.h"
#include "themes/PillStyles.h"
#include "themes/ThemeResolver.h"

#include "support/ManualAnimationDriver.h"

#include <QHBoxLayout>
#include <QImage>
#include <QTest>

#include <memory>

using namespace Ostrane::Controls;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

// A pill row: a button, a text and a separator straight in the content
// panel, the held value group (caption, number and a button of its own)
// and a second group.
struct Pill
{
    QWidget Host;
    PillContentPanel* Content = nullptr;
    ContinuousBorder* Capsule = nullptr;
    PillParts::FineTexts Fine;

    Pill()
    {
        Ostrane::Themes::PillStyles::IncludeInto(&Host);
        Content = new PillContentPanel(2);
        QHBoxLayout* row = Content->Row();
        auto* direct = new StyledButton;
        direct->setObjectName(QStringLiteral("Direct"));
        direct->SetContent(PillParts::Text(QStringLiteral("+"), QStringLiteral("pillValue")));
        direct->setFixedSize(20, 20);
        row->addWidget(direct);
        row->addWidget(PillParts::Text(QStringLiteral("7"), QStringLiteral("pillValue"), QStringLiteral("Text")));
        ContinuousBorder* separator = PillParts::Separator(QStringLiteral("Sep"));
        separator->SetBackground(QColor::fromRgba(0x33FFFFFF));
        row->addWidget(separator);
        auto* nested = new StyledButton;
        nested->setObjectName(QStringLiteral("Nested"));
        nested->setFixedSize(12, 12);
        row->addWidget(PillParts::ValueGroup(
            QStringLiteral("Group"),
            {PillParts::Text(QStringLiteral("圆角"), QStringLiteral("pillLabel"), QStringLiteral("Caption")),
             PillParts::Text(QStringLiteral("40"), QStringLiteral("pillValue"), QStringLiteral("Value")), nested},
            QString()));
        row->addWidget(PillParts::ValueGroup(QStringLiteral("Other"), QStringLiteral("宽"),
                                             PillParts::Text(QStringLiteral("2"), QStringLiteral("pillValue")),
                                             QString()));
        Capsule = PillParts::Capsule(&Host, Content);
        Fine = PillParts::FineLayer(&Host);
        StyleClasses::RestyleDescendants(&Host);
        Host.resize(Capsule->sizeHint() + QSize(20, 10));
        Capsule->setGeometry(QRect(QPoint(10, 5), Capsule->sizeHint()));
        Host.move(40, 40);
        // Shown, as on the toolbar: a hidden border takes a new opacity at once.
        Host.show();
    }

    template<typename T = QWidget> T* Part(const QString& name) const { return Host.findChild<T*>(name); }

    ContinuousBorder* Chip(const QString& group) const
    {
        for (auto* border : Part(group)->findChildren<ContinuousBorder*>()) {
            if (StyleClasses::Has(border, QStringLiteral("pillChip")))
                return border;
        }
        return nullptr;
    }

    double Own(const QWidget* widget) const
    {
        const StyledOpacity* own = StyledOpacity::Find(widget);
        return own != nullptr ? own->Value() : 1.0;
    }

    void Hold(bool on)
    {
        StyleClasses::Set(Part(QStringLiteral("Group")), QStringLiteral("active"), on);
        StyleClasses::Set(Content, QStringLiteral("fineDim"), on);
    }

    QImage Rendered()
    {
        QImage image(Host.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        Host.render(&image);
        return image;
    }

    QColor PixelAt(const QWidget* widget, QPoint local) { return Rendered().pixelColor(widget->mapTo(&Host, local)); }
};

std::unique_ptr<Tamrix::Test::ManualAnimationDriver> Clock;

bool Near(double actual, double expected)
{
    return std::abs(actual - expected) < 0.02;
}

} // namespace

class tst_PillStyles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Clock = std::make_unique<Tamrix::Test::ManualAnimationDriver>(); }
    void cleanupTestCase() { Clock.reset(); }
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }

    void fineAdjustmentFadesTheRest_data();
    void fineAdjustmentFadesTheRest();
    void withoutAnActiveGroupEveryDirectChildDims();
    void hoverLightsTheChipUnlessHeld();
    void looks_data();
    void looks();
};

void tst_PillStyles::fineAdjustmentFadesTheRest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("atOnce");
    QTest::addColumn<double>("halfway");
    QTest::addColumn<double>("held");
    // Direct children glide over 150 ms; the held group stays; its caption
    // and number go at once; a button inside the group is no direct child.
    QTest::newRow("button in the panel") << u"Direct"_qs << 1.0 << 0.56 << 0.12;
    QTest::newRow("text in the panel") << u"Text"_qs << 1.0 << 0.56 << 0.12;
    QTest::newRow("separator") << u"Sep"_qs << 1.0 << 0.56 << 0.12;
    QTest::newRow("other group") << u"Other"_qs << 1.0 << 0.56 << 0.12;
    QTest::newRow("held group") << u"Group"_qs << 1.0 << 1.0 << 1.0;
    QTest::newRow("held caption") << u"Caption"_qs << 0.0 << 0.0 << 0.0;
    QTest::newRow("held number") << u"Value"_qs << 0.0 << 0.0 << 0.0;
    QTest::newRow("button in the group") << u"Nested"_qs << 1.0 << 1.0 << 1.0;
}

void tst_PillStyles::fineAdjustmentFadesTheRest()
{
    QFETCH(QString, name);
    QFETCH(double, atOnce);
    QFETCH(double, halfway);
    QFETCH(double, held);
    Pill pill;
    QWidget* part = pill.Part(name);
    QVERIFY(part);
    QCOMPARE(pill.Own(part), 1.0);
    pill.Hold(true);
    QVERIFY2(Near(pill.Own(part), atOnce), qPrintable(QString::number(pill.Own(part))));
    Clock->Advance(75);
    QVERIFY2(Near(pill.Own(part), halfway), qPrintable(QString::number(pill.Own(part))));
    Clock->Advance(75);
    QVERIFY2(Near(pill.Own(part), held), qPrintable(QString::number(pill.Own(part))));
    // The end of the adjustment fades back; caption and number return at once.
    pill.Hold(false);
    QVERIFY(Near(pill.Own(part), name == u"Caption" || name == u"Value" ? 1.0 : held));
    Clock->Advance(150);
    QCOMPARE(pill.Own(part), 1.0);
}

void tst_PillStyles::withoutAnActiveGroupEveryDirectChildDims()
{
    Pill pill;
    StyleClasses::Set(pill.Content, QStringLiteral("fineDim"));
    Clock->Advance(150);
    for (const char* name : {"Direct", "Text", "Sep", "Group", "Other"})
        QVERIFY2(Near(pill.Own(pill.Part(QString::fromLatin1(name))), 0.12), name);
    // What lies inside a dimmed group paints dimmed with it.
    QVERIFY(Near(StyledOpacity::Effective(pill.Part(QStringLiteral("Value"))), 0.12));
    QCOMPARE(pill.Own(pill.Part(QStringLiteral("Value"))), 1.0);
}

void tst_PillStyles::hoverLightsTheChipUnlessHeld()
{
    Pill pill;
    QWidget* group = pill.Part(QStringLiteral("Group"));
    ContinuousBorder* chip = pill.Chip(QStringLiteral("Group"));
    QVERIFY(chip);
    QCOMPARE(group->cursor().shape(), Qt::SizeHorCursor);
    QCOMPARE(pill.Own(chip), 0.0);
    QCursor::setPos(0, 0);
    pill.Host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pill.Host));
    QTest::mouseMove(group, group->rect().center());
    QTRY_VERIFY(group->underMouse());
    Clock->Advance(60);
    QVERIFY2(Near(pill.Own(chip), 0.5), qPrintable(QString::number(pill.Own(chip))));
    Clock->Advance(60);
    QCOMPARE(pill.Own(chip), 1.0);
    // Held, the chip goes under the pointer too, over its own 120 ms.
    pill.Hold(true);
    Clock->Advance(60);
    QVERIFY(Near(pill.Own(chip), 0.5));
    Clock->Advance(60);
    QCOMPARE(pill.Own(chip), 0.0);
    pill.Hold(false);
    Clock->Advance(120);
    QCOMPARE(pill.Own(chip), 1.0);
    QTest::mouseMove(&pill.Host, QPoint(1, 1));
    QTRY_VERIFY(!group->underMouse());
    Clock->Advance(120);
    QCOMPARE(pill.Own(chip), 0.0);
}

void tst_PillStyles::looks_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("separator"); // grey level over the black capsule
    for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
        const char* name = variant == ThemeVariant::Light ? "light" : "dark";
        QTest::addRow("%s at rest", name) << variant << false << 0x33;
        QTest::addRow("%s held", name) << variant << true << qRound(0x33 * 0.12);
    }
}

void tst_PillStyles::looks()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(bool, held);
    QFETCH(int, separator);
    ThemeResolver::Instance().SetActualVariant(variant);
    Pill pill;
    pill.Hold(held);
    Clock->Advance(150);
    QWidget* sep = pill.Part(QStringLiteral("Sep"));
    const QColor line = pill.PixelAt(sep, QPoint(0, sep->height() / 2));
    QVERIFY2(std::abs(line.red() - separator) <= 2 && line.red() == line.blue(),
             qPrintable(line.name(QColor::HexArgb)));
    QCOMPARE(pill.PixelAt(pill.Capsule, QPoint(4, pill.Capsule->height() / 2)), QColor(Qt::black));

    // The texts stay white in both variants: the brightest pixel of the number.
    if (!held) {
        const QImage image = pill.Rendered();
        const auto* value = pill.Part<TextBlock>(QStringLiteral("Text"));
        const QRect area(value->mapTo(&pill.Host, QPoint()), value->size());
        int brightest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() == c.green() && c.green() == c.blue())
                    brightest = std::max(brightest, c.red());
            }
        }
        QVERIFY2(brightest >= 0xF0, qPrintable(QString::number(brightest)));
    }
    QCOMPARE(pill.Part<TextBlock>(QStringLiteral("Caption"))->ResolvedForeground().rgba(), 0xB8FFFFFFu);
    QCOMPARE(pill.Part<TextBlock>(QStringLiteral("Value"))->ResolvedForeground().rgba(), 0xFFFFFFFFu);
    QCOMPARE(pill.Part<TextBlock>(QStringLiteral("Value"))->font().weight(), QFont::DemiBold);
    QVERIFY(pill.Part(QStringLiteral("Value"))->minimumWidth() >= 20);

    // The scale: two steps away, one step away and the value itself.
    const QColor accent = ThemeResolver::Instance().ResolveBrush(u"OztAccentBrush"_qs, variant)->color();
    const struct
    {
        TextBlock* Text;
        int Size;
        QColor Colour;
    } scale[] = {{pill.Fine.MinusTwo, 13, QColor::fromRgba(0x5CFFFFFF)},
                 {pill.Fine.MinusOne, 16, QColor::fromRgba(0x99FFFFFF)},
                 {pill.Fine.Current, 24, accent},
                 {pill.Fine.PlusOne, 16, QColor::fromRgba(0x99FFFFFF)},
                 {pill.Fine.PlusTwo, 13, QColor::fromRgba(0x5CFFFFFF)}};
    for (const auto& step : scale) {
        QCOMPARE(step.Text->font().pixelSize(), step.Size);
        QCOMPARE(step.Text->font().weight(), QFont::DemiBold);
        QCOMPARE(step.Text->ResolvedForeground(), step.Colour);
    }
}

QTEST_MAIN(tst_PillStyles)
#include "tst_PillStyles.moc"
