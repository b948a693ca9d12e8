#include <QTest>
class tst_ClipboardImageCodec : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(tst_ClipboardImageCodec)
#include "tst_ClipboardImageCodec.moc"
