// The render context's palette and metrics and the controls built for each
// Markdown block.

#include "controls/ContinuousBorder.h"
#include "controls/markdown/MarkdownBorder.h"
#include "controls/markdown/MarkdownInlineEngine.h"
#include "controls/markdown/MarkdownRenderContext.h"
#include "controls/text/SelectableDocumentBlock.h"
#include "platform/clipboard/ClipboardService.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHash>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <memory>

using namespace Ostrane::Controls;

namespace {

const QString Code = QString::fromLatin1(MarkdownRenderContext::DefaultCodeFontFamily);

MarkdownRenderContext ContextWith(const QHash<QString, QColor>& theme, bool dark, bool workspace, bool compact = false,
                                  double base = 14, double ratio = 0)
{
    return MarkdownRenderContext(
        [theme](const QString& key) -> std::optional<QColor> {
            if (theme.contains(key))
                return theme.value(key);
            return std::nullopt;
        },
        dark, base, Code, compact, ratio, workspace);
}

QStringList PaletteOf(const MarkdownRenderContext& c)
{
    QStringList names;
    for (const QBrush* brush :
         {&c.PrimaryBrush, &c.SecondaryBrush, &c.MutedBrush, &c.AccentBrush, &c.TintBrush, &c.CodeBackgroundBrush,
          &c.CodeBorderBrush, &c.TableBorderBrush, &c.HeaderBackgroundBrush, &c.StripeBrush, &c.RuleBrush})
        names << brush->color().name(QColor::HexArgb).toUpper();
    return names;
}

MdBlock Parsed(const QString& markdown)
{
    return MarkdownInlineEngine::ParseBlocks(markdown).value(0);
}

double PixelSizeOf(const SelectableDocumentBlock& text)
{
    const QTextFragment fragment = text.Document().begin().begin().fragment();
    return fragment.charFormat().fontPointSize() * 96.0 / 72.0;
}

} // namespace

class tst_MarkdownBlockControls : public QObject
{
    Q_OBJECT

private slots:
    void fallbackPalettes_data();
    void fallbackPalettes();
    void themeAndWorkspaceKeys();
    void brushValuedKeyIsNotAColour();
    void lineMetrics_data();
    void lineMetrics();
    void heading_data();
    void heading();
    void listIndent();
    void codeLabelAndCopy_data();
    void codeLabelAndCopy();
    void copyButtonTimers();
    void tableStripes();
    void workspaceQuoteCorners();
};

void tst_MarkdownBlockControls::fallbackPalettes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QStringList>("palette");
    QTest::newRow("dark") << true << QStringList{u"#FFF1F5F9"_qs, u"#FF94A3B8"_qs, u"#FF64748B"_qs, u"#FFA08BF8"_qs,
                                                 u"#32FFFFFF"_qs, u"#FF161622"_qs, u"#FF2E2E40"_qs, u"#FF2E2E40"_qs,
                                                 u"#FF232332"_qs, u"#FF1A1A26"_qs, u"#FF2E2E40"_qs};
    QTest::newRow("light") << false << QStringList{u"#FF0F172A"_qs, u"#FF475569"_qs, u"#FF94A3B8"_qs, u"#FF4219F2"_qs,
                                                   u"#14000000"_qs, u"#FFF8FAFC"_qs, u"#FFE2E8F0"_qs, u"#FFE2E8F0"_qs,
                                                   u"#FFEEF2F6"_qs, u"#FFF9FAFB"_qs, u"#FFE2E8F0"_qs};
}

void tst_MarkdownBlockControls::fallbackPalettes()
{
    QFETCH(bool, dark);
    QFETCH(QStringList, palette);
    QCOMPARE(PaletteOf(ContextWith({}, dark, false)), palette);
    // Workspace appearance without workspace keys is the normal palette.
    QCOMPARE(PaletteOf(ContextWith({}, dark, true)), palette);
}

void tst_MarkdownBlockControls::themeAndWorkspaceKeys()
{
    const QHash<QString, QColor> theme{{u"OztTextPrimaryColor"_qs, QColor(0x111111)},
                                       {u"OztAccentColor"_qs, QColor(0x222222)},
                                       {u"OztWorkspaceTextColor"_qs, QColor(0x333333)},
                                       {u"OztWorkspaceBorderColor"_qs, QColor(0x444444)}};
    const MarkdownRenderContext normal = ContextWith(theme, false, false);
    QCOMPARE(normal.PrimaryBrush.color(), QColor(0x111111));
    QCOMPARE(normal.AccentBrush.color(), QColor(0x222222));
    QCOMPARE(normal.CodeBorderBrush.color(), QColor(0xE2E8F0));
    const MarkdownRenderContext workspace = ContextWith(theme, false, true);
    QCOMPARE(workspace.PrimaryBrush.color(), QColor(0x333333));
    QCOMPARE(workspace.AccentBrush.color(), QColor(0x222222));
    QCOMPARE(workspace.CodeBorderBrush.color(), QColor(0x444444));
    QCOMPARE(workspace.TableBorderBrush.color(), QColor(0x444444));
    QCOMPARE(workspace.SecondaryBrush.color(), QColor(0x475569));
    // The card title comes before the accent.
    QCOMPARE(ContextWith({{u"OztCardTitleColor"_qs, QColor(0x555555)}, {u"OztAccentColor"_qs, QColor(0x222222)}}, true,
                         false)
                 .AccentBrush.color(),
             QColor(0x555555));
}

void tst_MarkdownBlockControls::brushValuedKeyIsNotAColour()
{
    QWidget owner;
    const MarkdownRenderContext context(&owner, false, Ostrane::Themes::ThemeVariant::Dark, 14, Code, false, 0, false);
    QVERIFY(!context.TryFindThemedBrush(u"OztTextPrimaryBrush"_qs));
    QVERIFY(!context.TryFindThemedBrush(u"NoSuchKey"_qs));
    QVERIFY(context.TryFindThemedBrush(u"OztTextPrimaryColor"_qs));
    const MarkdownRenderContext light(&owner, false, Ostrane::Themes::ThemeVariant::Light, 14, Code, false, 0, false);
    // The variant given decides the colour of a two-variant key.
    QVERIFY(context.TryFindThemedBrush(u"OztTextPrimaryColor"_qs)->color() !=
            light.TryFindThemedBrush(u"OztTextPrimaryColor"_qs)->color());
}

void tst_MarkdownBlockControls::lineMetrics_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("paragraphRatio");
    QTest::addColumn<double>("lineHeight");
    QTest::newRow("normal") << false << 0.0 << 14.0 << 1.55 << 22.0;
    QTest::newRow("compact") << true << 0.0 << 14.0 << 1.6 << 22.0;
    QTest::newRow("given ratio") << true << 2.0 << 14.0 << 2.0 << 28.0;
    QTest::newRow("half rounds to even, down") << false << 1.5 << 15.0 << 1.5 << 22.0;
    QTest::newRow("half rounds to even, up") << false << 1.5 << 17.0 << 1.5 << 26.0;
}

void tst_MarkdownBlockControls::lineMetrics()
{
    QFETCH(bool, compact);
    QFETCH(double, ratio);
    QFETCH(double, base);
    QFETCH(double, paragraphRatio);
    QFETCH(double, lineHeight);
    const MarkdownRenderContext context = ContextWith({}, false, false, compact, base, ratio);
    QCOMPARE(context.ParagraphLineRatio(), paragraphRatio);
    QCOMPARE(context.BodyLineHeight(), lineHeight);
}

void tst_MarkdownBlockControls::heading_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("accent");
    QTest::addColumn<double>("lineHeight");
    QTest::newRow("normal") << false << 17.5 << true << 24.0;
    QTest::newRow("compact") << true << 15.0 << false << 23.0;
}

void tst_MarkdownBlockControls::heading()
{
    QFETCH(bool, compact);
    QFETCH(double, size);
    QFETCH(bool, accent);
    QFETCH(double, lineHeight);
    const MarkdownRenderContext context = ContextWith({}, false, false, compact);
    std::unique_ptr<QWidget> control(MarkdownInlineEngine::CreateBlockControl(Parsed(u"## Title"_qs), context, {}));
    auto* text = qobject_cast<SelectableDocumentBlock*>(control.get());
    QVERIFY(text);
    QCOMPARE(PixelSizeOf(*text), size);
    const QTextCharFormat format = text->Document().begin().begin().fragment().charFormat();
    QCOMPARE(format.fontWeight(), 700);
    QCOMPARE(format.foreground().color(), (accent ? context.AccentBrush : context.PrimaryBrush).color());
    QCOMPARE(text->LineHeight(), lineHeight);
    // One laid-out line is exactly that tall.
    QCOMPARE(text->heightForWidth(400), int(lineHeight));
    QCOMPARE(text->SelectionBrush(), QColor::fromRgba(0x8C4219F2));
}

void tst_MarkdownBlockControls::listIndent()
{
    const MarkdownRenderContext context = ContextWith({}, false, false);
    std::unique_ptr<QWidget> list(
        MarkdownInlineEngine::CreateBlockControl(Parsed(u"- a\n      - deep"_qs), context, QColor(Qt::red)));
    list->resize(300, 200);
    list->show();
    const QList<SelectableDocumentBlock*> texts = list->findChildren<SelectableDocumentBlock*>();
    QCOMPARE(texts.size(), 4);
    SelectableDocumentBlock* deepMarker = texts.at(2);
    QCOMPARE(deepMarker->Document().toPlainText(), u"▪ "_qs);
    QVERIFY(!deepMarker->IsSelectable());
    QVERIFY(texts.at(3)->IsSelectable());
    QCOMPARE(texts.at(3)->SelectionBrush(), QColor(Qt::red));
    QCOMPARE(deepMarker->parentWidget()->layout()->contentsMargins().left(), 54);
    QCOMPARE(texts.at(0)->parentWidget()->layout()->contentsMargins().left(), 0);
}

void tst_MarkdownBlockControls::codeLabelAndCopy_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<bool>("workspace");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("idle");
    QTest::newRow("no language") << u"```\nx\n```"_qs << false << u"CODE"_qs << u"📋 复制"_qs;
    QTest::newRow("py, workspace") << u"```py\nx\n```"_qs << true << u"PY"_qs << u"复制"_qs;
}

void tst_MarkdownBlockControls::codeLabelAndCopy()
{
    QFETCH(QString, markdown);
    QFETCH(bool, workspace);
    QFETCH(QString, label);
    QFETCH(QString, idle);
    const MarkdownRenderContext context = ContextWith({}, true, workspace);
    std::unique_ptr<QWidget> code(MarkdownInlineEngine::CreateBlockControl(Parsed(markdown), context, {}));
    QCOMPARE(qobject_cast<ContinuousBorder*>(code.get()) != nullptr, workspace);
    auto* shownLabel = code->findChild<SelectableDocumentBlock*>(u"MarkdownCodeLabel"_qs);
    QVERIFY(shownLabel);
    QCOMPARE(shownLabel->Document().toPlainText(), label);
    auto* copy = code->findChild<QPushButton*>(u"MarkdownCodeCopy"_qs);
    QVERIFY(copy);
    QCOMPARE(copy->text(), idle);
    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(copy->text(), u"✓ 已复制"_qs);
    QVERIFY(copy->styleSheet().contains(context.AccentBrush.color().name(QColor::HexArgb)));
    QTRY_COMPARE(QApplication::clipboard()->text(), u"x"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(copy->text(), idle, 10000);
    QVERIFY(copy->styleSheet().contains(context.SecondaryBrush.color().name(QColor::HexArgb)));
}

void tst_MarkdownBlockControls::copyButtonTimers()
{
    const MarkdownRenderContext context = ContextWith({}, false, false);
    std::unique_ptr<QWidget> code(MarkdownInlineEngine::CreateBlockControl(Parsed(u"```\na\n```"_qs), context, {}));
    auto* copy = code->findChild<QPushButton*>(u"MarkdownCodeCopy"_qs);
    QVERIFY(copy);
    QSignalSpy clicked(copy, &QPushButton::clicked);
    QTest::mouseClick(copy, Qt::LeftButton);
    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(copy->text(), u"✓ 已复制"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(copy->text(), u"📋 复制"_qs, 10000);
}

void tst_MarkdownBlockControls::tableStripes()
{
    const MarkdownRenderContext context = ContextWith({}, false, false);
    std::unique_ptr<QWidget> table(MarkdownInlineEngine::CreateBlockControl(
        Parsed(u"| a | b |\n|:--|--:|\n| 1 |\n| 2 | 3 |\n| 4 | 5 |"_qs), context, {}));
    auto* outer = qobject_cast<MarkdownBorder*>(table.get());
    QVERIFY(outer);
    auto* grid = qobject_cast<QGridLayout*>(outer->Child()->layout());
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->columnCount(), 2);
    const auto cell = [grid](int row, int column) {
        return qobject_cast<MarkdownBorder*>(grid->itemAtPosition(row, column)->widget());
    };
    QCOMPARE(cell(0, 0)->Background().color(), context.HeaderBackgroundBrush.color());
    QCOMPARE(cell(1, 0)->Background().color(), context.StripeBrush.color());
    QCOMPARE(cell(2, 0)->Background().color(), QColor(Qt::transparent));
    QCOMPARE(cell(3, 1)->Background().color(), context.StripeBrush.color());
    QCOMPARE(cell(0, 1)->BorderThickness(), QMarginsF(0, 0, 0, 1));
    QCOMPARE(cell(3, 0)->BorderThickness(), QMarginsF(0, 0, 1, 0));
    auto* empty = qobject_cast<SelectableDocumentBlock*>(cell(1, 1)->Child());
    QCOMPARE(empty->Document().toPlainText(), u""_qs);
    auto* right = qobject_cast<SelectableDocumentBlock*>(cell(2, 1)->Child());
    QCOMPARE(right->Document().defaultTextOption().alignment(), Qt::AlignRight);
    QVERIFY(!qobject_cast<SelectableDocumentBlock*>(cell(0, 0)->Child())->IsSelectable());
}

void tst_MarkdownBlockControls::workspaceQuoteCorners()
{
    const MarkdownRenderContext context(nullptr, false, Ostrane::Themes::ThemeVariant::Light, 14, Code, false, 0, true);
    std::unique_ptr<QWidget> quote(MarkdownInlineEngine::CreateBlockControl(Parsed(u"> q"_qs), context, {}));
    auto* border = qobject_cast<ContinuousBorder*>(quote.get());
    QVERIFY(border);
    const CornerRadius radius = border->CornerRadius();
    QCOMPARE(radius.TopLeft, 0.0);
    QCOMPARE(radius.BottomLeft, 0.0);
    QCOMPARE(radius.TopRight, 12.0);
    QCOMPARE(radius.BottomRight, 12.0);
    QCOMPARE(border->BorderThickness(), QMarginsF(3, 0, 0, 0));
    QVERIFY(qobject_cast<SelectableDocumentBlock*>(border->Child()));
    QCOMPARE(MarkdownBorder::MarginOf(border), QMarginsF(0, 2, 0, 6));
    // The normal look keeps the plain border and its own corners.
    const MarkdownRenderContext normal(nullptr, false, Ostrane::Themes::ThemeVariant::Light, 14, Code, false, 0, false);
    std::unique_ptr<QWidget> plain(MarkdownInlineEngine::CreateBlockControl(Parsed(u"> q"_qs), normal, {}));
    auto* own = qobject_cast<MarkdownBorder*>(plain.get());
    QVERIFY(own);
    QCOMPARE(own->CornerRadius().TopRight, 6.0);
    QCOMPARE(own->Background().color(), QColor::fromRgba(0x0E4219F2));
}

QTEST_MAIN(tst_MarkdownBlockControls)
#include "tst_MarkdownBlockControls.moc"
