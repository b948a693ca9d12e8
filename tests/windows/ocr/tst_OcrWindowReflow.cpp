// The result window's reflow step: a converted AI decision becomes block
// cards with joined, styled texts, and the window tells when its lines
// changed since the run.

#include "windows/ocr/OcrWindow.h"

#include "OcrWindowTestSupport.h"
#include "themes/ThemeResolver.h"
#include "windows/ocr/OcrLineItem.h"

#include <QPointer>
#include <QTest>

using Ostrane::Core::AiReflowBlock;
using Ostrane::Core::AiReflowBlockType;
using Ostrane::Core::AiReflowDecision;
using Ostrane::Core::AiReflowInputLine;
using Ostrane::Core::AiReflowStyleDecision;
using Ostrane::Core::ReflowDecisionConverter;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::OcrLineItem;
using Ostrane::Windows::OcrWindow;

namespace {

AiReflowBlock Block(AiReflowBlockType type, QList<qint32> lines, int level = 0, bool ordered = false)
{
    AiReflowBlock block;
    block.Type = type;
    block.Lines = std::move(lines);
    block.Level = level;
    block.Ordered = ordered;
    return block;
}

// A card as role, current text, recognised text, regions and its attributes.
QString Describe(const OcrLineItem& card)
{
    QStringList boxes;
    for (int box : card.BoxIndices())
        boxes.append(QString::number(box));
    QString text = QString(card.Role) + u'|' + card.CurrentText() + u'|' + card.Original() + u'|' + boxes.join(u',');
    if (card.Role == u'T')
        text += u"|level " + QString::number(card.TitleLevel);
    if (card.Role == u'L')
        text += (card.ListOrdered ? u"|ordinal "_qs + QString::number(card.ListOrdinal) : u"|bullet"_qs) + u" depth " +
                QString::number(card.ListDepth);
    if (card.Role == u'C')
        text += u"|" + card.CodeLang;
    return text;
}

} // namespace

class tst_OcrWindowReflow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void decisionBecomesCards_data();
    void decisionBecomesCards();
    void blockCardIndexNamesEachBlocksCards();
    void stylesApplyToEveryLine();
    void aCardOfAnEditedLineCountsAsEdited();
    void sourcesGoStaleWithAnEditAndBackWithItsUndo();
    void rawTextIsTheLineTexts();

private:
    OcrWindow& Open(const QStringList& texts);
    QList<AiReflowInputLine> InputLines() const;
    void Apply(const QList<AiReflowBlock>& blocks, std::optional<AiReflowStyleDecision> styles = std::nullopt);
    QStringList Cards() const;

    QPointer<OcrWindow> m_window;
};

void tst_OcrWindowReflow::init()
{
    OcrWindow::Environment environment = OcrWindowTest::QuietEnvironment();
    OcrWindow::SetEnvironment(environment);
}

void tst_OcrWindowReflow::cleanup()
{
    OcrWindowTest::CloseOpenWindow();
}

OcrWindow& tst_OcrWindowReflow::Open(const QStringList& texts)
{
    OcrWindow::ShowResult(QString(), OcrWindowTest::Picture(), OcrWindow::Lines(OcrWindowTest::Regions(texts)), 1);
    m_window = OcrWindow::CurrentInstance();
    Q_ASSERT(m_window);
    m_window->activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowActive(m_window)); }();
    return *m_window;
}

// The lines as the run hands them over, without geometry.
QList<AiReflowInputLine> tst_OcrWindowReflow::InputLines() const
{
    QList<AiReflowInputLine> lines;
    for (const OcrLineItem* line : m_window->LineItems())
        lines.append(AiReflowInputLine{line->CurrentText()});
    return lines;
}

void tst_OcrWindowReflow::Apply(const QList<AiReflowBlock>& blocks, std::optional<AiReflowStyleDecision> styles)
{
    AiReflowDecision decision;
    decision.Blocks = blocks;
    decision.Styles = styles;
    m_window->ApplyReflowToItems(ReflowDecisionConverter::ConvertAiDecision(decision, InputLines()),
                                 ReflowDecisionConverter::BuildStyleOp(decision.Styles));
}

QStringList tst_OcrWindowReflow::Cards() const
{
    QStringList cards;
    for (const OcrLineItem* card : m_window->ReflowCards())
        cards.append(Describe(*card));
    return cards;
}

void tst_OcrWindowReflow::decisionBecomesCards_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<AiReflowBlock>>("blocks");
    QTest::addColumn<QStringList>("cards");

    QTest::newRow("title of two lines, no level, no geometry")
        << QStringList{u"Title"_qs, u"Sub"_qs} << QList<AiReflowBlock>{Block(AiReflowBlockType::Title, {0, 1})}
        << QStringList{u"T|Title|Title|0,1|level 2"_qs};
    QTest::newRow("title with its level")
        << QStringList{u"Title"_qs} << QList<AiReflowBlock>{Block(AiReflowBlockType::Title, {0}, 3)}
        << QStringList{u"T|Title|Title|0|level 3"_qs};
    QTest::newRow("standalone line of two lines")
        << QStringList{u"one"_qs, u"two"_qs} << QList<AiReflowBlock>{Block(AiReflowBlockType::Line, {0, 1})}
        << QStringList{u"O|one|one|0,1"_qs};
    QTest::newRow("latin paragraph") << QStringList{u"hello"_qs, u"world"_qs}
                                     << QList<AiReflowBlock>{Block(AiReflowBlockType::Para, {0, 1})}
                                     << QStringList{u"P|hello world|hello world|0,1"_qs};
    QTest::newRow("cjk paragraph") << QStringList{u"你好"_qs, u"世界"_qs}
                                   << QList<AiReflowBlock>{Block(AiReflowBlockType::Para, {0, 1})}
                                   << QStringList{u"P|你好世界|你好世界|0,1"_qs};
    QTest::newRow("code keeps its line breaks")
        << QStringList{u"int a;"_qs, u"  a++;"_qs} << QList<AiReflowBlock>{Block(AiReflowBlockType::Code, {0, 1})}
        << QStringList{u"C|int a;\n  a++;|int a;\n  a++;|0,1|"_qs};
    QTest::newRow("quote joins like a paragraph")
        << QStringList{u"to be"_qs, u"or not"_qs} << QList<AiReflowBlock>{Block(AiReflowBlockType::Quote, {0, 1})}
        << QStringList{u"Q|to be or not|to be or not|0,1"_qs};
    QTest::newRow("ordinals restart per list block")
        << QStringList{u"1. a"_qs, u"2. b"_qs, u"- x"_qs, u"1. c"_qs}
        << QList<AiReflowBlock>{Block(AiReflowBlockType::List, {0, 1}, 0, true), Block(AiReflowBlockType::List, {2}),
                                Block(AiReflowBlockType::List, {3}, 0, true)}
        << QStringList{u"L|a|a|0|ordinal 1 depth 0"_qs, u"L|b|b|1|ordinal 2 depth 0"_qs, u"L|x|x|2|bullet depth 0"_qs,
                       u"L|c|c|3|ordinal 1 depth 0"_qs};
    QTest::newRow("bulleted paragraph with a lead and a continuation")
        << QStringList{u"Steps"_qs, u"• 第一"_qs, u"步"_qs, u"• second"_qs}
        << QList<AiReflowBlock>{Block(AiReflowBlockType::Para, {0, 1, 2, 3})}
        << QStringList{u"P|Steps|Steps|0"_qs, u"L|第一步|第一步|1,2|bullet depth 0"_qs,
                       u"L|second|second|3|bullet depth 0"_qs};
}

void tst_OcrWindowReflow::decisionBecomesCards()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<AiReflowBlock>, blocks);
    QFETCH(QStringList, cards);
    Open(lines);
    Apply(blocks);
    QCOMPARE(Cards(), cards);
    for (int i = 0; i < m_window->ReflowCards().size(); ++i) {
        const OcrLineItem* card = m_window->ReflowCards().at(i);
        QCOMPARE(card->Index(), i);
        QCOMPARE(card->Owner(), m_window.data());
        QVERIFY(!card->IsEdited());
    }
}

void tst_OcrWindowReflow::blockCardIndexNamesEachBlocksCards()
{
    Open({u"T"_qs, u"- a"_qs, u"- b"_qs, u"p"_qs});
    Apply({Block(AiReflowBlockType::Title, {0}), Block(AiReflowBlockType::List, {1, 2}),
           Block(AiReflowBlockType::Para, {3})});
    QVERIFY(m_window->BlockCardIndex());
    const QMap<int, QList<int>> expected{{0, {0}}, {1, {1, 2}}, {2, {3}}};
    QCOMPARE(*m_window->BlockCardIndex(), expected);
    // A new run replaces the cards and the index.
    Apply({Block(AiReflowBlockType::Line, {0, 1, 2, 3})});
    QCOMPARE(m_window->ReflowCards().size(), 1);
    QCOMPARE(*m_window->BlockCardIndex(), (QMap<int, QList<int>>{{0, {0}}}));
}

void tst_OcrWindowReflow::stylesApplyToEveryLine()
{
    Open({u"“引” (注) 文，"_qs, u"下一行。"_qs});
    Apply({Block(AiReflowBlockType::Para, {0, 1})},
          AiReflowStyleDecision{u"straight"_qs, u"chinese"_qs, u"english"_qs});
    // Each line is styled on its own before the lines are joined.
    QCOMPARE(Cards(), QStringList{u"P|\"引\" （注）文, 下一行.|\"引\" （注）文, 下一行.|0,1"_qs});
    // The line cards themselves keep their text.
    QCOMPARE(OcrWindowTest::CardTexts(m_window->LineItems()), (QStringList{u"“引” (注) 文，"_qs, u"下一行。"_qs}));
}

void tst_OcrWindowReflow::aCardOfAnEditedLineCountsAsEdited()
{
    OcrWindow& window = Open({u"title"_qs, u"body"_qs, u"more"_qs});
    OcrWindowTest::AppendToCard(window, 2, u"!"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(window.LineItems().at(2)->CurrentText(), u"more!"_qs, 20000);
    Apply({Block(AiReflowBlockType::Title, {0}), Block(AiReflowBlockType::Para, {1, 2})});
    QCOMPARE(Cards(), (QStringList{u"T|title|title|0|level 2"_qs, u"P|body more!|body more|1,2"_qs}));
    QVERIFY(!window.ReflowCards().at(0)->IsEdited());
    QVERIFY(window.ReflowCards().at(1)->IsEdited());
}

void tst_OcrWindowReflow::sourcesGoStaleWithAnEditAndBackWithItsUndo()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    QVERIFY(window.ReflowSourcesStale());
    Apply({Block(AiReflowBlockType::Para, {0, 1})});
    QCOMPARE(window.ReflowSourceSnapshot(), std::optional(QStringList{u"a"_qs, u"b"_qs}));
    QVERIFY(!window.ReflowSourcesStale());

    OcrWindowTest::AppendToCard(window, 1, u"2"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(window.ReflowSourcesStale(), 20000);

    QWidget* card = window.CardOf(window.LineItems().at(1))->Card();
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, card->mapTo(&window, QPoint(30, 10)));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == OcrWindowTest::EditBox(window, 1), 20000);
    QTest::keyClick(OcrWindowTest::EditBox(window, 1), Qt::Key_End);
    QTest::keyClick(OcrWindowTest::EditBox(window, 1), Qt::Key_Backspace);
    QTRY_VERIFY_WITH_TIMEOUT(!window.ReflowSourcesStale(), 20000);
}

void tst_OcrWindowReflow::rawTextIsTheLineTexts()
{
    OcrWindow& window = Open({u"first"_qs, u""_qs, u"third"_qs});
    QCOMPARE(window.GetReflowRawText(), u"first\n\nthird"_qs);
}

QTEST_MAIN(tst_OcrWindowReflow)
#include "tst_OcrWindowReflow.moc"
