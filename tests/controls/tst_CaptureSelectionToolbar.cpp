#include "controls/CaptureSelectionToolbar.h"

#include "controls/PathMarkup.h"
#include "controls/SelectionModeIconGeometry.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Controls::CaptureSelectionToolbar;
using Ostrane::Controls::PathMarkup;
using Ostrane::Controls::SelectionModeIconGeometry;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::StyledPath;
using Ostrane::Core::Capture::CaptureSelectionMode;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

StyledButton* Button(CaptureSelectionToolbar& bar, const char* name)
{
    auto* button = bar.findChild<StyledButton*>(QString::fromLatin1(name));
    Q_ASSERT(button);
    return button;
}

QStringList Selected(CaptureSelectionToolbar& bar)
{
    QStringList marked;
    for (const char* name : {"BtnRectangle", "BtnFreehand", "BtnPen", "BtnFullScreen", "BtnClose"}) {
        if (StyleClasses::Has(Button(bar, name), CaptureSelectionToolbar::SelectedClass))
            marked << QString::fromLatin1(name);
    }
    return marked;
}

void Hover(QWidget* widget, bool on)
{
    if (on) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

} // namespace

class tst_CaptureSelectionToolbar : public QObject
{
    Q_OBJECT

private slots:
    void init() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void layout_data();
    void layout();
    void clicksSelectModes();
    void actionsKeepTheMark();
    void darkInALightApplication();
    void stateLooks();
    void icons_data();
    void icons();
    void rendersOffscreen();
};

void tst_CaptureSelectionToolbar::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("label");
    QTest::newRow("rectangle") << QStringLiteral("BtnRectangle")
                               << QStringList{QStringLiteral("tool"), QStringLiteral("selectionMode"),
                                              QStringLiteral("selected")}
                               << QStringLiteral("矩形选区 · 拖动框选") << QStringLiteral("矩形选区")
                               << QStringLiteral("矩形");
    QTest::newRow("freehand") << QStringLiteral("BtnFreehand")
                              << QStringList{QStringLiteral("tool"), QStringLiteral("selectionMode")}
                              << QStringLiteral("选区 · 按住鼠标描绘轮廓，松手自动闭合") << QStringLiteral("选区")
                              << QStringLiteral("选区");
    QTest::newRow("pen") << QStringLiteral("BtnPen")
                         << QStringList{QStringLiteral("tool"), QStringLiteral("selectionMode")}
                         << QStringLiteral("钢笔选区 · 点击加直线节点，拖动绘制曲线") << QStringLiteral("钢笔选区")
                         << QStringLiteral("钢笔");
    QTest::newRow("full screen") << QStringLiteral("BtnFullScreen")
                                 << QStringList{QStringLiteral("tool"), QStringLiteral("selectionAction")}
                                 << QStringLiteral("全屏截图（当前屏幕，直接完成）") << QStringLiteral("全屏截图")
                                 << QStringLiteral("全屏");
    QTest::newRow("close") << QStringLiteral("BtnClose")
                           << QStringList{QStringLiteral("toolIcon"), QStringLiteral("selectionAction")}
                           << QStringLiteral("取消截图") << QStringLiteral("取消截图") << QString();
}

void tst_CaptureSelectionToolbar::layout()
{
    QFETCH(QString, name);
    CaptureSelectionToolbar bar;
    auto* button = bar.findChild<StyledButton*>(name);
    QVERIFY(button);
    QTEST(StyleClasses::Of(button), "classes");
    QTEST(button->toolTip(), "toolTip");
    QTEST(button->accessibleName(), "accessibleName");
    QFETCH(QString, label);
    auto* text = button->findChild<QLabel*>();
    QCOMPARE(text ? text->text() : QString(), label);
    auto* icon = button->findChild<StyledPath*>();
    QVERIFY(icon);
    QCOMPARE(icon->size(), QSize(16, 16));
}

void tst_CaptureSelectionToolbar::clicksSelectModes()
{
    CaptureSelectionToolbar bar;
    bar.resize(bar.sizeHint());
    QSignalSpy changed(&bar, &CaptureSelectionToolbar::ModeChanged);
    QCOMPARE(bar.CurrentMode(), CaptureSelectionMode::Rectangle);

    QTest::mouseClick(Button(bar, "BtnPen"), Qt::LeftButton);
    QCOMPARE(bar.CurrentMode(), CaptureSelectionMode::Pen);
    QCOMPARE(Selected(bar), QStringList{QStringLiteral("BtnPen")});
    QTest::mouseClick(Button(bar, "BtnFreehand"), Qt::LeftButton);
    QCOMPARE(Selected(bar), QStringList{QStringLiteral("BtnFreehand")});
    // The marked button again raises the event again.
    QTest::mouseClick(Button(bar, "BtnFreehand"), Qt::LeftButton);
    QTest::mouseClick(Button(bar, "BtnRectangle"), Qt::LeftButton);
    QCOMPARE(Selected(bar), QStringList{QStringLiteral("BtnRectangle")});
    QCOMPARE(changed.size(), 4);
    QCOMPARE(changed[0][0].value<CaptureSelectionMode>(), CaptureSelectionMode::Pen);
    QCOMPARE(changed[1][0].value<CaptureSelectionMode>(), CaptureSelectionMode::Freehand);
    QCOMPARE(changed[2][0].value<CaptureSelectionMode>(), CaptureSelectionMode::Freehand);
    QCOMPARE(changed[3][0].value<CaptureSelectionMode>(), CaptureSelectionMode::Rectangle);

    bar.SelectMode(CaptureSelectionMode::Rectangle);
    QCOMPARE(changed.size(), 5);
}

void tst_CaptureSelectionToolbar::actionsKeepTheMark()
{
    CaptureSelectionToolbar bar;
    bar.SelectMode(CaptureSelectionMode::Pen);
    QSignalSpy full(&bar, &CaptureSelectionToolbar::FullScreenRequested);
    QSignalSpy cancel(&bar, &CaptureSelectionToolbar::CancelRequested);
    QSignalSpy changed(&bar, &CaptureSelectionToolbar::ModeChanged);
    QTest::mouseClick(Button(bar, "BtnFullScreen"), Qt::LeftButton);
    QTest::mouseClick(Button(bar, "BtnClose"), Qt::LeftButton);
    QCOMPARE(full.size(), 1);
    QCOMPARE(cancel.size(), 1);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(Selected(bar), QStringList{QStringLiteral("BtnPen")});
}

void tst_CaptureSelectionToolbar::darkInALightApplication()
{
    CaptureSelectionToolbar bar;
    auto* label = Button(bar, "BtnPen")->findChild<QLabel*>();
    auto* icon = Button(bar, "BtnPen")->findChild<StyledPath*>();
    // Toolbar text and icons take the workspace text colour of the dark look.
    QCOMPARE(label->palette().color(QPalette::WindowText).rgba(), 0xFFF3F0FAu);
    QCOMPARE(icon->Fill().color().rgba(), 0xFFF3F0FAu);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(label->palette().color(QPalette::WindowText).rgba(), 0xFFF3F0FAu);
    // Outside the bar the application's look holds.
    QWidget outside;
    QCOMPARE(ThemeResolver::Instance().ResolveBrush(&outside, QStringLiteral("OztIconBrush"))->color().rgba(),
             0xFFFFFFFFu);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QCOMPARE(ThemeResolver::Instance().ResolveBrush(&outside, QStringLiteral("OztIconBrush"))->color().rgba(),
             0xFF222222u);
}

void tst_CaptureSelectionToolbar::stateLooks()
{
    CaptureSelectionToolbar bar;
    StyledButton* rectangle = Button(bar, "BtnRectangle");
    StyledButton* pen = Button(bar, "BtnPen");
    StyledButton* close = Button(bar, "BtnClose");
    const auto background = [](StyledButton* b) { return b->Background().color().rgba(); };
    QCOMPARE(background(rectangle), 0x1FFFFFFFu); // selected
    QCOMPARE(rectangle->BorderBrush().color().rgba(), 0x38FFFFFFu);
    QCOMPARE(background(pen), 0x00FFFFFFu);            // resting: transparent
    QCOMPARE(rectangle->CornerRadius().TopLeft, 14.0); // toolbar sheet
    QCOMPARE(rectangle->height(), 28);

    Hover(pen, true);
    QCOMPARE(background(pen), 0x14FFFFFFu);
    Hover(pen, false);
    QCOMPARE(background(pen), 0x00FFFFFFu);
    Hover(rectangle, true);
    QCOMPARE(background(rectangle), 0x2BFFFFFFu); // selected under the pointer
    Hover(close, true);
    QCOMPARE(background(close), 0x14FFFFFFu);
    QTest::mousePress(close, Qt::LeftButton);
    QCOMPARE(background(close), 0x2BFFFFFFu);
    QTest::mouseRelease(close, Qt::LeftButton);
    QCOMPARE(close->size(), QSize(36, 28)); // 28 wide with its margins
}

void tst_CaptureSelectionToolbar::icons_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<QPointF>("filled");
    QTest::addColumn<QPointF>("hole");
    QTest::newRow("rectangle frame") << 0 << QPointF(4, 12) << QPointF(12, 12);
    QTest::newRow("full screen brackets") << 1 << QPointF(4, 4) << QPointF(12, 12);
    QTest::newRow("pen nib") << 2 << QPointF(3, 20) << QPointF(12, 8);
    QTest::newRow("lasso") << 3 << QPointF(3, 10) << QPointF(12, 10);
}

void tst_CaptureSelectionToolbar::icons()
{
    QFETCH(int, icon);
    QFETCH(QPointF, filled);
    QFETCH(QPointF, hole);
    const QPainterPath paths[] = {SelectionModeIconGeometry::RectangleIcon(),
                                  SelectionModeIconGeometry::FullScreenIcon(), SelectionModeIconGeometry::PenIcon(),
                                  SelectionModeIconGeometry::FreehandIcon()};
    const QPainterPath& path = paths[icon];
    QCOMPARE(path.fillRule(), Qt::OddEvenFill);
    QVERIFY(path.contains(filled));
    QVERIFY(!path.contains(hole));
    QVERIFY(QRectF(0, 0, 24, 24).contains(path.boundingRect()));
}

void tst_CaptureSelectionToolbar::rendersOffscreen()
{
    QVERIFY(!PathMarkup::Parse(QStringLiteral("M1,1 L")));
    QVERIFY(!PathMarkup::Parse(QStringLiteral("1,1")));
    // The arc of the nib: a half turn of radius 2 from (9.2,13.39).
    const QPainterPath arc = *PathMarkup::Parse(QStringLiteral("M9.2,13.39 A2,2 0 1 1 10.61,14.8"));
    QVERIFY(std::abs(arc.pointAtPercent(1).x() - 10.61) < 1e-6);
    QVERIFY(arc.boundingRect().width() > 3);

    CaptureSelectionToolbar bar;
    bar.resize(bar.sizeHint());
    QVERIFY(bar.width() > 300);
    QCOMPARE(bar.height() >= 42, true);
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        bar.Render(painter);
    }
    // The dark glass of the bar, between two buttons' edges.
    const QRgb glass = image.pixel(bar.width() / 2, 3);
    QVERIFY2(qAlpha(glass) > 200 && qRed(glass) < 60, qPrintable(QString::number(glass, 16)));
}

QTEST_MAIN(tst_CaptureSelectionToolbar)
#include "tst_CaptureSelectionToolbar.moc"
