#include "core/ai/AiModelDropDownItem.h"

#include <QTest>

using Ostrane::Core::AiModelDropDownItem;
using Ostrane::Core::AiModelDropDownItemKind;

class tst_AiModelDropDownItem : public QObject
{
    Q_OBJECT

private slots:
    void headerCarriesTheGroupAndItsProvider()
    {
        const AiModelDropDownItem header = AiModelDropDownItem::CreateHeader(u"OpenAI"_qs, u"c1"_qs);
        QCOMPARE(header.ToString(), u"-- OpenAI --"_qs);
        QVERIFY(header.IsHeader());
        QVERIFY(!header.IsModel());
        QVERIFY(!header.IsSeparator());
        QCOMPARE(header.ConfigId, u"c1"_qs);
        QCOMPARE(header.ConfigName, u"OpenAI"_qs);
        QCOMPARE(header.DisplayText, u"OpenAI"_qs);
        QVERIFY(header.ModelId.isEmpty());
    }

    void eachKindHasItsTextForm_data()
    {
        QTest::addColumn<AiModelDropDownItemKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isModel");
        QTest::addColumn<bool>("isSeparator");
        QTest::newRow("model") << AiModelDropDownItemKind::Model << u"gpt-4o mini"_qs << true << false;
        QTest::newRow("separator") << AiModelDropDownItemKind::Separator << u"---"_qs << false << true;
    }

    void eachKindHasItsTextForm()
    {
        QFETCH(AiModelDropDownItemKind, kind);
        QFETCH(QString, text);
        QFETCH(bool, isModel);
        QFETCH(bool, isSeparator);
        AiModelDropDownItem row;
        QCOMPARE(row.Kind, AiModelDropDownItemKind::Model);
        row.Kind = kind;
        row.DisplayText = u"gpt-4o mini"_qs;
        QCOMPARE(row.ToString(), text);
        QCOMPARE(row.IsModel(), isModel);
        QCOMPARE(row.IsSeparator(), isSeparator);
        QVERIFY(!row.IsHeader());
    }
};

QTEST_GUILESS_MAIN(tst_AiModelDropDownItem)
#include "tst_AiModelDropDownItem.moc"
