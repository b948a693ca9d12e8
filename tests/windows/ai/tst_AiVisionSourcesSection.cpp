// The sources section under a grounded answer, offscreen: its header, slots
// and numbered entries, the pages' pictures found by the web search on a
// loopback site and arriving one by one while a dead site holds only its own
// slot, presses opening the pages, a cancelled answer and the theme.

#include "windows/ai/AiVisionResultWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/TextBlock.h"
#include "core/ai/AiThumbnailFetch.h"
#include "core/ai/AiWebSearchService.h"
#include "support/LoopbackHttpServer.h"
#include "themes/ThemeResolver.h"
#include "windows/ai/AiSourceWidgets.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QLayout>
#include <QPainter>
#include <QTest>

using Ostrane::Controls::ContinuousBorder;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::AiSearchResult;
using Ostrane::Core::AiThumbnailFetch;
using Ostrane::Core::AiWebSearchService;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::AiSourceThumbnail;
using Ostrane::Windows::AiVisionResultWindow;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

const int Long = 30000;

QByteArray Png(QColor color)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    image.save(&stream, "PNG");
    return bytes;
}

// Catches the pages the section opens instead of the browser.
class Opened : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> Urls;

public slots:
    void Open(const QUrl& url) { Urls << url; }
};

QList<AiSearchResult> Results(int count, const LoopbackHttpServer& site)
{
    QList<AiSearchResult> results;
    for (int i = 1; i <= count; ++i) {
        AiSearchResult result;
        result.Title = u"页面 %1"_qs.arg(i);
        result.Url = site.Url(u"/page%1"_qs.arg(i)).toString();
        result.Snippet = u"摘要 %1"_qs.arg(i);
        results << result;
    }
    return results;
}

QList<AiSourceThumbnail*> Slots(const QWidget& section)
{
    return section.findChildren<AiSourceThumbnail*>();
}

// A page whose preview image is that picture of the site.
Reply PageShowing(const LoopbackHttpServer& site, const QString& picture)
{
    return Reply::Body(
        200, "<head><meta property=\"og:image\" content=\"" + site.Url(picture).toString().toUtf8() + "\"></head>",
        "text/html");
}

// The web search's picture lookup pointed at the site.
std::unique_ptr<AiWebSearchService> SearchAt(const LoopbackHttpServer& site)
{
    AiWebSearchService::Options options;
    options.Endpoints.Favicon = site.Url(u"/icons"_qs).toString();
    return std::make_unique<AiWebSearchService>(options);
}

void UseSearch(AiWebSearchService& search)
{
    AiVisionResultWindow::Environment environment = AiVisionResultWindow::DefaultEnvironment();
    environment.WebSearch = &search;
    AiVisionResultWindow::SetEnvironment(environment);
}

} // namespace

class tst_AiVisionSourcesSection : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
        AiVisionResultWindow::SetEnvironment(AiVisionResultWindow::DefaultEnvironment());
        AiThumbnailFetch::SetLoopbackAllowed(true);
        AiThumbnailFetch::SetTimeout(std::chrono::milliseconds(3000));
        QDesktopServices::setUrlHandler(u"http"_qs, &m_opened, "Open");
        m_opened.Urls.clear();
    }
    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(u"http"_qs);
        AiThumbnailFetch::SetLoopbackAllowed(false);
        AiThumbnailFetch::SetTimeout(AiThumbnailFetch::DefaultTimeout);
    }

    void sectionAndPictures();
    void cancelledAnswerKeepsTheSectionOnly();
    void nothingWithoutResultsOrBubble();
    void addressRules_data();
    void addressRules();
    void pictureDecodedToFill();

private:
    Opened m_opened;
};

void tst_AiVisionSourcesSection::sectionAndPictures()
{
    LoopbackHttpServer site;
    const QList<QString> pictures = {u"/dead.png"_qs, u"/red.png"_qs, u"/blue.png"_qs, u"/broken.png"_qs};
    site.SetResponder([&](const LoopbackHttpServer::Request& request) {
        for (int i = 0; i < pictures.size(); ++i) {
            if (request.Path == "/page" + QByteArray::number(i + 1))
                return PageShowing(site, pictures.at(i));
        }
        if (!request.Path.endsWith(".png"))
            return Reply::Body(404, "none", "text/html");
        if (request.Path == "/dead.png") {
            Reply silent;
            silent.NoAnswer = true;
            return silent;
        }
        if (request.Path == "/broken.png")
            return Reply::Body(200, "not a picture");
        return Reply::Body(200, Png(request.Path == "/red.png" ? Qt::red : Qt::blue));
    });
    QList<AiSearchResult> results = Results(5, site);
    results[1].Snippet = u"   "_qs;
    results[2].Snippet = QString(141, u'长');
    const auto search = SearchAt(site);
    UseSearch(*search);

    AiVisionResultWindow window;
    const auto bubble = window.AddAiMessageBubble(u"m1"_qs);
    const qsizetype brushes = window.ThemeBrushCount();
    [[maybe_unused]] QCoro::Task<void> appending = window.AppendSourcesSectionAsync(results, {});
    auto* section = bubble.ContentStack->findChild<QWidget*>(u"SourcesSection"_qs);
    QVERIFY(section != nullptr);
    QCOMPARE(bubble.ContentStack->layout()->itemAt(bubble.ContentStack->layout()->count() - 1)->widget(), section);
    QCOMPARE(section->findChild<TextBlock*>(u"SourcesHeader"_qs)->text(), u"🔗 参考来源 · 5 个网页"_qs);
    const QList<AiSourceThumbnail*> images = Slots(*section);
    QCOMPARE(images.size(), 5);
    for (const AiSourceThumbnail* image : images)
        QCOMPARE(image->size(), QSize(116, 68));
    const QList<TextBlock*> titles = section->findChildren<TextBlock*>(u"SourceTitle"_qs);
    const QList<TextBlock*> descriptions = section->findChildren<TextBlock*>(u"SourceDescription"_qs);
    QCOMPARE(titles.size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(titles.at(i)->text(), u"%1. 页面 %1"_qs.arg(i + 1));
    QVERIFY(titles.at(0)->font().underline());
    QCOMPARE(descriptions.at(0)->text(), u"摘要 1"_qs);
    QCOMPARE(descriptions.at(1)->text(), site.Url(u"/page2"_qs).toString());
    QCOMPARE(descriptions.at(2)->text(), QString(140, u'长') + u"..."_qs);
    // Divider, header and both lines of every entry follow the theme.
    QCOMPARE(window.ThemeBrushCount(), brushes + 2 + 2 * 5);

    // The live sites' pictures arrive while the dead one still holds its own.
    QVERIFY(QTest::qWaitFor([&] { return !images.at(1)->Image().isNull() && !images.at(2)->Image().isNull(); }, Long));
    QCOMPARE(images.at(1)->Image().pixelColor(0, 0), QColor(Qt::red));
    QVERIFY(images.at(0)->Image().isNull());
    QVERIFY(images.at(3)->Image().isNull());
    QVERIFY(images.at(4)->Image().isNull());

    // An empty slot and an entry still open their pages.
    window.show();
    QTest::mouseClick(images.at(4), Qt::LeftButton);
    QTest::mouseClick(descriptions.at(1), Qt::LeftButton);
    QCOMPARE(m_opened.Urls, (QList<QUrl>{site.Url(u"/page5"_qs), site.Url(u"/page2"_qs)}));

    const QColor lightHeader = section->findChild<TextBlock*>(u"SourcesHeader"_qs)->Foreground();
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(section->findChild<TextBlock*>(u"SourcesHeader"_qs)->Foreground(),
             window.ThemeBrush(u"OztCardTitleBrush"_qs, u"#797EFE"_qs, u"#A08BF8"_qs).color());
    QVERIFY(section->findChild<TextBlock*>(u"SourcesHeader"_qs)->Foreground() != lightHeader);
    QCOMPARE(titles.at(0)->Foreground(),
             window.ThemeBrush(u"OztTextPrimaryBrush"_qs, u"#222222"_qs, u"#FFFFFF"_qs).color());
    QCOMPARE(section->findChild<ContinuousBorder*>(u"SourcesDivider"_qs)->Background().color(),
             window.ThemeBrush(u"OztSoftBorderBrush"_qs, u"#DCDCDC"_qs, u"#444444"_qs).color());

    // Five pages, four pictures and the icon of the page without one; the
    // dead site runs into the shortened time-out and stays empty.
    QVERIFY(QTest::qWaitFor([&] { return site.Requests().size() == 10; }, Long));
    QVERIFY(images.at(0)->Image().isNull());
}

void tst_AiVisionSourcesSection::cancelledAnswerKeepsTheSectionOnly()
{
    LoopbackHttpServer site;
    site.SetResponder([&](const LoopbackHttpServer::Request& request) {
        if (request.Path.startsWith("/page"))
            return PageShowing(site, u"/"_qs + QString::fromUtf8(request.Path.right(1)) + u".png"_qs);
        return Reply::Body(200, Png(Qt::green));
    });
    const auto search = SearchAt(site);
    UseSearch(*search);

    AiVisionResultWindow stopped;
    const auto stoppedBubble = stopped.AddAiMessageBubble(u"m1"_qs);
    std::stop_source stop;
    stop.request_stop();
    [[maybe_unused]] QCoro::Task<void> first = stopped.AppendSourcesSectionAsync(Results(2, site), stop.get_token());
    QVERIFY(stoppedBubble.ContentStack->findChild<QWidget*>(u"SourcesSection"_qs) != nullptr);

    AiVisionResultWindow running;
    const auto bubble = running.AddAiMessageBubble(u"m1"_qs);
    QList<AiSearchResult> other = Results(1, site);
    other[0].Url = site.Url(u"/page9"_qs).toString();
    [[maybe_unused]] QCoro::Task<void> second = running.AppendSourcesSectionAsync(other, {});
    const QList<AiSourceThumbnail*> images = Slots(*bubble.ContentStack);
    QVERIFY(QTest::qWaitFor([&] { return !images.at(0)->Image().isNull(); }, Long));
    // Only the running answer's page and picture were asked for.
    QCOMPARE(site.Requests().size(), 2);
    QCOMPARE(site.Requests().at(0).Path, QByteArray("/page9"));
    QCOMPARE(site.Requests().at(1).Path, QByteArray("/9.png"));
    for (const AiSourceThumbnail* image : Slots(*stoppedBubble.ContentStack))
        QVERIFY(image->Image().isNull());
}

void tst_AiVisionSourcesSection::nothingWithoutResultsOrBubble()
{
    LoopbackHttpServer site;
    AiVisionResultWindow window;
    [[maybe_unused]] QCoro::Task<void> noBubble = window.AppendSourcesSectionAsync(Results(2, site), {});
    QVERIFY(window.findChild<QWidget*>(u"SourcesSection"_qs) == nullptr);
    const auto bubble = window.AddAiMessageBubble(u"m1"_qs);
    [[maybe_unused]] QCoro::Task<void> noResults = window.AppendSourcesSectionAsync({}, {});
    QVERIFY(window.findChild<QWidget*>(u"SourcesSection"_qs) == nullptr);
}

void tst_AiVisionSourcesSection::addressRules_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << u"https://img.example.com/a.png"_qs << true;
    QTest::newRow("http") << u"http://93.184.216.34/a.png"_qs << true;
    QTest::newRow("file") << u"file:///etc/passwd"_qs << false;
    QTest::newRow("data") << u"data:image/png;base64,AAAA"_qs << false;
    QTest::newRow("loopback") << u"http://127.0.0.1:8080/a.png"_qs << false;
    QTest::newRow("localhost") << u"http://localhost/a.png"_qs << false;
    QTest::newRow("private 10") << u"http://10.1.2.3/a.png"_qs << false;
    QTest::newRow("private 192.168") << u"http://192.168.1.1/a.png"_qs << false;
    QTest::newRow("private 172.16") << u"http://172.20.0.1/a.png"_qs << false;
    QTest::newRow("link-local") << u"http://169.254.169.254/latest"_qs << false;
    QTest::newRow("unique local v6") << u"http://[fd00::1]/a.png"_qs << false;
    QTest::newRow("mapped private v6") << u"http://[::ffff:10.0.0.1]/a.png"_qs << false;
}

void tst_AiVisionSourcesSection::addressRules()
{
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    AiThumbnailFetch::SetLoopbackAllowed(false);
    QCOMPARE(AiThumbnailFetch::IsAllowedAddress(QUrl(address)), allowed);
}

void tst_AiVisionSourcesSection::pictureDecodedToFill()
{
    QImage large(1200, 400, QImage::Format_RGB32);
    large.fill(Qt::red);
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    large.save(&stream, "PNG");
    // The shorter side fills the slot; the picture is never decoded whole.
    QCOMPARE(AiThumbnailFetch::DecodeToFill(bytes, QSize(116, 68)).size(), QSize(204, 68));
    QCOMPARE(AiThumbnailFetch::DecodeToFill(Png(Qt::blue), QSize(116, 68)).size(), QSize(40, 20));
    QVERIFY(AiThumbnailFetch::DecodeToFill("not a picture", QSize(116, 68)).isNull());
}

QTEST_MAIN(tst_AiVisionSourcesSection)
#include "tst_AiVisionSourcesSection.moc"
