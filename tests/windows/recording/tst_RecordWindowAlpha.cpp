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

} // namespace

class tst_RecordWindowAlpha : public QObject
{
    Q_OBJECT

private slots:
    void withoutCompositorTheWindowShowsWhatAnAlphaWindowShows();
};

void tst_RecordWindowAlpha::withoutCompositorTheWindowShowsWhatAnAlphaWindowShows()
{
    QWidget below(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    below.setPalette(white);
    below.setAutoFillBackground(true);
    below.setGeometry(Area.adjusted(-50, -50, 50, 50));
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));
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

QTEST_MAIN(tst_RecordWindowAlpha)
#include "tst_RecordWindowAlpha.moc"
