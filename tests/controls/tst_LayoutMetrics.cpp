#include "controls/LayoutMetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using Ostrane::Controls::LayoutMetrics;

namespace {

// A never-shown window holding a label inside `depth` nested panels, each
// with its own layout and margins, as pills and toasts are built.
struct Nested
{
    std::unique_ptr<QWidget> Window;
    QLabel* Label = nullptr;

    Nested(int depth, const QString& text)
        : Window(std::make_unique<QWidget>())
    {
        QWidget* parent = Window.get();
        for (int level = 0; level <= depth; ++level) {
            auto* layout = level % 2 == 0 ? static_cast<QBoxLayout*>(new QHBoxLayout(parent))
                                          : static_cast<QBoxLayout*>(new QVBoxLayout(parent));
            layout->setContentsMargins(3, 2, 3, 2);
            if (level == depth) {
                Label = new QLabel(text, parent);
                layout->addWidget(Label);
            } else {
                auto* panel = new QWidget(parent);
                layout->addWidget(panel);
                parent = panel;
            }
        }
    }
};

} // namespace

class tst_LayoutMetrics : public QObject
{
    Q_OBJECT

private slots:
    void newTextIsMeasuredAtOnce_data();
    void newTextIsMeasuredAtOnce();
    void limitsOfTheControlApply();
};

void tst_LayoutMetrics::newTextIsMeasuredAtOnce_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    const QString shorter = QStringLiteral("短");
    const QString longer = QStringLiteral("已复制到剪贴板，共 12 项内容");
    QTest::newRow("label in a window") << 0 << shorter << longer;
    QTest::newRow("label in a panel") << 1 << shorter << longer;
    QTest::newRow("label two panels deep") << 2 << shorter << longer;
    QTest::newRow("text gets shorter two panels deep") << 2 << longer << shorter;
}

void tst_LayoutMetrics::newTextIsMeasuredAtOnce()
{
    QFETCH(int, depth);
    QFETCH(QString, from);
    QFETCH(QString, to);
    Nested tree(depth, from);
    const QSize before = LayoutMetrics::MeasureNow(tree.Window.get());
    QVERIFY(before.width() > 0);

    // No event loop runs between the change and the measurement.
    tree.Label->setText(to);
    const QSize after = LayoutMetrics::MeasureNow(tree.Window.get());
    QCOMPARE(after.width() > before.width(), to.size() > from.size());

    Nested fresh(depth, to);
    QCOMPARE(after, LayoutMetrics::MeasureNow(fresh.Window.get()));
    QCOMPARE(LayoutMetrics::MeasureNow(tree.Label), tree.Label->sizeHint());
    QVERIFY(!tree.Window->isVisible());
}

void tst_LayoutMetrics::limitsOfTheControlApply()
{
    QLabel label(QStringLiteral("一段相当长的提示文字"));
    label.setMaximumWidth(20);
    QCOMPARE(LayoutMetrics::MeasureNow(&label).width(), 20);
    label.setMaximumWidth(QWIDGETSIZE_MAX);
    label.setMinimumHeight(90);
    QCOMPARE(LayoutMetrics::MeasureNow(&label).height(), 90);
    QCOMPARE(LayoutMetrics::MeasureNow(nullptr), QSize());
}

QTEST_MAIN(tst_LayoutMetrics)
#include "tst_LayoutMetrics.moc"
