#include "support/TestSupport.h"
#include "support/TopLevelWidgets.h"

#include "windows/sticker/StickerDedup.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QTest>

using Ostrane::Core::HtmlColor;
using Ostrane::Core::HtmlLine;
using Ostrane::Core::HtmlRun;
using Ostrane::Core::TextLayoutInfo;
using Ostrane::Windows::StickerDedup;
using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerRegistry;
using Ostrane::Windows::StickerToastWindow;
using Ostrane::Windows::StickerWindow;

namespace {

QImage Pattern(QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(16, 12, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 15, y * 20, 128));
    return image.convertToFormat(format);
}

StickerWindow* TextSticker(const QString& text)
{
    TextLayoutInfo layout;
    layout.Lines = {HtmlLine{{HtmlRun{text, std::nullopt, false, false, HtmlColor::FromArgb(qRgb(0, 0, 0))}}}};
    return new StickerWindow(Pattern(), text, layout, QImage(), {}, 0);
}

} // namespace

class tst_StickerDedup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void samePixels_data();
    void samePixels();
    void findsOnlyImageStickersByPixels();
    void findsTextStickersByText();
    void historyIdIsCaseSensitive();
    void closingStickerIsNotFound();
    void revealShowsFocusesAndToasts();
};

void tst_StickerDedup::cleanup()
{
    for (StickerWindow* sticker : StickerRegistry::All())
        delete sticker;
    Tamrix::Test::DeleteTopLevelWidgets();
}

void tst_StickerDedup::samePixels_data()
{
    QTest::addColumn<QImage>("candidate");
    QTest::addColumn<bool>("same");
    QTest::newRow("identical") << Pattern() << true;
    QTest::newRow("24-bit copy of an opaque picture") << Pattern(QImage::Format_RGB888) << true;
    QTest::newRow("premultiplied copy") << Pattern(QImage::Format_ARGB32_Premultiplied) << true;
    QImage onePixel = Pattern();
    onePixel.setPixelColor(15, 11, QColor(0, 0, 0));
    QTest::newRow("one pixel differs") << onePixel << false;
    QImage alpha = Pattern();
    alpha.setPixelColor(3, 3, QColor(45, 60, 128, 254));
    QTest::newRow("one pixel's alpha differs") << alpha << false;
    QTest::newRow("other size") << Pattern().copy(0, 0, 16, 11) << false;
    QTest::newRow("empty") << QImage() << false;
}

void tst_StickerDedup::samePixels()
{
    QFETCH(QImage, candidate);
    QFETCH(bool, same);
    QCOMPARE(StickerDedup::SamePixels(Pattern(), candidate), same);
}

void tst_StickerDedup::findsOnlyImageStickersByPixels()
{
    StickerWindow* text = TextSticker(u"words"_qs);
    QCOMPARE(StickerDedup::FindSameImage(Pattern()), nullptr);
    auto* first = new StickerWindow(Pattern());
    auto* second = new StickerWindow(Pattern());
    QCOMPARE(StickerDedup::FindSameImage(Pattern(QImage::Format_RGB32)), first);
    QCOMPARE(StickerDedup::OpenStickers(), (QList<StickerWindow*>{text, first, second}));
    QCOMPARE(StickerDedup::FindSameText(u"words"_qs), text);
}

void tst_StickerDedup::findsTextStickersByText()
{
    new StickerWindow(Pattern());
    QCOMPARE(StickerDedup::FindSameText(u"words"_qs), nullptr);
    QCOMPARE(StickerDedup::FindSameText(QString()), nullptr);
    StickerWindow* markdown = StickerWindow::FromMarkdown(u"*md*"_qs, 200);
    QCOMPARE(StickerDedup::FindSameText(u"*md*"_qs), markdown);
    QCOMPARE(StickerDedup::FindSameText(u"*MD*"_qs), nullptr);
}

void tst_StickerDedup::historyIdIsCaseSensitive()
{
    auto* sticker = new StickerWindow(Pattern());
    sticker->SetHistoryId(u"20260101_abc"_qs);
    QCOMPARE(StickerDedup::FindSameHistory(u"20260101_abc"_qs), sticker);
    QCOMPARE(StickerDedup::FindSameHistory(u"20260101_ABC"_qs), nullptr);
    QCOMPARE(StickerDedup::FindSameHistory(QString()), nullptr);
}

void tst_StickerDedup::closingStickerIsNotFound()
{
    auto* sticker = new StickerWindow(Pattern());
    sticker->SetHistoryId(u"id"_qs);
    sticker->show();
    sticker->close();
    QVERIFY(StickerRegistry::All().contains(sticker));
    QCOMPARE(StickerDedup::FindSameImage(Pattern()), nullptr);
    QCOMPARE(StickerDedup::FindSameHistory(u"id"_qs), nullptr);
}

void tst_StickerDedup::revealShowsFocusesAndToasts()
{
    auto* sticker = new StickerWindow(Pattern());
    QVERIFY(!sticker->isVisible());
    const Tamrix::Test::LogWatch log;
    StickerDedup::Reveal(sticker, u"剪贴板贴图"_qs);
    QVERIFY(sticker->isVisible());
    QCOMPARE(StickerFocusManager::Focused(), sticker);
    QVERIFY(log.Contains(u"INFO"_qs, u"StickerDedup: 剪贴板贴图 判重命中已有贴图，跳过新建 → HistoryId=- 16x12"_qs));
    const QWidgetList widgets = QApplication::topLevelWidgets();
    QVERIFY(std::any_of(widgets.cbegin(), widgets.cend(), [](QWidget* widget) {
        auto* toast = qobject_cast<StickerToastWindow*>(widget);
        return toast && toast->isVisible() && toast->Text() == u"这张已贴过，已定位"_qs;
    }));
}

QTEST_MAIN(tst_StickerDedup)
#include "tst_StickerDedup.moc"
