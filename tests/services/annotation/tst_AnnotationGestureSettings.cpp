#include <QTest>
class tst_AnnotationGestureSettings : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(tst_AnnotationGestureSettings)
#include "tst_AnnotationGestureSettings.moc"
