#include "services/gestures/RecordingState.h"

#include <QTest>

using Ostrane::Services::KeyStep;
using Ostrane::Services::RecordingState;

namespace {

// "HF": handled and finish; "-": nothing.
QString Flags(const KeyStep& step)
{
    QString text;
    if (step.Handled)
        text += u'H';
    if (step.Finish)
        text += u'F';
    if (step.Reject)
        text += u'R';
    if (step.Drain)
        text += u'D';
    return text.isEmpty() ? u"-"_qs : text;
}

QSet<quint32> Keys(const QString& list)
{
    QSet<quint32> keys;
    for (const QString& key : list.split(u' ', Qt::SkipEmptyParts))
        keys.insert(key.toUInt());
    return keys;
}

} // namespace

class tst_RecordingState : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        // Virtual keys: 162 left Ctrl, 160 left Shift, 91 left Win, 20
        // CapsLock, 32 Space, 27 Escape, 65 A, 68 D, 75 K, 116 F5.
        QTest::addColumn<QString>("heldAtStart");
        // "+k" a press of k, "-k" its release.
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<quint32>("key");
        QTest::addColumn<bool>("active");

        QTest::newRow("A alone is refused, recording goes on") << ""
                                                               << "+65 -65 +162 +75 -75 -162"
                                                               << "H HR H H H HF" << 2u << 75u << true;
        QTest::newRow("refused chord stays refused until all keys are up") << ""
                                                                           << "+65 +162 +75 -75 -162 -65"
                                                                           << "H H H H H HR" << 0u << 0u << true;
        QTest::newRow("F5 alone") << ""
                                  << "+116 -116"
                                  << "H HF" << 0u << 116u << true;
        QTest::newRow("Ctrl+Shift+K, K up first") << ""
                                                  << "+162 +160 +75 -75 -160 -162"
                                                  << "H H H H H HF" << 6u << 75u << true;
        QTest::newRow("Ctrl+Shift+K, Ctrl up first") << ""
                                                     << "+162 +160 +75 -162 -75 -160"
                                                     << "H H H H H HF" << 6u << 75u << true;
        QTest::newRow("Ctrl+Shift+K, Shift up first, K repeating") << ""
                                                                   << "+162 +160 +75 +75 -160 -162 -75"
                                                                   << "H H H H H H HF" << 6u << 75u << true;
        QTest::newRow("taken when the key goes down: Shift after K does not count")
            << ""
            << "+162 +75 +160 -160 -75 -162"
            << "H H H H H HF" << 2u << 75u << true;
        QTest::newRow("a second ordinary key does not change it") << ""
                                                                  << "+162 +75 +68 -68 -75 -162"
                                                                  << "H H H H H HF" << 2u << 75u << true;
        QTest::newRow("Win+D") << ""
                               << "+91 +68 -68 -91"
                               << "H H H HF" << 8u << 68u << true;
        QTest::newRow("Ctrl held, Space pressed and released") << ""
                                                               << "+162 +32 -32 -162"
                                                               << "H H H HF" << 2u << 32u << true;
        QTest::newRow("Ctrl held, CapsLock pressed and released") << ""
                                                                  << "+162 +20 -20 -162"
                                                                  << "H H H HF" << 2u << 20u << true;
        QTest::newRow("CapsLock held with A") << ""
                                              << "+20 +65 -65 -20"
                                              << "H H H HF" << 0x10000u << 65u << true;
        QTest::newRow("Ctrl+Space+A") << ""
                                      << "+162 +32 +65 -65 -32 -162"
                                      << "H H H H H HF" << 0x40002u << 65u << true;
        QTest::newRow("Space alone is no chord") << ""
                                                 << "+32 -32 +116 -116"
                                                 << "H H H HF" << 0u << 116u << true;
        QTest::newRow("a second lead key spoils the pending one") << ""
                                                                  << "+162 +20 +32 -32 -20 -162"
                                                                  << "H H H H H H" << 0u << 0u << true;
        QTest::newRow("modifiers alone, recording goes on") << ""
                                                            << "+162 +160 -160 -162 +116 -116"
                                                            << "H H H H H HF" << 0u << 116u << true;
        QTest::newRow("Escape") << ""
                                << "+27 -27"
                                << "HD HF" << 0u << 0u << false;
        QTest::newRow("Escape after a chord was taken is swallowed") << ""
                                                                     << "+162 +75 +27 -27 -75 -162"
                                                                     << "H H H H H HF" << 2u << 75u << true;
        QTest::newRow("Escape with Ctrl held drains until Ctrl is up") << ""
                                                                       << "+162 +27 -27 +65 -162"
                                                                       << "H HD H - HF" << 0u << 0u << false;
        QTest::newRow("a release never seen down passes") << ""
                                                          << "-65"
                                                          << "-" << 0u << 0u << true;
        QTest::newRow("a key held at the start passes until released") << "162"
                                                                       << "+162 +65 -65 -162 +162 +75 -75 -162"
                                                                       << "- - - - H H H HF" << 2u << 75u << true;
        QTest::newRow("generic Ctrl is not waited for") << "17 162"
                                                        << "-162 +116 -116"
                                                        << "- H HF" << 0u << 116u << true;
    }

    void read()
    {
        QFETCH(QString, heldAtStart);
        QFETCH(QString, events);
        QFETCH(QString, flags);
        QFETCH(quint32, modifiers);
        QFETCH(quint32, key);
        QFETCH(bool, active);
        RecordingState state(Keys(heldAtStart));
        QStringList steps;
        for (const QString& event : events.split(u' ')) {
            const quint32 code = event.mid(1).toUInt();
            steps << Flags(state.Read(code, event.startsWith(u'-')));
        }
        QCOMPARE(steps.join(u' '), flags);
        QCOMPARE(state.Modifiers, modifiers);
        QCOMPARE(state.Key, key);
        QCOMPARE(state.Active, active);
    }
};

QTEST_GUILESS_MAIN(tst_RecordingState)
#include "tst_RecordingState.moc"
