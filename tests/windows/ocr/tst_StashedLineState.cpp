#include "windows/ocr/StashedLineState.h"

#include <QTest>

using Ostrane::Windows::StashedLineState;

namespace {

StashedLineState Sample()
{
    StashedLineState state;
    state.Current = u"b2"_qs;
    state.Original = u"b"_qs;
    state.BoxIndex = 1;
    state.Role = u'L';
    state.Plain = u"b2"_qs;
    state.Edits = {{u"b"_qs, u"b2"_qs, u"typo"_qs}};
    state.TitleLevel = 0;
    state.ListDepth = 2;
    state.ListOrdered = true;
    state.ListOrdinal = 3;
    state.CodeLang = u"py"_qs;
    return state;
}

} // namespace

class tst_StashedLineState : public QObject
{
    Q_OBJECT

private slots:
    void textFormNamesEveryMemberInOrder()
    {
        QCOMPARE(Sample().ToString(),
                 u"StashedLineState { Current = b2, Original = b, BoxIndex = 1, Role = L, Plain = b2, "
                 u"Edits = [ReflowEditView { Orig = b, Fix = b2, Why = typo, Applied = True }], TitleLevel = 0, "
                 u"ListDepth = 2, "
                 u"ListOrdered = True, ListOrdinal = 3, CodeLang = py }"_qs);
        StashedLineState plain;
        QCOMPARE(plain.ToString(),
                 u"StashedLineState { Current = , Original = , BoxIndex = -1, Role = P, Plain = , Edits = [], "
                 u"TitleLevel = 0, ListDepth = 0, ListOrdered = False, ListOrdinal = 0, CodeLang =  }"_qs);
    }

    void equalityComparesEveryMember_data()
    {
        QTest::addColumn<int>("member");
        for (int member = 0; member < 11; ++member)
            QTest::newRow(qPrintable(QString::number(member))) << member;
    }

    void equalityComparesEveryMember()
    {
        QFETCH(int, member);
        const StashedLineState sample = Sample();
        QVERIFY(sample == Sample());
        StashedLineState other = sample;
        switch (member) {
        case 0:
            other.Current = u"B2"_qs;
            break;
        case 1:
            other.Original = u"B"_qs;
            break;
        case 2:
            other.BoxIndex = 2;
            break;
        case 3:
            other.Role = u'P';
            break;
        case 4:
            other.Plain = u"B2"_qs;
            break;
        case 5:
            other.Edits.first().Why = u"other"_qs;
            break;
        case 6:
            other.TitleLevel = 1;
            break;
        case 7:
            other.ListDepth = 0;
            break;
        case 8:
            other.ListOrdered = false;
            break;
        case 9:
            other.ListOrdinal = 4;
            break;
        default:
            other.CodeLang = u"PY"_qs;
            break;
        }
        QVERIFY(!(sample == other));
        QVERIFY(sample != other);
    }
};

QTEST_GUILESS_MAIN(tst_StashedLineState)
#include "tst_StashedLineState.moc"
