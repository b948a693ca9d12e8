#include "support/TestSupport.h"

#include "core/settings/AppSettings.h"
#include "core/translation/TranslationService.h"
#include "platform/clipboard/ClipboardService.h"
#include "windows/translation/TranslateMiniWindow.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::ClipboardService;
using Ostrane::Core::ImageTranslationResult;
using Ostrane::Core::ITranslationProvider;
using Ostrane::Core::TextTranslationResult;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationService;
using Ostrane::Windows::TranslateMiniWindow;

namespace {

// Answers every text with its upper-case form.
class UpperProvider final : public ITranslationProvider
{
public:
    QFuture<TextTranslationResult> TranslateTextAsync(const QString& text, const QString&, const QString&,
                                                      std::stop_token) override
    {
        return QtFuture::makeReadyFuture(TextTranslationResult::Ok(text.toUpper()));
    }
    Ostrane::Core::TranslationProvider Kind() const override { return Ostrane::Core::TranslationProvider::Baidu; }
    QFuture<std::pair<bool, QString>> ValidateAsync(std::stop_token) override
    {
        return QtFuture::makeReadyFuture(std::pair<bool, QString>(true, QString()));
    }
    QFuture<ImageTranslationResult> TranslateImageAsync(const QByteArray&, const QString&, const QString&,
                                                        std::stop_token) override
    {
        return QtFuture::makeReadyFuture(ImageTranslationResult{});
    }
};

AppSettings Configured()
{
    AppSettings settings;
    settings.TranslateProvider = u"BilibiliIndex"_qs;
    return settings;
}

} // namespace

class tst_TranslateMiniWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TranslationService::SetProviderFactory(
            [](const TranslationConfig&) { return std::make_shared<UpperProvider>(); });
    }

    void cleanup()
    {
        if (TranslateMiniWindow* open = TranslateMiniWindow::Open())
            delete open;
    }

    void translatesCopiesAndIsReused()
    {
        ClipboardService::SetText(u"before"_qs);
        const AppSettings settings = Configured();
        TranslateMiniWindow* popup = TranslateMiniWindow::ShowForText(u"hello"_qs, settings, QRect(100, 100, 200, 80));
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->SourceText(), u"hello"_qs);
        QTRY_COMPARE(popup->TargetText(), u"HELLO"_qs);
        QTRY_COMPARE(ClipboardService::TryGetText(), std::optional<QString>(u"HELLO"_qs));
        // A second request refills the open popup.
        QCOMPARE(TranslateMiniWindow::ShowForText(u"again"_qs, settings, QRect(100, 100, 200, 80)), popup);
        QTRY_COMPARE(popup->TargetText(), u"AGAIN"_qs);
        popup->close();
        QTRY_VERIFY(!TranslateMiniWindow::Open());
    }

    void cardPosition_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<std::optional<QPoint>>("cursor");
        QTest::addColumn<QPoint>("at");
        const QRect work(0, 0, 1280, 800);
        Q_UNUSED(work);
        // Card 400 x 150, gap 12.
        QTest::newRow("beside the cursor")
            << u"FollowSelection"_qs << std::optional(QPoint(100, 100)) << QPoint(112, 112);
        QTest::newRow("to the cursor's other side at the right edge")
            << u"FollowSelection"_qs << std::optional(QPoint(1200, 100)) << QPoint(1200 - 400 - 12, 112);
        QTest::newRow("above the cursor at the bottom")
            << u"FollowSelection"_qs << std::optional(QPoint(100, 750)) << QPoint(112, 750 - 150 - 12);
        QTest::newRow("below the anchor without a cursor")
            << u"FollowSelection"_qs << std::optional<QPoint>() << QPoint(300, 300 + 100 + 12);
        QTest::newRow("centre of the work area") << u"CenterScreen"_qs << std::optional<QPoint>() << QPoint(440, 325);
        QTest::newRow("bottom centre") << u"bottomcenter"_qs << std::optional<QPoint>() << QPoint(440, 800 - 150 - 32);
    }

    void cardPosition()
    {
        QFETCH(QString, mode);
        QFETCH(std::optional<QPoint>, cursor);
        QFETCH(QPoint, at);
        QCOMPARE(TranslateMiniWindow::CardPosition(mode, cursor, QRect(300, 300, 200, 100), QRect(0, 0, 1280, 800),
                                                   QSize(400, 150), 1.0),
                 at);
    }
};

QTEST_MAIN(tst_TranslateMiniWindow)
#include "tst_TranslateMiniWindow.moc"
