#include "windows/recording/RecordWindowAlpha.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

using Ostrane::Windows::RecordWindowAlpha;

namespace {

const QRect Area(100, 100, 120, 90);
const QRgb Opaque = qRgb(200, 40, 40);

QImage Grab()
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, Area.x(), Area.y(), Area.width(), Area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Opaque, half-transparent and antialiased parts over what it leaves clear,
// on a surface with alpha or on the one the helper chooses.
class Parts final : public QWidget
{
public:
    explicit Parts(bool alpha)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
    {
        if (alpha)
            setAttribute(Qt::WA_TranslucentBackground);
        else
            Chosen = RecordWindowAlpha::RequestWhereComposited(*this);
        setGeometry(Area);
    }

    bool Chosen = true;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        RecordWindowAlpha::PaintBackdrop(*this, *event);
        QPainter painter(this);
        painter.fillRect(10, 10, 30, 30, QColor::fromRgb(Opaque));
        painter.fillRect(60, 10, 30, 30, QColor(40, 90, 200, 128));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 160, 0, 200));
        painter.drawEllipse(QRectF(10.5, 50.5, 60, 25));
    }
};

// A part that moves, in a window cut to an ellipse.
class CutParts final : public QWidget
{
public:
    CutParts()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
    {
        RecordWindowAlpha::RequestWhereComposited(*this);
        setGeometry(Area);
        setMask(QRegion(10, 10, 100, 70, QRegion::Ellipse));
    }

    QRect Part{40, 30, 20, 20};

protected:
    void paintEvent(QPaintEvent* event) override
    {
        RecordWindowAlpha::PaintBackdrop(*this, *event);
        QPainter(this).fillRect(Part, QColor::fromRgb(Opaque));
    }
};

QWidget* ShowWhiteBelow(QWidget& below)
{
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    below.setPalette(white);
    below.setAutoFillBackground(true);
    below.setGeometry(Area.adjusted(-50, -50, 50, 50));
    below.show();
    return &below;
}

} // namespace

class tst_RecordWindowAlpha : public QObject
{
    Q_OBJECT

private slots:
    void withoutCompositorTheWindowShowsWhatAnAlphaWindowShows();
    void aCutWindowRepaintsItsBlackInsideItsCut();
};

void tst_RecordWindowAlpha::withoutCompositorTheWindowShowsWhatAnAlphaWindowShows()
{
    QWidget below(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QVERIFY(QTest::qWaitForWindowExposed(ShowWhiteBelow(below)));
    QTRY_COMPARE(Grab().pixel(25, 25), qRgb(255, 255, 255));

    QImage alphaShows;
    {
        Parts alpha(true);
        alpha.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alpha));
        QTRY_COMPARE(Grab().pixel(25, 25), Opaque);
        alphaShows = Grab();
    }
    QTRY_COMPARE(Grab().pixel(25, 25), qRgb(255, 255, 255));

    Parts chosen(false);
    QVERIFY(!chosen.Chosen);
    QVERIFY(!chosen.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!RecordWindowAlpha::IsShownWithAlpha(chosen));
    chosen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chosen));
    QTRY_COMPARE(Grab().pixel(25, 25), Opaque);
    // What the alpha window leaves clear shows black: the same here.
    QCOMPARE(alphaShows.pixel(100, 80), qRgb(0, 0, 0));
    QCOMPARE(Grab(), alphaShows);
}

void tst_RecordWindowAlpha::aCutWindowRepaintsItsBlackInsideItsCut()
{
    QWidget below(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QVERIFY(QTest::qWaitForWindowExposed(ShowWhiteBelow(below)));
    QTRY_COMPARE(Grab().pixel(50, 40), qRgb(255, 255, 255));

    CutParts cut;
    QVERIFY(!RecordWindowAlpha::IsShownWithAlpha(cut));
    cut.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cut));
    QTRY_COMPARE(Grab().pixel(50, 40), Opaque);
    QCOMPARE(Grab().pixel(20, 40), qRgb(0, 0, 0));
    // Outside the cut the window below shows.
    QCOMPARE(Grab().pixel(3, 3), qRgb(255, 255, 255));

    // Where the part was, the black is painted again.
    cut.Part.moveLeft(70);
    cut.update();
    QTRY_COMPARE(Grab().pixel(75, 40), Opaque);
    QCOMPARE(Grab().pixel(50, 40), qRgb(0, 0, 0));
    QCOMPARE(Grab().pixel(3, 3), qRgb(255, 255, 255));
}

QTEST_MAIN(tst_RecordWindowAlpha)
#include "tst_RecordWindowAlpha.moc"
