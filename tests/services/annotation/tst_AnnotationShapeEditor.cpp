#include <QTest>
class tst_AnnotationShapeEditor : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(tst_AnnotationShapeEditor)
#include "tst_AnnotationShapeEditor.moc"
