// Styled controls made or changed while a batch is open restyle once it
// ends, in the tree they end up in; without one they restyle as each write
// comes, and a class an ancestor takes later does not reach them.
#include "controls/ContinuousBorder.h"
#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "themes/StyleRule.h"
#include "themes/ThemeStyles.h"

#include <QLayout>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

using namespace Ostrane::Controls;
using Ostrane::Themes::StyleRule;
using Ostrane::Themes::StyleValue;
using Ostrane::Themes::ThemeStyles;

namespace {

enum class Kind
{
    Text,
    Button,
    Border
};

QWidget* Make(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return new TextBlock(u"text"_qs, nullptr);
    case Kind::Button:
        return new StyledButton(nullptr);
    case Kind::Border:
        return new ContinuousBorder(nullptr);
    }
    return nullptr;
}

// What the holder's rules give each kind.
int Look(Kind kind, const QWidget& control)
{
    switch (kind) {
    case Kind::Text:
        return control.font().pixelSize();
    case Kind::Button:
        return control.minimumWidth() == control.maximumWidth() ? control.maximumWidth() : -1;
    case Kind::Border:
        return control.layout()->contentsMargins().left();
    }
    return -1;
}

int Styled(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return 21;
    case Kind::Button:
        return 77;
    case Kind::Border:
        return 7;
    }
    return -1;
}

// A window whose rules style the three kinds inside a holder of one class.
struct Window
{
    Window()
    {
        ThemeStyles::Of(&Root).Add({StyleRule::Of(u"Border.holder TextBlock", {{u"FontSize"_qs, StyleValue::Of(21.0)}}),
                                    StyleRule::Of(u"Border.holder Button", {{u"Width"_qs, StyleValue::Of(77.0)}}),
                                    StyleRule::Of(u"Border.holder Border", {{u"Padding"_qs, StyleValue::Of(7.0)}})});
        Holder = new ContinuousBorder(&Root);
    }
    QWidget Root;
    ContinuousBorder* Holder = nullptr;
};

// Made apart, moved under the holder, and the holder's class written
// without restyling what it holds, as a builder does.
QWidget* Build(Window& window, Kind kind)
{
    QWidget* control = Make(kind);
    control->setParent(window.Holder);
    window.Holder->setProperty(StyleClasses::PropertyName, QStringList{u"holder"_qs});
    return control;
}

} // namespace

class tst_StyleBatch : public QObject
{
    Q_OBJECT

private slots:
    void controlsTakeTheLookOfTheirFinalTree_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("text block") << Kind::Text;
        QTest::newRow("button") << Kind::Button;
        QTest::newRow("border") << Kind::Border;
    }

    void controlsTakeTheLookOfTheirFinalTree()
    {
        QFETCH(Kind, kind);
        Window unbatched;
        QVERIFY(Look(kind, *Build(unbatched, kind)) != Styled(kind));

        Window batched;
        QWidget* control = nullptr;
        {
            const StyleBatch batch;
            control = Build(batched, kind);
            QVERIFY(Look(kind, *control) != Styled(kind));
            {
                // An inner batch leaves the restyles to the outer one.
                const StyleBatch inner;
                StyleClasses::Set(control, u"inner"_qs, true);
            }
            QVERIFY(Look(kind, *control) != Styled(kind));
        }
        QCOMPARE(Look(kind, *control), Styled(kind));
        // Closed, a batch holds nothing back.
        QVERIFY(!StyleBatch::Defer(control));
    }

    void aControlGoneBeforeTheEndIsPassedOver()
    {
        Window window;
        QPointer<QWidget> kept;
        {
            const StyleBatch batch;
            delete Build(window, Kind::Text);
            // Likely made where the deleted one was.
            kept = Build(window, Kind::Text);
        }
        QVERIFY(kept);
        QCOMPARE(Look(Kind::Text, *kept), Styled(Kind::Text));
    }
};

QTEST_MAIN(tst_StyleBatch)
#include "tst_StyleBatch.moc"
