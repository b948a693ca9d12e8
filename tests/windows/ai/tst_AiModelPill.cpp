// The AI windows' model pill measures as a plain drop-down with the same rows
// and font does: before and after its first show, kept from that show on,
// anew after a font change, and through the plain drop-down for rows with
// icons; its remembered name widths never leak between fonts.

#include "windows/ai/AiModelPill.h"

#include "controls/StyleClasses.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPixmap>
#include <QTest>

using Ostrane::Windows::AiModelPill;

namespace {

// A pill and a plain drop-down side by side, set up alike.
struct Pair
{
    Pair(const QFont& font, const QStringList& rows, const QString& placeholder)
    {
        auto* layout = new QHBoxLayout(&window);
        pill = new AiModelPill;
        plain = new QComboBox;
        for (QComboBox* combo : {static_cast<QComboBox*>(pill), plain}) {
            Ostrane::Controls::StyleClasses::Set(combo, QStringLiteral("modelPillSelect"));
            combo->setFont(font);
            combo->addItems(rows);
            combo->setPlaceholderText(placeholder);
            layout->addWidget(combo);
        }
    }

    void Show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    AiModelPill* pill = nullptr;
    QComboBox* plain = nullptr;
};

QFont Font(const QString& family, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

class tst_AiModelPill : public QObject
{
    Q_OBJECT

private slots:
    void measuresAsThePlainDropDown_data();
    void measuresAsThePlainDropDown();
    void keptFromTheFirstShowUntilTheFontChanges();
    void rowsWithIconsAreMeasuredByThePlainDropDown();
};

void tst_AiModelPill::measuresAsThePlainDropDown_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("placeholder");

    const QStringList models{u"-- 预设模型 --"_qs, u"gpt-4o"_qs, u"claude-3-5-sonnet-20241022"_qs, u"qwen-vl-max"_qs};
    // The same names in other fonts follow each other: widths remembered
    // for one font must not answer for another.
    QTest::newRow("model names, 12 px") << Font(u"sans-serif"_qs, 12) << models << QString();
    QTest::newRow("the same names, 18 px") << Font(u"sans-serif"_qs, 18) << models << QString();
    QTest::newRow("the same names, 18 px bold") << Font(u"sans-serif"_qs, 18, QFont::Bold) << models << QString();
    QTest::newRow("the same names, monospace") << Font(u"monospace"_qs, 12) << models << QString();
    QTest::newRow("no rows: seven x's") << Font(u"sans-serif"_qs, 12) << QStringList() << QString();
    QTest::newRow("a placeholder wider than the rows")
        << Font(u"sans-serif"_qs, 12) << QStringList{u"m1"_qs} << u"选择一个模型以继续提问"_qs;
    QTest::newRow("empty and blank names")
        << Font(u"sans-serif"_qs, 12) << QStringList{QString(), u"  "_qs} << QString();
}

void tst_AiModelPill::measuresAsThePlainDropDown()
{
    QFETCH(QFont, font);
    QFETCH(QStringList, rows);
    QFETCH(QString, placeholder);
    Pair pair(font, rows, placeholder);
    QCOMPARE(pair.pill->sizeHint(), pair.plain->sizeHint());
    QCOMPARE(pair.pill->minimumSizeHint(), pair.plain->minimumSizeHint());
    pair.Show();
    QCOMPARE(pair.pill->sizeHint(), pair.plain->sizeHint());
    QCOMPARE(pair.pill->width(), pair.plain->width());
}

void tst_AiModelPill::keptFromTheFirstShowUntilTheFontChanges()
{
    Pair pair(Font(u"sans-serif"_qs, 12), {u"gpt-4o"_qs}, QString());
    // Rows that come before the first show count.
    for (QComboBox* combo : {static_cast<QComboBox*>(pair.pill), pair.plain})
        combo->addItem(u"gpt-4o-mini-2024-07-18"_qs);
    pair.Show();
    const QSize shown = pair.pill->sizeHint();
    QCOMPARE(shown, pair.plain->sizeHint());

    for (QComboBox* combo : {static_cast<QComboBox*>(pair.pill), pair.plain})
        combo->addItem(u"a-much-longer-model-name-than-any-before-it"_qs);
    QCOMPARE(pair.pill->sizeHint(), shown);
    QCOMPARE(pair.plain->sizeHint(), shown);

    for (QComboBox* combo : {static_cast<QComboBox*>(pair.pill), pair.plain})
        combo->setFont(Font(u"sans-serif"_qs, 20));
    QVERIFY(pair.pill->sizeHint().width() > shown.width());
    QCOMPARE(pair.pill->sizeHint(), pair.plain->sizeHint());
}

void tst_AiModelPill::rowsWithIconsAreMeasuredByThePlainDropDown()
{
    Pair pair(Font(u"sans-serif"_qs, 12), {u"gpt-4o"_qs}, QString());
    QPixmap dot(16, 16);
    dot.fill(Qt::red);
    for (QComboBox* combo : {static_cast<QComboBox*>(pair.pill), pair.plain})
        combo->addItem(QIcon(dot), u"with an icon"_qs);
    QCOMPARE(pair.pill->sizeHint(), pair.plain->sizeHint());
    QCOMPARE(pair.pill->minimumSizeHint(), pair.plain->minimumSizeHint());
}

QTEST_MAIN(tst_AiModelPill)
#include "tst_AiModelPill.moc"
