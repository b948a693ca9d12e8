// Key names that come from the keyboard layout of the X server.
#include "core/actions/ActionMouseKey.h"

#include <QGuiApplication>
#include <QTest>

using Ostrane::Core::ActionMouseKey;

Q_DECLARE_METATYPE(ActionMouseKey)

class tst_ActionMouseKeyLayout : public QObject
{
    Q_OBJECT

private slots:
    void namesFromTheLayout_data()
    {
        QTest::addColumn<ActionMouseKey>("key");
        QTest::addColumn<QString>("text");
        // Scan codes of the US layout; X keycodes are 8 higher.
        QTest::newRow("semicolon") << ActionMouseKey{186, 39, false} << u";"_qs;
        QTest::newRow("grave") << ActionMouseKey{192, 41, false} << u"`"_qs;
        QTest::newRow("Home") << ActionMouseKey{36, 102, true} << u"Home"_qs;
        QTest::newRow("no key on that code") << ActionMouseKey{186, 0, false} << u"VK BA"_qs;
    }
    void namesFromTheLayout()
    {
        QFETCH(ActionMouseKey, key);
        QFETCH(QString, text);
        QCOMPARE(key.ToString(), text);
    }
};

QTEST_MAIN(tst_ActionMouseKeyLayout)
#include "tst_ActionMouseKeyLayout.moc"
