// A window whose real QScrollArea shows a generated page 1:1, for long-scroll
// tests: "READY viewport=WxH at X,Y" once it is on screen, then "OFFSET n"
// after each scroll.
#include "ScrollPage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>

namespace {

using Tamrix::Test::ScrollPage::PageOptions;

void Print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// The page itself: no scaling, no smoothing.
class PageWidget final : public QWidget
{
public:
    explicit PageWidget(QImage page)
        : m_page(std::move(page))
    {
        setFixedSize(m_page.size());
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override { QPainter(this).drawImage(event->rect(), m_page, event->rect()); }

private:
    QImage m_page;
};

// A band that does not scroll: header, footer, sidebar or toolbar rows.
QWidget* Band(QWidget* parent, const QRect& geometry, QRgb colour)
{
    auto* band = new QWidget(parent);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, colour);
    band->setPalette(palette);
    band->setGeometry(geometry);
    band->show();
    return band;
}

// One notch moves the page by the given step, whatever the platform says.
class StepScrollArea final : public QScrollArea
{
public:
    StepScrollArea(bool horizontal, int step)
        : m_horizontal(horizontal)
        , m_step(step)
    {}

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
        QScrollBar* bar = m_horizontal ? horizontalScrollBar() : verticalScrollBar();
        bar->setValue(bar->value() - (delta > 0 ? m_step : -m_step));
        event->accept();
    }

private:
    bool m_horizontal;
    int m_step;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption axis(QStringLiteral("axis"), QStringLiteral("v or h"), QStringLiteral("axis"),
                                  QStringLiteral("v"));
    const QCommandLineOption at(QStringLiteral("at"), QStringLiteral("window position X,Y"), QStringLiteral("pos"),
                                QStringLiteral("40,40"));
    const QCommandLineOption viewport(QStringLiteral("viewport"), QStringLiteral("viewport WxH"),
                                      QStringLiteral("size"), QStringLiteral("480x360"));
    const QCommandLineOption length(QStringLiteral("length"), QStringLiteral("page length"), QStringLiteral("px"),
                                    QStringLiteral("3000"));
    const QCommandLineOption header(QStringLiteral("sticky-header"), QStringLiteral("sticky header"),
                                    QStringLiteral("px"), QStringLiteral("0"));
    const QCommandLineOption footer(QStringLiteral("sticky-footer"), QStringLiteral("sticky footer"),
                                    QStringLiteral("px"), QStringLiteral("0"));
    const QCommandLineOption sidebar(QStringLiteral("sidebar"), QStringLiteral("fixed sidebar"), QStringLiteral("px"),
                                     QStringLiteral("0"));
    const QCommandLineOption toolbar(QStringLiteral("toolbar-rows"), QStringLiteral("still toolbar rows"),
                                     QStringLiteral("px"), QStringLiteral("0"));
    const QCommandLineOption spinner(QStringLiteral("spinner"), QStringLiteral("an animated square"));
    const QCommandLineOption periodic(QStringLiteral("periodic"), QStringLiteral("rows repeat with this period"),
                                      QStringLiteral("px"), QStringLiteral("0"));
    const QCommandLineOption step(QStringLiteral("step"), QStringLiteral("pixels per wheel notch"),
                                  QStringLiteral("px"), QStringLiteral("60"));
    const QCommandLineOption truth(QStringLiteral("truth"), QStringLiteral("write page.png here"),
                                   QStringLiteral("dir"));
    // Every line carries its code in its first 48 pixels; the option says so.
    const QCommandLineOption rowCode(QStringLiteral("row-code"), QStringLiteral("lines carry their code (always)"));
    parser.addOptions(
        {axis, at, viewport, length, header, footer, sidebar, toolbar, spinner, periodic, step, truth, rowCode});
    parser.process(app);

    const bool horizontal = parser.value(axis) == u"h";
    const QStringList position = parser.value(at).split(QLatin1Char(','));
    const QStringList size = parser.value(viewport).split(QLatin1Char('x'));
    if (position.size() != 2 || size.size() != 2)
        return 2;
    const QSize view(size[0].toInt(), size[1].toInt());
    PageOptions page;
    page.Horizontal = horizontal;
    page.Period = parser.value(periodic).toInt();
    const int pageLength = parser.value(length).toInt();
    page.Size = horizontal ? QSize(pageLength, view.height()) : QSize(view.width(), pageLength);
    const QImage image = Tamrix::Test::ScrollPage::Generate(page);
    if (parser.isSet(truth) && !image.save(QDir(parser.value(truth)).filePath(QStringLiteral("page.png"))))
        return 3;

    QWidget window(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    window.setObjectName(QStringLiteral("ScrollPage"));
    window.setWindowTitle(QStringLiteral("ScrollPage"));
    StepScrollArea area(horizontal, parser.value(step).toInt());
    area.setParent(&window);
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setWidget(new PageWidget(image));
    area.setGeometry(QRect(QPoint(0, 0), view));
    window.setGeometry(QRect(QPoint(position[0].toInt(), position[1].toInt()), view));

    QWidget* still = area.viewport();
    if (const int px = parser.value(header).toInt(); px > 0)
        Band(still, horizontal ? QRect(0, 0, px, view.height()) : QRect(0, 0, view.width(), px), qRgb(40, 60, 160));
    if (const int px = parser.value(footer).toInt(); px > 0)
        Band(still,
             horizontal ? QRect(view.width() - px, 0, px, view.height())
                        : QRect(0, view.height() - px, view.width(), px),
             qRgb(160, 60, 40));
    if (const int px = parser.value(sidebar).toInt(); px > 0)
        Band(still,
             horizontal ? QRect(0, view.height() - px, view.width(), px)
                        : QRect(view.width() - px, 0, px, view.height()),
             qRgb(90, 90, 90));
    if (const int px = parser.value(toolbar).toInt(); px > 0)
        Band(still, horizontal ? QRect(0, 0, view.width(), px) : QRect(0, 0, px, view.height()), qRgb(200, 200, 80));
    QTimer spin;
    if (parser.isSet(spinner)) {
        QWidget* square = Band(still, QRect(view.width() / 2 - 8, view.height() / 2 - 8, 16, 16), qRgb(0, 200, 0));
        int frame = 0;
        QObject::connect(&spin, &QTimer::timeout, square, [square, &frame] {
            QPalette palette = square->palette();
            palette.setColor(QPalette::Window, QColor::fromHsv((frame += 30) % 360, 255, 220));
            square->setPalette(palette);
        });
        spin.start(50);
    }

    QScrollBar* bar = horizontal ? area.horizontalScrollBar() : area.verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, [](int value) { Print(QStringLiteral("OFFSET %1").arg(value)); });
    window.show();
    // READY once the first frame is on screen: a round trip after the expose.
    QTimer::singleShot(0, &window, [&] {
        window.repaint();
        QTimer::singleShot(100, &window, [&] {
            const QPoint origin = area.viewport()->mapToGlobal(QPoint(0, 0));
            Print(QStringLiteral("READY viewport=%1x%2 at %3,%4")
                      .arg(view.width())
                      .arg(view.height())
                      .arg(origin.x())
                      .arg(origin.y()));
        });
    });
    return app.exec();
}
