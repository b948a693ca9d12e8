// A kept line paints the pixels drawText paints for the same text, font,
// flags and rectangle, also when drawn again from what it kept.

#include "windows/ai/AiKeptTextLine.h"

#include "core/FontSubstitutions.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using Ostrane::Windows::AiKeptTextLine;

namespace {

QImage Painted(const QFont& font, const QRect& rect, int flags, const QString& text, bool kept)
{
    QImage image(240, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(0x33, 0x44, 0x99));
    if (kept)
        AiKeptTextLine::Draw(painter, rect, flags, text);
    else
        painter.drawText(rect, flags, text);
    painter.end();
    return image;
}

} // namespace

class tst_AiKeptTextLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Ostrane::Core::InstallFontSubstitutions(); }
    void samePixelsAsDrawText_data();
    void samePixelsAsDrawText();
};

void tst_AiKeptTextLine::samePixelsAsDrawText_data()
{
    constexpr int Label = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight;
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");
    QTest::newRow("a name, centred") << 13 << 700 << QRect(3, 4, 200, 21) << Label << u"@翻译 Translate"_qs;
    QTest::newRow("a preview on one line") << 11 << 400 << QRect(0, 20, 230, 15) << int(Label | Qt::TextSingleLine)
                                           << u"请将下面的内容翻译成中文，保持原意…"_qs;
    QTest::newRow("a badge at the top") << 10 << 400 << QRect(7, 2, 30, 14) << int(Qt::AlignLeft | Qt::AlignTop)
                                        << u"默认"_qs;
    QTest::newRow("at the bottom") << 12 << 400 << QRect(1, 1, 200, 40) << int(Qt::AlignLeft | Qt::AlignBottom)
                                   << u"Summarise, then list"_qs;
    QTest::newRow("cut to a narrow rectangle")
        << 13 << 400 << QRect(5, 5, 41, 11) << Label << u"longer than its box"_qs;
    QTest::newRow("a trailing space") << 12 << 400 << QRect(0, 0, 120, 20) << Label << u"@code "_qs;
    QTest::newRow("a mnemonic, drawn by drawText") << 12 << 400 << QRect(0, 0, 120, 20) << Label << u"A && B"_qs;
    QTest::newRow("centred across, drawn by drawText")
        << 12 << 400 << QRect(0, 0, 120, 20) << int(Qt::AlignCenter) << u"centre"_qs;
}

void tst_AiKeptTextLine::samePixelsAsDrawText()
{
    QFETCH(int, pixelSize);
    QFETCH(int, weight);
    QFETCH(QRect, rect);
    QFETCH(int, flags);
    QFETCH(QString, text);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    const QImage expected = Painted(font, rect, flags, text, false);
    QCOMPARE(Painted(font, rect, flags, text, true), expected);
    // From the kept shaping.
    QCOMPARE(Painted(font, rect, flags, text, true), expected);
}

QTEST_MAIN(tst_AiKeptTextLine)
#include "tst_AiKeptTextLine.moc"
