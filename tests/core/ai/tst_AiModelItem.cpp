#include "core/ai/AiModelItem.h"

#include <QTest>

using Ostrane::Core::AiModelItem;

class tst_AiModelItem : public QObject
{
    Q_OBJECT

private slots:
    void textFormPrefersTheDisplayName_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("text");
        QTest::newRow("no display name") << u"gpt-4o"_qs << u""_qs << u"gpt-4o"_qs;
        QTest::newRow("display name") << u"gpt-4o"_qs << u"GPT 4o"_qs << u"GPT 4o"_qs;
    }

    void textFormPrefersTheDisplayName()
    {
        QFETCH(QString, id);
        QFETCH(QString, displayName);
        QFETCH(QString, text);
        AiModelItem item;
        QVERIFY(item.Id.isEmpty() && item.DisplayName.isEmpty() && item.OwnedBy.isEmpty());
        item.Id = id;
        item.DisplayName = displayName;
        QCOMPARE(item.ToString(), text);
    }
};

QTEST_GUILESS_MAIN(tst_AiModelItem)
#include "tst_AiModelItem.moc"
