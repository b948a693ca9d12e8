// The Markdown control: one block control per Markdown block, rebuilt only
// from the first block that changed; selection across blocks, links and the
// looks, driven with real mouse and key events.

#include "controls/markdown/MarkdownBorder.h"
#include "controls/markdown/MarkdownInlineEngine.h"
#include "controls/markdown/MarkdownRenderContext.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "controls/text/CrossBlockSelectionController.h"
#include "controls/text/SelectableDocumentBlock.h"
#include "themes/ThemeResolver.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

using namespace Ostrane::Controls;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

// A removed block has left the control (its deletion may still be pending).
bool Gone(const QPointer<QWidget>& block)
{
    return !block || !block->parent();
}

QString TenBlocks(const QString& last)
{
    return u"# H\n\np1\n\n- a\n- b\n\n> q\n\n```py\nx\n```\n\n| a | b |\n|--|--|\n| 1 | 2 |\n\n---\n\n## H2\n\n"
           "p2\n\n"_qs +
           last;
}

// Catches what the control asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> Opened;

public slots:
    void Open(const QUrl& url) { Opened.append(url); }
};

} // namespace

class tst_SelectableMarkdownTextBlock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void appendingKeepsEarlierBlocksAndSelections();
    void changingTheFirstBlockRebuildsAll();
    void noneRemovesAll();
    void themeOverride();
    void fullRebuildProperties_data();
    void fullRebuildProperties();
    void codeFontWaitsForRebuild();
    void linkClickSlop_data();
    void linkClickSlop();
    void lastCharacterOfALinkInAQuote();
    void relativeLinkGoesOnlyToSubscribers();
    void subscriberMayReplaceTheText();
    void selectedTextJoinsBlocksWithoutMarkers();
    void clearSelectionCollapsesToStart();
    void dragAcrossBlocksAndCopy();
    void ctrlASelectsEverything();
    void selectionBrushReachesEveryBlock();
    void enumerateSkipsPlainText();
    void looks_data();
    void looks();
    void viewScaleDrawsTheSameLayoutScaled_data();
    void viewScaleDrawsTheSameLayoutScaled();

private:
    void Show(const QString& markdown, int width = 420);
    // The window point on a character of a text block.
    QPoint PointAt(SelectableDocumentBlock* block, int position, bool trailingEdge = false) const;

    std::unique_ptr<QWidget> m_window;
    SelectableMarkdownTextBlock* m_markdown = nullptr;
    UrlCatcher m_urls;
};

void tst_SelectableMarkdownTextBlock::init()
{
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_markdown = new SelectableMarkdownTextBlock(m_window.get());
    m_markdown->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_markdown);
    layout->addStretch();
    m_urls.Opened.clear();
    QDesktopServices::setUrlHandler(u"https"_qs, &m_urls, "Open");
    QDesktopServices::setUrlHandler(u"http"_qs, &m_urls, "Open");
    QDesktopServices::setUrlHandler(u"file"_qs, &m_urls, "Open");
}

void tst_SelectableMarkdownTextBlock::cleanup()
{
    QDesktopServices::unsetUrlHandler(u"https"_qs);
    QDesktopServices::unsetUrlHandler(u"http"_qs);
    QDesktopServices::unsetUrlHandler(u"file"_qs);
    m_window.reset();
    QGuiApplication::clipboard()->clear();
}

void tst_SelectableMarkdownTextBlock::Show(const QString& markdown, int width)
{
    m_markdown->SetMarkdown(markdown);
    m_window->resize(width, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_markdown->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(m_markdown->hasFocus(), 20000);
}

QPoint tst_SelectableMarkdownTextBlock::PointAt(SelectableDocumentBlock* block, int position, bool trailingEdge) const
{
    const QRectF rect = block->RangeRects(position, 1).value(0);
    const QPointF inside(trailingEdge ? rect.right() - 1 : rect.left() + 1, rect.center().y());
    return block->mapTo(m_window.get(), inside).toPoint();
}

void tst_SelectableMarkdownTextBlock::appendingKeepsEarlierBlocksAndSelections()
{
    Show(TenBlocks(u"last words"_qs));
    QCOMPARE(m_markdown->BlockControls().size(), 10);
    const QList<QPointer<QWidget>> before = m_markdown->BlockControls();
    SelectableDocumentBlock* first = m_markdown->TextBlocks().first();
    first->SetSelection(0, 1);
    m_markdown->SetMarkdown(TenBlocks(u"last words and more"_qs));
    QCOMPARE(m_markdown->LastKeptBlocks(), qsizetype(9));
    const QList<QPointer<QWidget>> after = m_markdown->BlockControls();
    QCOMPARE(after.size(), 10);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(after.at(i).data(), before.at(i).data());
    QVERIFY(Gone(before.at(9)));
    QVERIFY(first->HasSelection());
    QCOMPARE(m_markdown->SelectedText(), u"H"_qs);
    QCOMPARE(m_markdown->BlockSignatures().last(), u"P|last words and more"_qs);
}

void tst_SelectableMarkdownTextBlock::changingTheFirstBlockRebuildsAll()
{
    Show(TenBlocks(u"x"_qs));
    const QList<QPointer<QWidget>> before = m_markdown->BlockControls();
    m_markdown->SetMarkdown(u"# G"_qs + TenBlocks(u"x"_qs).mid(3));
    QCOMPARE(m_markdown->LastKeptBlocks(), qsizetype(0));
    for (const QPointer<QWidget>& old : before)
        QVERIFY(Gone(old));
    QCOMPARE(m_markdown->BlockControls().size(), 10);
}

void tst_SelectableMarkdownTextBlock::noneRemovesAll()
{
    Show(TenBlocks(u"x"_qs));
    m_markdown->SetMarkdown(QString());
    QCOMPARE(m_markdown->Markdown(), u""_qs);
    QVERIFY(m_markdown->BlockControls().isEmpty());
    QVERIFY(m_markdown->findChildren<SelectableDocumentBlock*>().isEmpty());
}

void tst_SelectableMarkdownTextBlock::themeOverride()
{
    Show(u"body"_qs);
    const QPointer<QWidget> light = m_markdown->BlockControls().first();
    QCOMPARE(m_markdown->TextBlocks().first()->Document().begin().begin().fragment().charFormat().foreground().color(),
             ThemeResolver::Instance().ResolveColor(u"OztTextPrimaryColor"_qs, ThemeVariant::Light).value());
    m_markdown->SetThemeVariantOverride(std::nullopt);
    QCOMPARE(m_markdown->BlockControls().first().data(), light.data());
    m_markdown->SetThemeVariantOverride(ThemeVariant::Dark);
    QVERIFY(Gone(light));
    QVERIFY(m_markdown->IsDarkTheme());
    QCOMPARE(m_markdown->TextBlocks().first()->Document().begin().begin().fragment().charFormat().foreground().color(),
             ThemeResolver::Instance().ResolveColor(u"OztTextPrimaryColor"_qs, ThemeVariant::Dark).value());
    const QPointer<QWidget> dark = m_markdown->BlockControls().first();
    m_markdown->SetThemeVariantOverride(ThemeVariant::Dark);
    QCOMPARE(m_markdown->BlockControls().first().data(), dark.data());
    // A theme change of the application leaves the fixed look alone.
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QCOMPARE(m_markdown->BlockControls().first().data(), dark.data());

    QImage image(m_markdown->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    m_markdown->render(&image);
    QVERIFY(!image.isNull());
}

void tst_SelectableMarkdownTextBlock::fullRebuildProperties_data()
{
    QTest::addColumn<int>("property");
    QTest::newRow("base font size") << 0;
    QTest::newRow("compact") << 1;
    QTest::newRow("line height ratio") << 2;
    QTest::newRow("workspace") << 3;
}

void tst_SelectableMarkdownTextBlock::fullRebuildProperties()
{
    QFETCH(int, property);
    Show(u"a\n\nb"_qs);
    const QPointer<QWidget> first = m_markdown->BlockControls().first();
    switch (property) {
    case 0:
        m_markdown->SetBaseFontSize(18);
        break;
    case 1:
        m_markdown->SetCompactLayout(true);
        break;
    case 2:
        m_markdown->SetLineHeightRatio(2);
        break;
    default:
        m_markdown->SetUseWorkspaceAppearance(true);
        break;
    }
    QVERIFY(Gone(first));
    QCOMPARE(m_markdown->BlockControls().size(), 2);
}

void tst_SelectableMarkdownTextBlock::codeFontWaitsForRebuild()
{
    Show(u"```\ncode\n```"_qs);
    const auto family = [this] { return m_markdown->TextBlocks().first()->Document().defaultFont().families(); };
    QCOMPARE(family(), (QStringList{u"Cascadia Code"_qs, u"Consolas"_qs, u"Courier New"_qs, u"monospace"_qs}));
    const QPointer<QWidget> code = m_markdown->BlockControls().first();
    m_markdown->SetCodeFontFamily(u"DejaVu Sans Mono"_qs);
    QCOMPARE(m_markdown->BlockControls().first().data(), code.data());
    QCOMPARE(family(), (QStringList{u"Cascadia Code"_qs, u"Consolas"_qs, u"Courier New"_qs, u"monospace"_qs}));
    m_markdown->RebuildAll();
    QCOMPARE(family(), QStringList{u"DejaVu Sans Mono"_qs});
}

void tst_SelectableMarkdownTextBlock::linkClickSlop_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("opens");
    QTest::newRow("8 units") << 8 << true;
    QTest::newRow("9 units") << 9 << false;
}

void tst_SelectableMarkdownTextBlock::linkClickSlop()
{
    QFETCH(int, distance);
    QFETCH(bool, opens);
    Show(u"see [the documentation here](https://example.com/a) now, and more words after it"_qs);
    SelectableDocumentBlock* text = m_markdown->TextBlocks().first();
    const QPoint press = PointAt(text, 4);
    QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, {}, press);
    QTest::mouseMove(m_window->windowHandle(), press + QPoint(distance, 0));
    QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, {}, press + QPoint(distance, 0));
    QCOMPARE(m_urls.Opened.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(m_urls.Opened.first(), QUrl(u"https://example.com/a"_qs));
}

void tst_SelectableMarkdownTextBlock::lastCharacterOfALinkInAQuote()
{
    Show(u"> first line\n> then [doc](https://example.com/q) here"_qs);
    QSignalSpy clicked(m_markdown, &SelectableMarkdownTextBlock::LinkClicked);
    SelectableDocumentBlock* quote = m_markdown->TextBlocks().first();
    const int last = int(quote->Document().toPlainText().indexOf(u"doc"_qs)) + 2;
    for (const bool trailing : {false, true}) {
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, PointAt(quote, last, trailing));
        QCOMPARE(clicked.size(), trailing ? 2 : 1);
        QCOMPARE(clicked.last().first().toString(), u"https://example.com/q"_qs);
    }
    // The character after the link is no link.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, PointAt(quote, last + 2));
    QCOMPARE(clicked.size(), 2);
}

void tst_SelectableMarkdownTextBlock::relativeLinkGoesOnlyToSubscribers()
{
    Show(u"open [doc](file.txt) please"_qs);
    SelectableDocumentBlock* text = m_markdown->TextBlocks().first();
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, PointAt(text, 6));
    QVERIFY(m_urls.Opened.isEmpty());
    QStringList received;
    connect(m_markdown, &SelectableMarkdownTextBlock::LinkClicked, this,
            [&received](const QString& url) { received.append(url); });
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, PointAt(text, 6));
    QCOMPARE(received, QStringList{u"file.txt"_qs});
    QVERIFY(m_urls.Opened.isEmpty());
}

void tst_SelectableMarkdownTextBlock::subscriberMayReplaceTheText()
{
    Show(u"go [next](page2)"_qs);
    connect(m_markdown, &SelectableMarkdownTextBlock::LinkClicked, this,
            [this](const QString& url) { m_markdown->SetMarkdown(u"now on "_qs + url); });
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, PointAt(m_markdown->TextBlocks().first(), 4));
    QCOMPARE(m_markdown->TextBlocks().first()->Document().toPlainText(), u"now on page2"_qs);
}

void tst_SelectableMarkdownTextBlock::selectedTextJoinsBlocksWithoutMarkers()
{
    Show(u"para text\n\n- item one"_qs);
    const QList<SelectableDocumentBlock*> blocks = m_markdown->TextBlocks();
    QCOMPARE(blocks.size(), 2);
    blocks.at(0)->SetSelection(5, 9);
    blocks.at(1)->SetSelection(0, 4);
    QCOMPARE(m_markdown->SelectedText(), u"text\r\nitem"_qs);
}

void tst_SelectableMarkdownTextBlock::clearSelectionCollapsesToStart()
{
    Show(u"abc\n\ndef"_qs);
    SelectableDocumentBlock* first = m_markdown->TextBlocks().first();
    first->SetSelection(1, 3);
    m_markdown->ClearSelection();
    QCOMPARE(first->SelectionStart(), 1);
    QCOMPARE(first->SelectionEnd(), 1);
    QCOMPARE(m_markdown->SelectedText(), u""_qs);
    QVERIFY(!m_markdown->HasSelection());
}

void tst_SelectableMarkdownTextBlock::dragAcrossBlocksAndCopy()
{
    Show(u"# Heading\n\nFirst paragraph.\n\n- Second item."_qs);
    const QList<SelectableDocumentBlock*> blocks = m_markdown->TextBlocks();
    QCOMPARE(blocks.size(), 3);
    const QPoint from = PointAt(blocks.at(1), 0);
    const QPoint to = PointAt(blocks.at(2), 10, true);
    QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, {}, from);
    QTest::mouseMove(m_window->windowHandle(), (from + to) / 2);
    QTest::mouseMove(m_window->windowHandle(), to);
    QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, {}, to);
    QTest::keyClick(m_window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"First paragraph.\r\nSecond item"_qs);
}

void tst_SelectableMarkdownTextBlock::ctrlASelectsEverything()
{
    Show(u"# Heading\n\n- one\n\n```\ncode\n```"_qs);
    QTest::keyClick(m_window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_markdown->SelectedText(), u"Heading\r\none\r\ncode"_qs);
}

void tst_SelectableMarkdownTextBlock::selectionBrushReachesEveryBlock()
{
    Show(u"a\n\n- b\n\n> c"_qs);
    const QColor brush(0x12, 0x34, 0x56, 0x78);
    m_markdown->SetSelectionBrush(brush);
    QCOMPARE(m_markdown->SelectionController().SelectionBrush(), std::optional(brush));
    for (const SelectableDocumentBlock* block : m_markdown->TextBlocks())
        QCOMPARE(block->SelectionBrush(), brush);
    // Blocks built later take it too.
    m_markdown->SetMarkdown(u"a\n\n- b\n\n> c\n\nd"_qs);
    QCOMPARE(m_markdown->TextBlocks().last()->SelectionBrush(), brush);
}

void tst_SelectableMarkdownTextBlock::enumerateSkipsPlainText()
{
    Show(u"- a\n\n```\nb\n```\n\n| h |\n|--|\n| c |"_qs);
    QStringList texts;
    for (const SelectableDocumentBlock* block : SelectableMarkdownTextBlock::EnumerateTextBlocks(m_markdown))
        texts << block->Document().toPlainText();
    QCOMPARE(texts, (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
}

void tst_SelectableMarkdownTextBlock::looks_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("workspace");
    QTest::newRow("light") << false << false;
    QTest::newRow("dark") << true << false;
    QTest::newRow("workspace") << false << true;
}

void tst_SelectableMarkdownTextBlock::looks()
{
    QFETCH(bool, dark);
    QFETCH(bool, workspace);
    m_markdown->SetThemeVariantOverride(dark ? ThemeVariant::Dark : ThemeVariant::Light);
    m_markdown->SetUseWorkspaceAppearance(workspace);
    Show(
        u"# Title\n\nBody with **bold**, `code` and [a link](https://e.test).\n\n- [x] done\n  - nested\n\n> quoted\n\n"
        "```py\nprint(1)\n```\n\n| a | b |\n|:--|--:|\n| 1 | 2 |\n| 3 | 4 |\n\n---\n\nend"_qs);
    QCOMPARE(m_markdown->BlockControls().size(), 8);
    QVERIFY(m_markdown->height() >= m_markdown->heightForWidth(m_markdown->width()));
    QImage image(m_markdown->size(), QImage::Format_ARGB32);
    image.fill(dark ? Qt::black : Qt::white);
    m_markdown->render(&image);
    const QRgb background = image.pixel(0, 0);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != background ? 1 : 0;
    }
    QVERIFY2(inked > 1000, qPrintable(QString::number(inked)));
    if (const QString folder = qEnvironmentVariable("TAMRIX_TEST_IMAGES"); !folder.isEmpty())
        image.save(folder + u"/markdown-"_qs + QString::fromLatin1(QTest::currentDataTag()) + u".png"_qs);
    // Every block lies below the one before it.
    int bottom = -1;
    for (const QPointer<QWidget>& block : m_markdown->BlockControls()) {
        QVERIFY(block->y() > bottom);
        QVERIFY(block->height() > 0);
        bottom = block->geometry().bottom();
    }
}

void tst_SelectableMarkdownTextBlock::viewScaleDrawsTheSameLayoutScaled_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("smaller") << 0.5;
    QTest::newRow("larger") << 2.0;
}

void tst_SelectableMarkdownTextBlock::viewScaleDrawsTheSameLayoutScaled()
{
    QFETCH(double, scale);
    Show(TenBlocks(u"a [link](https://example.com/x) at the end"_qs));
    const int chrome = m_window->width() - m_markdown->width();
    const QSizeF natural = m_markdown->NaturalSize();
    QList<QRect> blocks;
    for (const QPointer<QWidget>& block : m_markdown->BlockControls())
        blocks.append(block->geometry());
    QList<qsizetype> lines;
    for (SelectableDocumentBlock* text : m_markdown->TextBlocks())
        lines.append(text->LineExtents().size());

    m_markdown->SetViewScale(scale);
    m_window->resize(int(std::lround(m_markdown->width() * scale)) + chrome, 1600);
    QTRY_COMPARE(m_markdown->width(), m_window->width() - chrome);

    // Sizes set and reported stay unscaled; the blocks are drawn scaled.
    QVERIFY(std::abs(m_markdown->NaturalSize().width() - natural.width()) <= 1 + 1 / scale);
    QVERIFY2(std::abs(m_markdown->NaturalSize().height() - natural.height()) <= (blocks.size() + 4) / scale,
             qPrintable(u"%1 from %2"_qs.arg(m_markdown->NaturalSize().height()).arg(natural.height())));
    const QList<QPointer<QWidget>>& scaled = m_markdown->BlockControls();
    QCOMPARE(scaled.size(), blocks.size());
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const QRect now = scaled.at(i)->geometry();
        const QString where = u"block %1: %2,%3 %4x%5 from %6,%7 %8x%9"_qs.arg(i)
                                  .arg(now.x())
                                  .arg(now.y())
                                  .arg(now.width())
                                  .arg(now.height())
                                  .arg(blocks.at(i).x())
                                  .arg(blocks.at(i).y())
                                  .arg(blocks.at(i).width())
                                  .arg(blocks.at(i).height());
        // Each block and each spacing rounds to whole pixels.
        const double slack = 2 + i * 2 + (i > 4 ? 4 : 0);
        QVERIFY2(std::abs(now.y() - blocks.at(i).y() * scale) <= slack, qPrintable(where));
        QVERIFY2(std::abs(now.width() - blocks.at(i).width() * scale) <= 2, qPrintable(where));
        // The code header's copy button keeps its style sheet padding (4 px).
        const double padding = scaled.at(i)->findChild<QWidget*>(u"MarkdownCodeHeader"_qs) ? 4 : 0;
        QVERIFY2(std::abs(now.height() - blocks.at(i).height() * scale) <= 3 + padding, qPrintable(where));
    }
    const QList<SelectableDocumentBlock*> texts = m_markdown->TextBlocks();
    for (qsizetype i = 0; i < texts.size(); ++i)
        QCOMPARE(texts.at(i)->LineExtents().size(), lines.at(i));

    // The drawn characters are the ones the mouse hits.
    SelectableDocumentBlock* last = texts.last();
    const int link = int(last->Document().toPlainText().indexOf(u"link"_qs));
    QCOMPARE(last->CharacterAt(last->RangeRects(link + 1, 1).value(0).center()), link + 1);
    QTest::mouseClick(last, Qt::LeftButton, {}, last->RangeRects(link + 1, 1).value(0).center().toPoint());
    QTRY_COMPARE(m_urls.Opened, QList<QUrl>{QUrl(u"https://example.com/x"_qs)});
}

QTEST_MAIN(tst_SelectableMarkdownTextBlock)
#include "tst_SelectableMarkdownTextBlock.moc"
