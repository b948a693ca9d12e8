// First paint of a shown result window (1200 x 780, a 1280 x 720 image and
// 40 recognised lines) against the first paint of a plain widget of the
// same size, measured in the same run (target: at most 2 times); the same
// for the AI chat window (480 x 640, empty), the full translation window
// (760 x 520, a result of a few paragraphs) and the recognition toast, timed
// from its Show to its first paint, against a plain widget of the toast's
// size.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_OcrWindow [rounds]

#include "FirstPaintTiming.h"
#include "windows/ai/AiVisionResultWindow.h"
#include "windows/ocr/OcrResultToastWindow.h"
#include "windows/ocr/OcrWindow.h"
#include "windows/translation/TranslateMiniWindow.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using Ostrane::Core::Capture::OcrResultBox;
using Ostrane::Core::Capture::OcrResultData;
using Ostrane::Windows::AiVisionResultWindow;
using Ostrane::Windows::OcrResultToastWindow;
using Ostrane::Windows::OcrWindow;
using Ostrane::Windows::TranslateMiniWindow;
using Ostrane::Windows::TranslationResultWindow;
using Tamrix::Bench::FirstPaint;
using Tamrix::Bench::Median;
using Tamrix::Bench::PaintWatch;

namespace {

const QSize WindowSize(1200, 780);

QList<OcrResultBox> FortyLines()
{
    QList<OcrResultBox> lines;
    for (int i = 0; i < 40; ++i) {
        OcrResultBox box;
        box.Text = QStringLiteral("第 %1 行 recognised text of the picture").arg(i + 1);
        box.Index = i;
        box.Bounds = QRectF(20, 10 + i * 17, 600, 14);
        box.Points = {box.Bounds.topLeft(), box.Bounds.topRight(), box.Bounds.bottomRight(), box.Bounds.bottomLeft()};
        lines.append(box);
    }
    return lines;
}

// From Show, which reads the settings and places the toast, to the end of
// its first paint; size receives the toast's size.
double ToastFirstPaint(const OcrResultData& result, const QImage& picture, QSize& size)
{
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    OcrResultToastWindow::Show(result, picture, 0.8);
    while (!watch.Painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&watch);
    QPointer<OcrResultToastWindow> toast = OcrResultToastWindow::CurrentInstance();
    size = toast->size();
    toast->close();
    while (toast)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return ms;
}

// From the request to the end of the popup's first paint; size receives the
// popup's size. Without a key it shows its error view and sends nothing.
double PopupFirstPaint(const QString& text, QSize& size)
{
    Ostrane::Core::AppSettings settings;
    settings.TranslateProvider = QStringLiteral("Baidu");
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    QPointer<TranslateMiniWindow> popup = TranslateMiniWindow::ShowForText(text, settings, QRect(200, 200, 300, 80));
    while (!watch.Painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&watch);
    size = popup->size();
    popup->close();
    while (popup)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    // Default settings in a folder of its own: the toast shows at the bottom centre.
    QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QImage picture(1280, 720, QImage::Format_RGB32);
    picture.fill(QColor(0xE8, 0xEC, 0xF2));
    {
        QPainter painter(&picture);
        for (int i = 0; i < 40; ++i)
            painter.fillRect(QRect(20, 10 + i * 17, 600, 12), QColor(0x40, 0x40, 0x48));
    }
    const QList<OcrResultBox> lines = FortyLines();

    const double window = Median(rounds, [&] {
        auto* shown = new OcrWindow(QString(), picture, OcrWindow::Lines(lines), 1.2);
        const double ms = FirstPaint(*shown);
        delete shown;
        return ms;
    });
    const double plain = Median(rounds, [&] {
        QWidget widget;
        widget.resize(WindowSize);
        return FirstPaint(widget);
    });
    std::printf("OcrWindow first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f (target <= 2)\n", window, plain,
                window / std::max(plain, 1e-6));

    const double chat = Median(rounds, [&] {
        auto* shown = new AiVisionResultWindow;
        const double ms = FirstPaint(*shown);
        delete shown;
        return ms;
    });
    const double chatPlain = Median(rounds, [&] {
        QWidget widget;
        widget.resize(480, 640);
        return FirstPaint(widget);
    });
    std::printf("AiVisionResultWindow first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f (target <= 2)\n", chat,
                chatPlain, chat / std::max(chatPlain, 1e-6));

    QString source;
    QString translation;
    for (int i = 0; i < 6; ++i) {
        source += QStringLiteral("Paragraph %1 of the source, a sentence or two of plain English text. ").arg(i + 1);
        translation += QStringLiteral("原文第 %1 段，一两句普通的英文文本的译文。").arg(i + 1);
    }
    const Ostrane::Core::TranslationResult result = Ostrane::Core::TranslationResult::Ok(
        source, translation, QStringLiteral("en"), QStringLiteral("zh"), {}, QStringLiteral("bilibili-index"), 1.2);
    const Ostrane::Core::AppSettings settings;
    const double translate = Median(rounds, [&] {
        TranslationResultWindow* shown = TranslationResultWindow::FromResult(result, settings);
        const double ms = FirstPaint(*shown);
        delete shown;
        return ms;
    });
    const double translatePlain = Median(rounds, [&] {
        QWidget widget;
        widget.resize(TranslationResultWindow::DefaultWidth, TranslationResultWindow::DefaultHeight);
        return FirstPaint(widget);
    });
    std::printf("TranslationResultWindow first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f (target <= 2)\n",
                translate, translatePlain, translate / std::max(translatePlain, 1e-6));

    OcrResultData recognised;
    recognised.Text = QStringLiteral("第 1 行 recognised text of the picture\n").repeated(12);
    recognised.Lines = lines;
    QSize toastSize;
    const double toast = Median(rounds, [&] { return ToastFirstPaint(recognised, picture, toastSize); });
    const double toastPlain = Median(rounds, [&] {
        QWidget widget;
        widget.resize(toastSize);
        return FirstPaint(widget);
    });
    std::printf("OcrResultToastWindow first paint (%dx%d): %.2f ms, plain QWidget: %.2f ms, ratio %.2f (target <= 2)\n",
                toastSize.width(), toastSize.height(), toast, toastPlain, toast / std::max(toastPlain, 1e-6));

    QSize popupSize;
    const double popup = Median(rounds, [&] { return PopupFirstPaint(source, popupSize); });
    const double popupPlain = Median(rounds, [&] {
        QWidget widget;
        widget.resize(popupSize);
        return FirstPaint(widget);
    });
    std::printf("TranslateMiniWindow first paint (%dx%d): %.2f ms, plain QWidget: %.2f ms, ratio %.2f (target <= 2)\n",
                popupSize.width(), popupSize.height(), popup, popupPlain, popup / std::max(popupPlain, 1e-6));
    return 0;
}
