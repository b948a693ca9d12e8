// The AI windows' model pill measures as a plain drop-down with the same rows
// and font does: before and after its first show (also with the measure of
// the layout right before it kept), kept from that show on,
// measured again for a change of its rows, model or placeholder before it,
// anew after a font change, and through the plain drop-down for rows with
// icons; its remembered name widths never leak between fonts. The style
// rules of a drop-down draw it as they draw the plain one.

#include "windows/ai/AiModelPill.h"

#include "controls/StyleClasses.h"
#include "themes/ComboBoxLook.h"
#include "themes/ThemeStyles.h"
#include "themes/Workspace.h"
#include "windows/ai/AiPromptInputWindowStyles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPixmap>
#include <QStringListModel>
#include <QTest>

#include <functional>

using Ostrane::Windows::AiModelPill;

using Change = std::function<void(QComboBox*)>;
Q_DECLARE_METATYPE(Change)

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
    void measuredAgainAfterAChangeBeforeTheShow_data();
    void measuredAgainAfterAChangeBeforeTheShow();
    void keptFromTheFirstShowUntilTheFontChanges();
    void aMeasureKeptForTheFirstShowIsThePlainOne_data();
    void aMeasureKeptForTheFirstShowIsThePlainOne();
    void rowsWithIconsAreMeasuredByThePlainDropDown();
    void drawnByTheDropDownRules();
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

void tst_AiModelPill::measuredAgainAfterAChangeBeforeTheShow_data()
{
    QTest::addColumn<Change>("change");

    const QString longName = u"a-much-longer-model-name-than-any-before-it"_qs;
    QTest::newRow("a row added") << Change([=](QComboBox* combo) { combo->addItem(longName); });
    QTest::newRow("a row inserted first") << Change([=](QComboBox* combo) { combo->insertItem(0, longName); });
    QTest::newRow("the widest row removed") << Change([](QComboBox* combo) { combo->removeItem(1); });
    QTest::newRow("a row renamed") << Change([=](QComboBox* combo) { combo->setItemText(0, longName); });
    QTest::newRow("all rows cleared") << Change([](QComboBox* combo) { combo->clear(); });
    QTest::newRow("a wider placeholder") << Change([=](QComboBox* combo) { combo->setPlaceholderText(longName); });
    QTest::newRow("another model") << Change([=](QComboBox* combo) {
        combo->setModel(new QStringListModel({u"m"_qs, longName}, combo));
    });
    QTest::newRow("a row of the new model renamed") << Change([=](QComboBox* combo) {
        auto* rows = new QStringListModel({u"m"_qs}, combo);
        combo->setModel(rows);
        // The pill measures the new model's rows before one of them changes.
        if (qobject_cast<AiModelPill*>(combo) != nullptr)
            combo->sizeHint();
        rows->setData(rows->index(0), longName);
    });
}

void tst_AiModelPill::measuredAgainAfterAChangeBeforeTheShow()
{
    QFETCH(Change, change);
    Pair pair(Font(u"sans-serif"_qs, 12), {u"gpt-4o"_qs, u"claude-3-5-sonnet-20241022"_qs}, QString());
    // The plain drop-down keeps its first measure until its show: it is
    // first asked once changed, as a drop-down set up that way.
    const QSize before = pair.pill->sizeHint();
    change(pair.pill);
    change(pair.plain);
    QVERIFY(pair.pill->sizeHint() != before);
    QCOMPARE(pair.pill->sizeHint(), pair.plain->sizeHint());
    QCOMPARE(pair.pill->minimumSizeHint(), pair.plain->minimumSizeHint());
    pair.Show();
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

void tst_AiModelPill::aMeasureKeptForTheFirstShowIsThePlainOne_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("nothing changes") << Change([](QComboBox*) {});
    QTest::newRow("a wider row comes") << Change(
        [](QComboBox* combo) { combo->addItem(u"a-much-longer-model-name-than-any-before-it"_qs); });
    QTest::newRow("a larger font") << Change([](QComboBox* combo) { combo->setFont(Font(u"sans-serif"_qs, 20)); });
}

void tst_AiModelPill::aMeasureKeptForTheFirstShowIsThePlainOne()
{
    QFETCH(Change, change);
    Pair pair(Font(u"sans-serif"_qs, 12), {u"gpt-4o"_qs, u"claude-3-5-sonnet-20241022"_qs}, QString());
    pair.window.layout()->activate();
    pair.pill->KeepMeasureForFirstShow();
    // A change after the keep still counts for the show.
    change(pair.pill);
    change(pair.plain);
    pair.Show();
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

void tst_AiModelPill::drawnByTheDropDownRules()
{
    Pair pair(Font(u"sans-serif"_qs, 12), {u"gpt-4o"_qs}, QString());
    Ostrane::Themes::Workspace::IncludeInto(&pair.window);
    Ostrane::Themes::ThemeStyles::Of(&pair.window).Add(Ostrane::Windows::AiPromptInputWindowStyles::Rules());
    for (QComboBox* combo : {static_cast<QComboBox*>(pair.pill), pair.plain})
        combo->setFocusPolicy(Qt::NoFocus);
    pair.Show();
    QVERIFY(Ostrane::Themes::ComboBoxLook::Of(pair.plain, false).has_value());
    QVERIFY(Ostrane::Themes::ComboBoxLook::Of(pair.pill, false).has_value());
    QCOMPARE(pair.pill->size(), pair.plain->size());
    QCOMPARE(pair.pill->grab().toImage(), pair.plain->grab().toImage());
}

QTEST_MAIN(tst_AiModelPill)
#include "tst_AiModelPill.moc"
