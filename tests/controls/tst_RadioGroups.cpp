#include "controls/RadioGroups.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTest>

using Ostrane::Controls::RadioGroups;

// Each row: the buttons' group names ("-" for none), the buttons clicked in
// order, then which are checked.
class tst_RadioGroups : public QObject
{
    Q_OBJECT

private slots:
    void clicksKeepOnePerGroup_data();
    void clicksKeepOnePerGroup();
    void noneCheckedStaysReachable();
};

void tst_RadioGroups::clicksKeepOnePerGroup_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QList<bool>>("checked");
    QTest::newRow("one group across parents")
        << QStringList{u"A"_qs, u"A"_qs, u"A"_qs} << QList{0, 2} << QList{false, false, true};
    QTest::newRow("two names are apart") << QStringList{u"A"_qs, u"B"_qs, u"A"_qs, u"B"_qs} << QList{0, 1, 2}
                                         << QList{false, true, true, false};
    QTest::newRow("a click on the checked one keeps it")
        << QStringList{u"A"_qs, u"A"_qs} << QList{1, 1} << QList{false, true};
}

void tst_RadioGroups::clicksKeepOnePerGroup()
{
    QFETCH(QStringList, groups);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<bool>, checked);
    QWidget window;
    QList<QRadioButton*> buttons;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // Each button in a panel of its own: the name, not the parent, groups them.
        auto* panel = new QWidget(&window);
        buttons << new QRadioButton(QString::number(i), panel);
        RadioGroups::Join(buttons.last(), groups[i], &window);
    }
    for (const int index : clicks)
        buttons[index]->click();
    QList<bool> actual;
    for (const QRadioButton* button : buttons)
        actual << button->isChecked();
    QCOMPARE(actual, checked);
    QCOMPARE(RadioGroups::NameOf(buttons[0]), groups[0]);
}

void tst_RadioGroups::noneCheckedStaysReachable()
{
    QWidget window;
    auto* first = new QRadioButton(&window);
    auto* second = new QRadioButton(&window);
    RadioGroups::Join(first, u"Theme"_qs, &window);
    RadioGroups::Join(second, u"Theme"_qs, &window);
    second->setChecked(true);
    // An exclusive group refuses a plain uncheck.
    second->setChecked(false);
    QVERIFY(second->isChecked());
    RadioGroups::ClearChecked(&window, u"Theme"_qs);
    QVERIFY(!first->isChecked() && !second->isChecked());
    QVERIFY(RadioGroups::Find(&window, u"Theme"_qs)->exclusive());
    first->click();
    second->click();
    QVERIFY(!first->isChecked() && second->isChecked());
}

QTEST_MAIN(tst_RadioGroups)
#include "tst_RadioGroups.moc"
