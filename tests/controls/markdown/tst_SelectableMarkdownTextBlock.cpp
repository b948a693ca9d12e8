// Rendered Markdown selected with the mouse over several of its blocks and
// copied with the keyboard, in a shown window; its source blocks, the kept
// prefix of a changed text rendering as a fresh view would, its settable
// looks and link clicks.

#include "controls/markdown/SelectableMarkdownTextBlock.h"

#include "controls/text/CrossBlockSelectionController.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

#include <memory>

using Ostrane::Controls::SelectableMarkdownTextBlock;

class tst_SelectableMarkdownTextBlock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dragOverParagraphsCopiesThemAsOneText();
    void ctrlASelectsTheWholeRendering();
    void baseFontSizeSetsTheBodyText();
    void selectionBrushReachesEveryBlock();

    void splitBlocks_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("paragraphs") << u"a\nb\n\n\nc"_qs << QStringList{u"a\nb"_qs, u"c"_qs};
        QTest::newRow("CR LF lines") << u"a\r\n\r\nb\r\n"_qs << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("fence keeps its blank lines")
            << u"x\n```\n1\n\n2\n```\ny"_qs << QStringList{u"x"_qs, u"```\n1\n\n2\n```"_qs, u"y"_qs};
        QTest::newRow("open fence runs to the end") << u"```\ncode\n\nmore"_qs << QStringList{u"```\ncode\n\nmore"_qs};
    }

    void splitBlocks()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, blocks);
        QCOMPARE(SelectableMarkdownTextBlock::SplitBlocks(markdown), blocks);
    }

    void keptPrefixRendersAsFresh_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("kept");
        QTest::newRow("last paragraph grows")
            << u"# Title\n\nfirst\n\nsec"_qs << u"# Title\n\nfirst\n\nsecond **bold**"_qs << 2;
        QTest::newRow("blocks appended") << u"- one\n- two"_qs << u"- one\n- two\n\n```\ncode\n```\n\nend"_qs << 1;
        QTest::newRow("tail removed") << u"a\n\nb\n\nc"_qs << u"a"_qs << 1;
        QTest::newRow("first block changed") << u"a\n\nb"_qs << u"z\n\nb"_qs << 0;
        QTest::newRow("same text") << u"a\n\n> quote"_qs << u"a\n\n> quote"_qs << 2;
    }

    void keptPrefixRendersAsFresh()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, kept);
        // Unwrapped, and wrapped at a width every text here exceeds.
        for (const double width : {0.0, 60.0}) {
            SelectableMarkdownTextBlock view;
            view.SetMaxTextWidth(width);
            view.SetMarkdown(before);
            view.SetMarkdown(after);
            QCOMPARE(view.LastKeptBlocks(), qsizetype(kept));
            QCOMPARE(view.BlockSignatures(), SelectableMarkdownTextBlock::SplitBlocks(after));
            SelectableMarkdownTextBlock fresh;
            fresh.SetMaxTextWidth(width);
            fresh.SetMarkdown(after);
            QCOMPARE(view.Document().toPlainText(), fresh.Document().toPlainText());
            QCOMPARE(view.Document().blockCount(), fresh.Document().blockCount());
            QCOMPARE(view.NaturalSize(), fresh.NaturalSize());
        }
    }

    void looks()
    {
        SelectableMarkdownTextBlock view;
        QCOMPARE(view.PanelSpacing(), 6);
        view.SetMarkdown(u"text"_qs);
        view.SetBaseFontSize(13);
        QCOMPARE(view.Document().defaultFont().pixelSize(), 13);
        QCOMPARE(view.LastKeptBlocks(), qsizetype(0));
        // Each look renders every block again.
        view.SetMarkdown(u"text"_qs);
        QCOMPARE(view.LastKeptBlocks(), qsizetype(1));
        view.SetCompactLayout(true);
        QVERIFY(view.CompactLayout());
        QCOMPARE(view.LastKeptBlocks(), qsizetype(0));
        view.SetMarkdown(u"text"_qs);
        view.SetUseWorkspaceAppearance(true);
        QCOMPARE(view.LastKeptBlocks(), qsizetype(0));
        QVERIFY(view.UseWorkspaceAppearance());
        QCOMPARE(view.Markdown(), u"text"_qs);
    }

    void linkClicked()
    {
        SelectableMarkdownTextBlock view;
        view.SetMarkdown(u"[site](https://example.com/a)"_qs);
        view.resize(view.sizeHint());
        view.show();
        QSignalSpy clicked(&view, &SelectableMarkdownTextBlock::LinkClicked);
        const QPoint onLink = view.RangeRects(1, 2).constFirst().center().toPoint();
        QTest::mouseClick(&view, Qt::LeftButton, {}, onLink);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.constFirst().constFirst().toString(), u"https://example.com/a"_qs);

        // A drag over the link selects and clicks nothing.
        QTest::mousePress(&view, Qt::LeftButton, {}, onLink);
        QTest::mouseMove(&view, onLink + QPoint(12, 0));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, onLink + QPoint(12, 0));
        QCOMPARE(clicked.size(), 1);
    }

private:
    // A point on the first character of the document block with that number.
    QPoint StartOfBlock(int number) const;
    QPoint EndOfBlock(int number) const;

    std::unique_ptr<QWidget> m_window;
    SelectableMarkdownTextBlock* m_markdown = nullptr;
};

void tst_SelectableMarkdownTextBlock::init()
{
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_markdown = new SelectableMarkdownTextBlock(m_window.get());
    m_markdown->setFocusPolicy(Qt::StrongFocus);
    m_markdown->SetMaxTextWidth(360);
    m_markdown->SetMarkdown(u"# Heading\n\nFirst paragraph.\n\nSecond paragraph.\n"_qs);
    layout->addWidget(m_markdown);
    layout->addStretch();
    m_window->resize(400, 300);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_markdown->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(m_markdown->hasFocus(), 20000);
}

void tst_SelectableMarkdownTextBlock::cleanup()
{
    m_window.reset();
    QGuiApplication::clipboard()->clear();
}

QPoint tst_SelectableMarkdownTextBlock::StartOfBlock(int number) const
{
    const QTextBlock block = m_markdown->Document().findBlockByNumber(number);
    const QRectF first = m_markdown->RangeRects(block.position(), 1).value(0);
    return m_markdown->mapTo(m_window.get(), QPointF(first.left() + 1, first.center().y())).toPoint();
}

QPoint tst_SelectableMarkdownTextBlock::EndOfBlock(int number) const
{
    const QTextBlock block = m_markdown->Document().findBlockByNumber(number);
    const QRectF last = m_markdown->RangeRects(block.position() + block.length() - 2, 1).value(0);
    return m_markdown->mapTo(m_window.get(), QPointF(last.right() - 1, last.center().y())).toPoint();
}

void tst_SelectableMarkdownTextBlock::dragOverParagraphsCopiesThemAsOneText()
{
    QWindow* window = m_window->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, StartOfBlock(1));
    QTest::mouseMove(window, EndOfBlock(2));
    QTest::mouseRelease(window, Qt::LeftButton, {}, EndOfBlock(2));
    QTest::keyClick(m_markdown, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"First paragraph.\r\nSecond paragraph."_qs);
}

void tst_SelectableMarkdownTextBlock::ctrlASelectsTheWholeRendering()
{
    QTest::keyClick(m_markdown, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_markdown->SelectionController().SelectedText(), u"Heading\r\nFirst paragraph.\r\nSecond paragraph."_qs);
}

void tst_SelectableMarkdownTextBlock::baseFontSizeSetsTheBodyText()
{
    QCOMPARE(m_markdown->BaseFontSize(), 15.0);
    m_markdown->SetBaseFontSize(13);
    QCOMPARE(m_markdown->BaseFontSize(), 13.0);
    QCOMPARE(QFontInfo(m_markdown->Document().defaultFont()).pixelSize(), 13);
    // The text is rendered again at the new size.
    QCOMPARE(m_markdown->Document().findBlockByNumber(1).text(), u"First paragraph."_qs);
}

void tst_SelectableMarkdownTextBlock::selectionBrushReachesEveryBlock()
{
    const QColor brush(0x20, 0x60, 0xC0, 0x80);
    m_markdown->SetSelectionBrush(brush);
    m_markdown->ApplySelectionBrushToAll();
    QCOMPARE(m_markdown->SelectionController().SelectionBrush(), std::optional(brush));
    for (const auto* block : m_markdown->TextBlocks())
        QCOMPARE(block->SelectionBrush(), brush);
}

QTEST_MAIN(tst_SelectableMarkdownTextBlock)
#include "tst_SelectableMarkdownTextBlock.moc"
