#include <QTest>
class tst_AnnotationStyleApplier : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(tst_AnnotationStyleApplier)
#include "tst_AnnotationStyleApplier.moc"
