#include "controls/MenuEntry.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "controls/annotations/ArrowHeadStyleMenu.h"
#include "controls/annotations/ArrowHeadSwatch.h"
#include "controls/annotations/CounterOptionsControl.h"
#include "controls/annotations/CounterSwatch.h"
#include "core/settings/AppSettings.h"

#include "WheelEvents.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Ostrane::Controls;
using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Core::AppSettings;

namespace {

// Timers that run only when the test says so.
struct ManualTimers
{
    struct Pending
    {
        std::chrono::milliseconds Delay;
        std::function<void()> Tick;
    };

    std::vector<std::weak_ptr<Pending>> Started;

    CounterOptionsControl::TimerStarter Starter()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> tick) {
            auto pending = std::make_shared<Pending>(Pending{delay, std::move(tick)});
            Started.push_back(pending);
            return std::shared_ptr<void>(pending);
        };
    }

    // Fires the newest live timer of this delay; false when none runs.
    bool Fire(std::chrono::milliseconds delay)
    {
        for (auto it = Started.rbegin(); it != Started.rend(); ++it) {
            if (auto pending = it->lock(); pending && pending->Delay == delay) {
                auto tick = pending->Tick;
                tick();
                return true;
            }
        }
        return false;
    }

    bool Running(std::chrono::milliseconds delay) const
    {
        return std::any_of(Started.begin(), Started.end(), [delay](const std::weak_ptr<Pending>& weak) {
            const auto pending = weak.lock();
            return pending && pending->Delay == delay;
        });
    }
};

class Fixture
{
public:
    Fixture()
        : Control(new CounterOptionsControl(nullptr, Timers.Starter()))
    {
        Window.resize(800, 400);
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(Control);
        layout->addStretch();
        Window.show();
        QApplication::setActiveWindow(&Window);
    }

    ManualTimers Timers;
    QWidget Window;
    CounterOptionsControl* Control;
};

int OnCell(const CounterOptionsControl& control)
{
    int on = -1;
    for (int i = 0; i < 7; ++i) {
        if (StyleClasses::Has(control.Cells()[static_cast<size_t>(i)], u"on"_qs)) {
            if (on >= 0)
                return -2;
            on = i;
        }
    }
    return on;
}

} // namespace

class tst_CounterOptionsControl : public QObject
{
    Q_OBJECT

private slots:
    void newControlShowsTheDefaults();
    void pinnedBarRaisesOnEveryCellClick();
    void hoverOpensAndClosesOnTheTimers();
    void currentSerialKindRaisesNothing();
    void startBox_data();
    void startBox();
    void escapeRestoresEvenAValidText();
    void pressElsewhereCommitsTheStartBoxFirst();
    void applyDefaults_data();
    void applyDefaults();
    void captureDefaultsWritesMemberNames();
    void radiusWheel_data();
    void radiusWheel();
    void capsuleCornerIsClamped();
    void tailHeadPick();
    void swatchesPaintThroughTheCounterPainter();
};

void tst_CounterOptionsControl::newControlShowsTheDefaults()
{
    Fixture f;
    CounterOptionsControl& c = *f.Control;
    QCOMPARE(OnCell(c), 0);
    QCOMPARE(c.TxtSerialType()->text(), u"123"_qs);
    QCOMPARE(c.StartBox()->text(), u"1"_qs);
    QCOMPARE(c.RadiusText()->text(), u"14"_qs);
    QCOMPARE(c.BtnTailHead()->toolTip(), u"引线箭头：尖锐箭头"_qs);
    QVERIFY(StyleClasses::Has(c.SerialItems()[0], u"current"_qs));
    QCOMPARE(c.Current(), CounterStyleSettings{});
    QVERIFY(!c.TailHeadSwatch()->DesignedBody());
}

void tst_CounterOptionsControl::pinnedBarRaisesOnEveryCellClick()
{
    Fixture f;
    CounterOptionsControl& c = *f.Control;
    QSignalSpy styled(&c, &CounterOptionsControl::StyleChanged);
    QTest::mouseClick(c.BtnStyle(), Qt::LeftButton);
    QVERIFY(c.IsStyleBarOpen());
    QVERIFY(c.IsPinned());
    StyledButton* cell = c.Cells()[3];
    QTest::mouseClick(cell, Qt::LeftButton);
    QTest::mouseClick(cell, Qt::LeftButton);
    QCOMPARE(styled.size(), 2);
    QVERIFY(c.IsStyleBarOpen());
    QCOMPARE(OnCell(c), 3);
    QCOMPARE(c.Current().Glyph, CounterGlyphShape::RoundedSquare);
    QCOMPARE(c.Current().Fill, CounterFillMode::Outline);
    QCOMPARE(c.CurrentSwatch()->Glyph(), CounterGlyphShape::RoundedSquare);
    // Leaving with the pointer keeps a pinned bar open; a second click closes it.
    c.OnStyleHoverExited();
    QVERIFY(!f.Timers.Running(CounterOptionsControl::CloseDelay));
    QTest::mouseClick(c.BtnStyle(), Qt::LeftButton);
    QVERIFY(!c.IsStyleBarOpen());
    QVERIFY(!c.IsPinned());
}

void tst_CounterOptionsControl::hoverOpensAndClosesOnTheTimers()
{
    Fixture f;
    CounterOptionsControl& c = *f.Control;
    c.OnStyleHoverEntered();
    QVERIFY(!c.IsStyleBarOpen());
    QVERIFY(f.Timers.Fire(CounterOptionsControl::OpenDelay));
    QVERIFY(c.IsStyleBarOpen());
    QVERIFY(!c.IsPinned());
    // Out of the button and into the bar: the close is cancelled.
    c.OnStyleHoverExited();
    QVERIFY(f.Timers.Running(CounterOptionsControl::CloseDelay));
    c.OnBarHoverEntered();
    QVERIFY(!f.Timers.Running(CounterOptionsControl::CloseDelay));
    c.OnBarHoverExited();
    QVERIFY(f.Timers.Fire(CounterOptionsControl::CloseDelay));
    QVERIFY(!c.IsStyleBarOpen());
    // Leaving before the open delay cancels the opening.
    c.OnStyleHoverEntered();
    c.OnStyleHoverExited();
    QVERIFY(!f.Timers.Running(CounterOptionsControl::OpenDelay));
    // A click on a bar opened by hover pins it.
    c.OnStyleHoverEntered();
    QVERIFY(f.Timers.Fire(CounterOptionsControl::OpenDelay));
    c.OnStyleButtonClick();
    QVERIFY(c.IsPinned());
    QVERIFY(c.IsStyleBarOpen());
    // The bar sits under the button with its arrow pointing up.
    const QPoint buttonBottom = c.BtnStyle()->mapTo(&f.Window, QPoint(0, c.BtnStyle()->height()));
    QWidget* host = c.StylePopup()->Host();
    QVERIFY(host->geometry().top() >= buttonBottom.y());
    c.CloseStylePopup();
    QVERIFY(!c.IsStyleBarOpen());
    QVERIFY(!c.IsPinned());
}

void tst_CounterOptionsControl::currentSerialKindRaisesNothing()
{
    Fixture f;
    CounterOptionsControl& c = *f.Control;
    QSignalSpy serial(&c, &CounterOptionsControl::SerialKindChanged);
    c.SerialItems()[0]->Click();
    QCOMPARE(serial.size(), 0);
    c.SerialItems()[2]->Click();
    QCOMPARE(serial.size(), 1);
    QCOMPARE(serial.first().first().value<CounterSerialKind>(), CounterSerialKind::Roman);
    QCOMPARE(c.TxtSerialType()->text(), u"ⅠⅡⅢ"_qs);
    QVERIFY(StyleClasses::Has(c.SerialItems()[2], u"current"_qs));
    QVERIFY(!StyleClasses::Has(c.SerialItems()[0], u"current"_qs));
    for (CounterSwatch* swatch : c.CellSwatches())
        QCOMPARE(swatch->SerialKind(), CounterSerialKind::Roman);
}

void tst_CounterOptionsControl::startBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::newRow("spaces around") << u" 7 "_qs << 7;
    QTest::newRow("a plus sign") << u"+5"_qs << 5;
    QTest::newRow("capped") << u"12345"_qs << 9999;
    QTest::newRow("zero restores") << u"0"_qs << 3;
    QTest::newRow("negative restores") << u"-3"_qs << 3;
    QTest::newRow("letters restore") << u"abc"_qs << 3;
    QTest::newRow("empty restores") << QString() << 3;
}

void tst_CounterOptionsControl::startBox()
{
    QFETCH(QString, typed);
    QFETCH(int, expected);
    Fixture f;
    CounterOptionsControl& c = *f.Control;
    c.SetStartValue(3);
    c.StartBox()->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return c.StartBox()->hasFocus(); }));
    c.StartBox()->clear();
    QTest::keyClicks(c.StartBox(), typed);
    QTest::keyClick(c.StartBox(), Qt::Key_Return);
    QVERIFY(!c.StartBox()->hasFocus());
    QCOMPARE(c.Current().StartValue, expected);
    QCOMPARE(c.StartBox()->text(), QString::number(expected));
}

void tst_CounterOptionsControl::escapeRestoresEvenAValidText()
{
    Fixture f;
    CounterOptionsControl& c = *f.Control;
    c.StartBox()->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return c.StartBox()->hasFocus(); }));
    c.StartBox()->clear();
    QTest::keyClicks(c.StartBox(), u"42"_qs);
    QTest::keyClick(c.StartBox(), Qt::Key_Escape);
    QVERIFY(!c.StartBox()->hasFocus());
    QCOMPARE(c.StartBox()->text(), u"1"_qs);
    QCOMPARE(c.Current().StartValue, 1);
}

void tst_CounterOptionsControl::pressElsewhereCommitsTheStartBoxFirst()
{
    Fixture f;
    CounterOptionsControl& c = *f.Control;
    c.StartBox()->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return c.StartBox()->hasFocus(); }));
    c.StartBox()->setText(u"8"_qs);
    int startSeenBySlider = 0;
    connect(c.RadiusSlider(), &Slider::ValueChanged, this, [&] { startSeenBySlider = c.Current().StartValue; });
    QTest::mousePress(c.RadiusSlider(), Qt::LeftButton, {}, QPoint(70, 14));
    QCOMPARE(startSeenBySlider, 8);
    QVERIFY(!c.StartBox()->hasFocus());
    QTest::mouseRelease(c.RadiusSlider(), Qt::LeftButton, {}, QPoint(70, 14));
    // A press inside the box keeps it editing.
    c.StartBox()->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return c.StartBox()->hasFocus(); }));
    QTest::mousePress(c.StartBox(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(c.StartBox()->hasFocus());
}

void tst_CounterOptionsControl::applyDefaults_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<double>("corner");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("cell");
    QTest::addColumn<CounterSerialKind>("expectedSerial");
    QTest::addColumn<double>("expectedCorner");
    QTest::addColumn<double>("expectedRadius");

    QTest::newRow("fill none gives cell 6") << true << u"letter"_qs << u"Capsule"_qs << u"None"_qs << 50.0 << 20.0 << 6
                                            << CounterSerialKind::Letter << 50.0 << 20.0;
    QTest::newRow("remember off keeps only the radius")
        << false << u"Letter"_qs << u"Capsule"_qs << u"Outline"_qs << 50.0 << 30.0 << 0 << CounterSerialKind::Number
        << 100.0 << 30.0;
    QTest::newRow("numbers and clamps") << true << u"3"_qs << u"RoundedSquare"_qs << u"Solid"_qs << -5.0 << 200.0 << 2
                                        << CounterSerialKind::Chinese << 0.0 << 80.0;
    QTest::newRow("names that do not parse") << true << u"Hex"_qs << u"Star"_qs << u"Glass"_qs << 150.0 << 2.0 << 0
                                             << CounterSerialKind::Number << 100.0 << 8.0;
}

void tst_CounterOptionsControl::applyDefaults()
{
    QFETCH(bool, remember);
    QFETCH(QString, serial);
    QFETCH(QString, glyph);
    QFETCH(QString, fill);
    QFETCH(double, corner);
    QFETCH(double, radius);
    QFETCH(int, cell);
    QFETCH(CounterSerialKind, expectedSerial);
    QFETCH(double, expectedCorner);
    QFETCH(double, expectedRadius);
    Fixture f;
    CounterOptionsControl& c = *f.Control;
    c.SetStartValue(40);
    AppSettings settings;
    settings.CounterRememberStyle = remember;
    settings.CounterSerial = serial;
    settings.CounterGlyph = glyph;
    settings.CounterFill = fill;
    settings.CounterCapsuleCorner = corner;
    settings.CounterRadius = radius;
    settings.CounterTailHead = u"diamond"_qs;
    settings.AnnotationColor = static_cast<int>(0xFF112233u);
    QSignalSpy serialChanged(&c, &CounterOptionsControl::SerialKindChanged);
    QSignalSpy styled(&c, &CounterOptionsControl::StyleChanged);
    QSignalSpy tail(&c, &CounterOptionsControl::TailHeadChanged);
    c.ApplyDefaults(&settings);
    QCOMPARE(serialChanged.size() + styled.size() + tail.size(), 0);
    QCOMPARE(OnCell(c), cell);
    QCOMPARE(c.Current().Serial, expectedSerial);
    QCOMPARE(c.CapsuleCorner(), static_cast<float>(expectedCorner));
    QCOMPARE(c.RadiusSlider()->Value(), expectedRadius);
    QCOMPARE(c.RadiusText()->text(), QLocale().toString(static_cast<int>(expectedRadius)));
    QCOMPARE(c.Current().StartValue, 1);
    QCOMPARE(c.Current().TailHead, remember ? ArrowAnnotationStyle::Diamond : ArrowAnnotationStyle::Sharp);
    QCOMPARE(c.CurrentSwatch()->Color().rgba(), 0xFF112233u);
    if (cell == 6) {
        QCOMPARE(c.Current().Glyph, CounterGlyphShape::Circle);
        QCOMPARE(c.Current().Fill, CounterFillMode::None);
    }
}

void tst_CounterOptionsControl::captureDefaultsWritesMemberNames()
{
    Fixture f;
    CounterOptionsControl& c = *f.Control;
    c.SyncStyleFromShape(CounterGlyphShape::Capsule, CounterFillMode::Outline, ArrowAnnotationStyle::Ring);
    c.SelectSerial(CounterSerialKind::Letter);
    c.RadiusSlider()->SetValue(12.5);
    c.SetCapsuleCorner(40);
    AppSettings settings;
    c.CaptureDefaults(&settings);
    QCOMPARE(settings.CounterSerial, u"Letter"_qs);
    QCOMPARE(settings.CounterGlyph, u"Capsule"_qs);
    QCOMPARE(settings.CounterFill, u"Outline"_qs);
    QCOMPARE(settings.CounterTailHead, u"Ring"_qs);
    QCOMPARE(settings.CounterRadius, 12.5);
    QCOMPARE(settings.CounterCapsuleCorner, 40.0);
    c.CaptureDefaults(nullptr);
    c.ApplyDefaults(nullptr);
    QCOMPARE(c.RadiusSlider()->Value(), 14.0);
    QCOMPARE(c.Current(), CounterStyleSettings{});
}

void tst_CounterOptionsControl::radiusWheel_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<double>("expected");
    QTest::newRow("up") << 14.0 << 120 << false << 16.0;
    QTest::newRow("up with shift") << 14.0 << 120 << true << 22.0;
    QTest::newRow("at the maximum") << 80.0 << 120 << false << 80.0;
    QTest::newRow("12.5 rounds to 12 first") << 12.5 << 120 << false << 14.0;
    QTest::newRow("down") << 14.0 << -120 << false << 12.0;
}

void tst_CounterOptionsControl::radiusWheel()
{
    QFETCH(double, start);
    QFETCH(int, delta);
    QFETCH(bool, shift);
    QFETCH(double, expected);
    Fixture f;
    CounterOptionsControl& c = *f.Control;
    c.RadiusSlider()->SetValue(start);
    QVERIFY(SendWheel(c.RadiusSlider(), QPoint(0, delta), {}, shift ? Qt::ShiftModifier : Qt::NoModifier));
    QCOMPARE(c.RadiusSlider()->Value(), expected);
    QVERIFY(!SendWheel(c.RadiusSlider(), QPoint()));
}

void tst_CounterOptionsControl::capsuleCornerIsClamped()
{
    Fixture f;
    f.Control->SetCapsuleCorner(150);
    QCOMPARE(f.Control->CapsuleCorner(), 100.0f);
    f.Control->SetCapsuleCorner(-5);
    QCOMPARE(f.Control->CapsuleCorner(), 0.0f);
}

void tst_CounterOptionsControl::tailHeadPick()
{
    Fixture f;
    CounterOptionsControl& c = *f.Control;
    QSignalSpy tail(&c, &CounterOptionsControl::TailHeadChanged);
    c.TailHeadMenu()->Items()[9]->Click();
    QCOMPARE(tail.size(), 1);
    QCOMPARE(c.Current().TailHead, ArrowAnnotationStyle::Dot);
    QCOMPARE(c.TailHeadSwatch()->HeadStyle(), ArrowAnnotationStyle::Dot);
    QCOMPARE(c.BtnTailHead()->toolTip(), u"引线箭头：实心圆点"_qs);
    QVERIFY(c.TailHeadMenu()->Swatches()[9]->IsCurrent());
    c.SyncStyleFromShape(CounterGlyphShape::Circle, CounterFillMode::Solid, ArrowAnnotationStyle::Notch);
    QCOMPARE(tail.size(), 1);
    QCOMPARE(c.BtnTailHead()->toolTip(), u"引线箭头：凹口箭头"_qs);
}

void tst_CounterOptionsControl::swatchesPaintThroughTheCounterPainter()
{
    CounterSwatch swatch;
    swatch.resize(20, 20);
    swatch.SetRadius(9);
    swatch.SetColor(QColor::fromRgba(0xFFFF0000));
    const int before = swatch.RepaintRequests();
    swatch.SetRadius(9.005);
    swatch.SetRadius(3);
    swatch.SetColor(QColor::fromRgba(0xFFFF0000));
    QCOMPARE(swatch.RepaintRequests(), before + 1);
    QCOMPARE(swatch.Radius(), 8.0);
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    swatch.Render(painter);
    painter.end();
    // A solid red disc around the centre (the white label aside).
    const QRgb disc = image.pixel(10, 4);
    QVERIFY(qAlpha(disc) == 255 && qRed(disc) > 230 && qGreen(disc) < 40 && qBlue(disc) < 40);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

QTEST_MAIN(tst_CounterOptionsControl)
#include "tst_CounterOptionsControl.moc"
