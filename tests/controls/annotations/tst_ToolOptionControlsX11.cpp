// Real pointer input through the X server on each tool option control.

#include "controls/ContinuousBorder.h"
#include "controls/MenuEntry.h"
#include "controls/Slider.h"
#include "controls/StyledButton.h"
#include "controls/ToolPopup.h"
#include "controls/annotations/AnnotationColorControl.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/BlurIntensityControl.h"
#include "controls/annotations/BrushOpacityControl.h"
#include "controls/annotations/CounterOptionsControl.h"
#include "controls/annotations/NotchedSlider.h"
#include "controls/annotations/ShapeFillControl.h"
#include "controls/annotations/SpotlightOptionsControl.h"
#include "controls/annotations/StrokeThicknessControl.h"
#include "controls/annotations/WatermarkOptionsControl.h"
#include "support/PlacedWindow.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Ostrane::Controls;
using Ostrane::Core::Capture::WatermarkPosition;
using Ostrane::Core::Capture::Annotations::BlurMode;

namespace {

// The window manager maps and activates windows in its own time, which on a
// busy machine can be well beyond QTest's default of 5 s.
constexpr int GenerousMs = 20'000;

QStringList MoveArguments(QWidget* widget, QPoint local)
{
    const QPoint global = widget->mapToGlobal(local);
    return {u"mousemove"_qs, QString::number(global.x()), QString::number(global.y())};
}

// The server takes the move and the click in order.
bool MoveTo(QWidget* widget, QPoint local)
{
    return Tamrix::Test::RunXdotool(MoveArguments(widget, local));
}

bool ClickAt(QWidget* widget, QPoint local, int button = 1)
{
    return Tamrix::Test::RunXdotool(MoveArguments(widget, local) + QStringList{u"click"_qs, QString::number(button)});
}

bool Click(QWidget* widget, int button = 1)
{
    return ClickAt(widget, widget->rect().center(), button);
}

// Counts right-button releases that reach a widget.
class RightReleases : public QObject
{
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            ++Count;
        return false;
    }
};

} // namespace

class tst_ToolOptionControlsX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void presetsAndCustomColour();
    void thicknessWheel();
    void compactSliderTapAndDrag();
    void modeButtonsAndFill();
    void spotlightWheel();
    void toolButton();
    void notchedSlider();
    void counterStyleBar();
    void watermarkPositionMenu();
    void popupBeyondTheWindowIsAToolWindow();

private:
    QWidget m_window;
    AnnotationColorControl* m_color = nullptr;
    StrokeThicknessControl* m_thickness = nullptr;
    BrushOpacityControl* m_opacity = nullptr;
    BlurIntensityControl* m_blur = nullptr;
    ShapeFillControl* m_fill = nullptr;
    SpotlightOptionsControl* m_spotlight = nullptr;
    AnnotationToolButton* m_tool = nullptr;
    NotchedSlider* m_notched = nullptr;
    CounterOptionsControl* m_counter = nullptr;
    WatermarkOptionsControl* m_watermark = nullptr;
};

void tst_ToolOptionControlsX11::initTestCase()
{
    auto* layout = new QVBoxLayout(&m_window);
    m_color = new AnnotationColorControl;
    m_thickness = new StrokeThicknessControl;
    m_opacity = new BrushOpacityControl;
    m_blur = new BlurIntensityControl;
    m_fill = new ShapeFillControl;
    m_spotlight = new SpotlightOptionsControl;
    m_tool = new AnnotationToolButton;
    m_tool->SetToolKey(u"arrow"_qs);
    m_notched = new NotchedSlider;
    m_notched->SetShowInput(false);
    m_notched->SetCellCount(10);
    m_notched->setFixedWidth(200);
    m_counter = new CounterOptionsControl;
    m_watermark = new WatermarkOptionsControl;
    for (QWidget* control : std::initializer_list<QWidget*>{m_color, m_thickness, m_opacity, m_blur, m_fill,
                                                            m_spotlight, m_tool, m_notched, m_counter, m_watermark})
        layout->addWidget(control, 0, Qt::AlignLeft);
    layout->addStretch();
    m_window.resize(900, 700);
    Tamrix::Test::KeepPositionTrue(&m_window);
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window, GenerousMs));
    QVERIFY(QTest::qWaitForWindowActive(&m_window, GenerousMs));
    QVERIFY(Tamrix::Test::WaitUntilPlaced(&m_window));
}

void tst_ToolOptionControlsX11::presetsAndCustomColour()
{
    QSignalSpy selected(m_color, &AnnotationColorControl::ColorSelected);
    QSignalSpy custom(m_color, &AnnotationColorControl::CustomColorRequested);
    QVERIFY(Click(m_color->PresetButtons()[1]));
    QVERIFY(Click(m_color->PresetButtons()[1]));
    QTRY_COMPARE(selected.size(), 2);
    QCOMPARE(selected.last().first().value<QColor>().rgba(), 0xFFFFCC00u);
    QVERIFY(Click(m_color->CustomButton()));
    QTRY_COMPARE(custom.size(), 1);
}

void tst_ToolOptionControlsX11::thicknessWheel()
{
    m_thickness->SizeSlider()->SetValue(45);
    QSignalSpy adjusted(m_thickness, &StrokeThicknessControl::WheelAdjusted);
    QVERIFY(Click(m_thickness->WheelHost(), 4));
    QTRY_COMPARE(adjusted.size(), 1);
    QCOMPARE(m_thickness->SizeSlider()->Value(), 45.0);
    m_thickness->SizeSlider()->SetValue(2.5);
    QVERIFY(Click(m_thickness->WheelHost(), 4));
    QTRY_COMPARE(adjusted.size(), 2);
    QCOMPARE(m_thickness->SizeSlider()->Value(), 4.0);
    m_thickness->SizeSlider()->SetValue(2.5);
    QVERIFY(Click(m_thickness->WheelHost(), 5));
    QTRY_COMPARE(adjusted.size(), 3);
    QCOMPARE(m_thickness->SizeSlider()->Value(), 2.0);
}

void tst_ToolOptionControlsX11::compactSliderTapAndDrag()
{
    Slider* slider = m_opacity->OpacitySlider();
    QSignalSpy changed(slider, &Slider::ValueChanged);
    // The left end of the track: the thumb's centre lands on the minimum.
    QVERIFY(ClickAt(slider, QPoint(8, slider->height() / 2)));
    QTRY_COMPARE(slider->Value(), 5.0);
    // Press on the track and drag to the right end.
    QVERIFY(MoveTo(slider, QPoint(30, slider->height() / 2)));
    QVERIFY(Tamrix::Test::RunXdotool({u"mousedown"_qs, u"1"_qs}));
    QTRY_VERIFY(slider->Value() > 5.0);
    QVERIFY(MoveTo(slider, QPoint(slider->width() + 40, slider->height() / 2)));
    QTRY_COMPARE(slider->Value(), 100.0);
    QVERIFY(Tamrix::Test::RunXdotool({u"mouseup"_qs, u"1"_qs}));
    // A right click on the track moves nothing.
    const int before = changed.size();
    RightReleases releases;
    slider->installEventFilter(&releases);
    QVERIFY(ClickAt(slider, QPoint(10, slider->height() / 2), 3));
    QTRY_COMPARE(releases.Count, 1);
    slider->removeEventFilter(&releases);
    QCOMPARE(slider->Value(), 100.0);
    QCOMPARE(changed.size(), before);
}

void tst_ToolOptionControlsX11::modeButtonsAndFill()
{
    QSignalSpy mode(m_blur, &BlurIntensityControl::ModeChanged);
    QVERIFY(Click(m_blur->BlurButton()));
    QTRY_COMPARE(mode.size(), 1);
    QCOMPARE(m_blur->Mode(), BlurMode::Blur);
    QSignalSpy fill(m_fill, &ShapeFillControl::FillChanged);
    QVERIFY(Click(m_fill->FillCheck()));
    QTRY_COMPARE(fill.size(), 1);
    QVERIFY(m_fill->FillRow()->isEnabled());
}

void tst_ToolOptionControlsX11::spotlightWheel()
{
    QSignalSpy adjusted(m_spotlight, &SpotlightOptionsControl::StrokeAdjusted);
    QVERIFY(Click(m_spotlight->StrokeHost(), 4));
    QTRY_COMPARE(adjusted.size(), 1);
    QCOMPARE(m_spotlight->StrokeSlider()->Value(), 4.0);
    QSignalSpy kind(m_spotlight, &SpotlightOptionsControl::KindChanged);
    QVERIFY(Click(m_spotlight->CircleButton()));
    QTRY_COMPARE(kind.size(), 1);
}

void tst_ToolOptionControlsX11::toolButton()
{
    QSignalSpy clicked(m_tool, &QAbstractButton::clicked);
    QVERIFY(Click(m_tool));
    QTRY_COMPARE(clicked.size(), 1);
}

void tst_ToolOptionControlsX11::notchedSlider()
{
    QWidget* row = m_notched->CellsHost();
    QVERIFY(ClickAt(row, QPoint(row->width() * 34 / 100, 10)));
    QTRY_COMPARE(m_notched->Value(), 30.0);
}

void tst_ToolOptionControlsX11::counterStyleBar()
{
    QSignalSpy styled(m_counter, &CounterOptionsControl::StyleChanged);
    QVERIFY(Click(m_counter->BtnStyle()));
    QTRY_VERIFY(m_counter->IsStyleBarOpen() && m_counter->IsPinned());
    QWidget* cell = m_counter->Cells()[5];
    QTRY_VERIFY(cell->isVisible());
    QVERIFY(Click(cell));
    QVERIFY(Click(cell));
    QTRY_COMPARE(styled.size(), 2);
    QVERIFY(m_counter->IsStyleBarOpen());
    QVERIFY(Click(m_counter->BtnStyle()));
    QTRY_VERIFY(!m_counter->IsStyleBarOpen());
}

void tst_ToolOptionControlsX11::watermarkPositionMenu()
{
    QSignalSpy changed(m_watermark, &WatermarkOptionsControl::Changed);
    QVERIFY(Click(m_watermark->BtnPosition()));
    QTRY_VERIFY(m_watermark->PositionMenu()->isVisible());
    MenuEntry* bottomRight = m_watermark->PositionItems()[static_cast<int>(WatermarkPosition::BottomRight)];
    QTRY_VERIFY(bottomRight->isVisible());
    QVERIFY(Click(bottomRight));
    QTRY_COMPARE(m_watermark->Position(), WatermarkPosition::BottomRight);
    QVERIFY(!m_watermark->SpacingRow()->isEnabled());
    QTRY_VERIFY(!m_watermark->PositionMenu()->isVisible());
    QCOMPARE(changed.size(), 1);
}

void tst_ToolOptionControlsX11::popupBeyondTheWindowIsAToolWindow()
{
    // A bar just large enough for the control: the popup opens below it.
    QWidget bar;
    bar.setWindowFlag(Qt::FramelessWindowHint);
    auto* layout = new QHBoxLayout(&bar);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* control = new WatermarkOptionsControl;
    auto* spare = new QWidget;
    spare->setFixedSize(60, 28);
    layout->addWidget(control);
    layout->addWidget(spare);
    bar.move(100, 300);
    Tamrix::Test::KeepPositionTrue(&bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, GenerousMs));
    QVERIFY(QTest::qWaitForWindowActive(&bar, GenerousMs));
    QVERIFY(Tamrix::Test::WaitUntilPlaced(&bar));
    QVERIFY(Click(control->BtnAdvanced()));
    QTRY_VERIFY(control->AdvancedPopup()->IsOpen());
    QWidget* host = control->AdvancedPopup()->Host();
    QVERIFY(host->isWindow());
    // Clicks reach the popup once the window manager has mapped it.
    QVERIFY(QTest::qWaitForWindowExposed(host, GenerousMs));
    QVERIFY(host->geometry().top() >= control->BtnAdvanced()->mapToGlobal(QPoint(0, 0)).y());
    // A press inside the popup works there and keeps it open.
    Slider* opacity = control->OpacitySlider();
    QSignalSpy opacityChanged(opacity, &Slider::ValueChanged);
    QVERIFY(ClickAt(opacity, QPoint(opacity->width() - 4, opacity->height() / 2)));
    QTRY_COMPARE(opacity->Value(), 100.0);
    QVERIFY(control->AdvancedPopup()->IsOpen());
    // A press elsewhere on the bar closes it.
    QVERIFY(Click(spare));
    QTRY_VERIFY(!control->AdvancedPopup()->IsOpen());
    QVERIFY(!host->isVisible());
}

QTEST_MAIN(tst_ToolOptionControlsX11)
#include "tst_ToolOptionControlsX11.moc"
