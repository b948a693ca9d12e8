#include <QTest>
class tst_AnnotationEditHistory : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(tst_AnnotationEditHistory)
#include "tst_AnnotationEditHistory.moc"
