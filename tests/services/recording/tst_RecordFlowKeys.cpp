#include "services/recording/RecordFlow.h"

#include "support/TestSupport.h"

#include <QTest>

using Ostrane::Services::RecordFlow;
using Tamrix::Test::RunXdotool;

class tst_RecordFlowKeys : public QObject
{
    Q_OBJECT

private slots:
    void keyNames_data()
    {
        QTest::addColumn<quint32>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("digit") << quint32(0x37) << u"7"_qs;
        QTest::newRow("letter") << quint32(0x41) << u"A"_qs;
        QTest::newRow("F5") << quint32(0x74) << u"F5"_qs;
        QTest::newRow("F24") << quint32(0x87) << u"F24"_qs;
        QTest::newRow("Num3") << quint32(0x63) << u"Num3"_qs;
        QTest::newRow("left") << quint32(37) << u"←"_qs;
        QTest::newRow("down") << quint32(40) << u"↓"_qs;
        QTest::newRow("print") << quint32(44) << u"PrtSc"_qs;
        QTest::newRow("keypad enter") << quint32(108) << u"Enter"_qs;
        QTest::newRow("186") << quint32(186) << u";"_qs;
        QTest::newRow("189") << quint32(189) << u"-"_qs;
        QTest::newRow("192") << quint32(192) << u"`"_qs;
        QTest::newRow("219") << quint32(219) << u"["_qs;
        QTest::newRow("220") << quint32(220) << u"\\"_qs;
        QTest::newRow("222") << quint32(222) << u"'"_qs;
        QTest::newRow("unknown") << quint32(0x5B) << QString();
        QTest::newRow("F25 is unknown") << quint32(0x88) << QString();
    }
    void keyNames()
    {
        QFETCH(quint32, key);
        QFETCH(QString, name);
        QCOMPARE(RecordFlow::GetKeyName(key), name);
    }

    void displayTextWithoutModifiersHeld_data()
    {
        QTest::addColumn<quint32>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("F5") << quint32(0x74) << u"F5"_qs;
        QTest::newRow("Shift alone") << quint32(16) << u"Shift"_qs;
        QTest::newRow("left Ctrl alone") << quint32(162) << u"Ctrl"_qs;
        QTest::newRow("unknown") << quint32(0x88) << QString();
    }
    void displayTextWithoutModifiersHeld()
    {
        QFETCH(quint32, key);
        QFETCH(QString, text);
        QCOMPARE(RecordFlow::BuildKeyDisplayText(key), text);
    }

    void displayTextJoinsTheModifiersHeld()
    {
        QVERIFY(RunXdotool({u"keydown"_qs, u"ctrl"_qs, u"shift"_qs}));
        const QString text = RecordFlow::BuildKeyDisplayText(0x53);
        const QString shiftText = RecordFlow::BuildKeyDisplayText(16);
        QVERIFY(RunXdotool({u"keyup"_qs, u"ctrl"_qs, u"shift"_qs}));
        QCOMPARE(text, u"Ctrl + Shift + S"_qs);
        // The key itself is not named twice.
        QCOMPARE(shiftText, u"Ctrl + Shift"_qs);
    }
};

QTEST_MAIN(tst_RecordFlowKeys)
#include "tst_RecordFlowKeys.moc"
