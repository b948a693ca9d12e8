#include "controls/TextBlock.h"

#include <QTest>

#include <memory>

using Ostrane::Controls::TextBlock;

// A block's size hints, measured once until something they depend on
// changes, always equal the label's own, for plain runs of text and for the
// texts the label lays out itself.
class tst_TextBlockSize : public QObject
{
    Q_OBJECT

private slots:
    void equalsTheLabelsOwn_data();
    void equalsTheLabelsOwn();
};

namespace {

enum class Look
{
    Plain,
    RightAligned,
    Centred,
    Bottom,
    Margin,
    FramedIndent,
    Indent,
    ContentsMargins,
    WideMinimum,
    Wrapped,
    Rich,
    Selectable
};

void Apply(TextBlock& block, Look look)
{
    switch (look) {
    case Look::Plain:
        break;
    case Look::RightAligned:
        block.setAlignment(Qt::AlignRight | Qt::AlignTop);
        break;
    case Look::Centred:
        block.setAlignment(Qt::AlignCenter);
        break;
    case Look::Bottom:
        block.setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        break;
    case Look::Margin:
        block.setMargin(5);
        break;
    case Look::FramedIndent:
        block.setFrameStyle(QFrame::Box | QFrame::Plain);
        block.setLineWidth(2);
        break;
    case Look::Indent:
        block.setIndent(14);
        block.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    case Look::ContentsMargins:
        block.setContentsMargins(3, 7, 11, 2);
        break;
    case Look::WideMinimum:
        block.setMinimumWidth(400);
        break;
    case Look::Wrapped:
        block.setWordWrap(true);
        break;
    case Look::Rich:
        block.setTextFormat(Qt::RichText);
        break;
    case Look::Selectable:
        block.setTextInteractionFlags(Qt::TextSelectableByMouse);
        break;
    }
}

// A label made afresh as the block stands.
template<typename Label> std::unique_ptr<Label> Reference(const TextBlock& block)
{
    auto label = std::make_unique<Label>(block.text());
    label->setFont(block.font());
    label->setTextFormat(block.textFormat());
    label->setTextInteractionFlags(block.textInteractionFlags());
    label->setWordWrap(block.wordWrap());
    label->setAlignment(block.alignment());
    label->setMargin(block.margin());
    label->setIndent(block.indent());
    label->setFrameStyle(block.frameStyle());
    label->setLineWidth(block.lineWidth());
    // A frame sits in the contents margins.
    if (block.frameWidth() == 0)
        label->setContentsMargins(block.contentsMargins());
    label->setMinimumSize(block.minimumSize());
    return label;
}

} // namespace

void tst_TextBlockSize::equalsTheLabelsOwn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("look");
    const QList<std::pair<const char*, QString>> texts{
        {"latin", u"Save to folder"_qs},
        {"cjk", u"通用与存储，保存位置"_qs},
        {"tab and lines", u"Name\tValue\nSecond line & more"_qs},
        {"right to left", u"שלום עולם"_qs},
        {"markup", u"<b>bold</b> words"_qs},
    };
    const QList<std::pair<const char*, Look>> looks{
        {"plain", Look::Plain},
        {"right aligned", Look::RightAligned},
        {"centred", Look::Centred},
        {"bottom", Look::Bottom},
        {"margin", Look::Margin},
        {"framed indent", Look::FramedIndent},
        {"indent", Look::Indent},
        {"contents margins", Look::ContentsMargins},
        {"wide minimum", Look::WideMinimum},
        {"wrapped", Look::Wrapped},
        {"rich", Look::Rich},
        {"selectable", Look::Selectable},
    };
    for (const auto& [textName, text] : texts) {
        for (const auto& [lookName, look] : looks)
            QTest::addRow("%s, %s", textName, lookName) << text << static_cast<int>(look);
    }
}

void tst_TextBlockSize::equalsTheLabelsOwn()
{
    QFETCH(QString, text);
    QFETCH(int, look);
    TextBlock block(text);
    block.SetFontSize(13);
    Apply(block, static_cast<Look>(look));
    const bool wrapped = block.wordWrap();
    const auto compare = [&] {
        const std::unique_ptr<QLabel> label = Reference<QLabel>(block);
        QCOMPARE(label->contentsMargins(), block.contentsMargins());
        QCOMPARE(block.minimumSizeHint(), label->minimumSizeHint());
        // A wrapping block asks for the width of its unwrapped text instead.
        QCOMPARE(block.sizeHint(), wrapped ? Reference<TextBlock>(block)->sizeHint() : label->sizeHint());
    };
    compare();
    if (QTest::currentTestFailed())
        return;
    // Each change after a measure is measured anew.
    block.setText(text + u" and then some"_qs);
    compare();
    if (QTest::currentTestFailed())
        return;
    block.SetFontSize(19);
    compare();
    if (QTest::currentTestFailed())
        return;
    block.setMargin(block.margin() + 3);
    compare();
}

QTEST_MAIN(tst_TextBlockSize)
#include "tst_TextBlockSize.moc"
