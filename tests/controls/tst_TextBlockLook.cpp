#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "support/ImageDifference.h"
#include "themes/ThemeResolver.h"

#include <QTest>
#include <QVBoxLayout>

using namespace Ostrane::Controls;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

const QString InterfaceFamily = u"Microsoft YaHei UI"_qs;

} // namespace

// Text takes the shared text rules: the interface family and the text
// brushes of its class, in both variants.
class tst_TextBlockLook : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }

    void colourOfItsClass_data()
    {
        QTest::addColumn<ThemeVariant>("variant");
        QTest::addColumn<QString>("styleClass");
        QTest::addColumn<QString>("brush");
        for (const ThemeVariant variant : {ThemeVariant::Light, ThemeVariant::Dark}) {
            const char* name = variant == ThemeVariant::Light ? "light" : "dark";
            QTest::addRow("%s plain", name) << variant << QString() << u"OztTextPrimaryBrush"_qs;
            QTest::addRow("%s secondary", name) << variant << u"secondary"_qs << u"OztTextSecondaryBrush"_qs;
            QTest::addRow("%s muted", name) << variant << u"muted"_qs << u"OztTextMutedBrush"_qs;
        }
    }

    void colourOfItsClass()
    {
        QFETCH(ThemeVariant, variant);
        QFETCH(QString, styleClass);
        QFETCH(QString, brush);
        ThemeResolver::Instance().SetActualVariant(variant);
        TextBlock text(u"截图"_qs);
        if (!styleClass.isEmpty())
            StyleClasses::Set(&text, styleClass);
        QCOMPARE(text.ResolvedForeground(), ThemeResolver::Instance().ResolveBrush(brush, variant)->color());
        QCOMPARE(text.font().families(), QStringList{InterfaceFamily});
    }

    void theInterfaceFamilyBeatsTheInheritedOneNotOneSetFromCode()
    {
        QWidget window;
        QFont serif = window.font();
        serif.setFamilies({u"DejaVu Serif"_qs});
        window.setFont(serif);
        auto* layout = new QVBoxLayout(&window);
        auto* inherits = new TextBlock(u"保存"_qs);
        auto* own = new TextBlock(u"12:00"_qs);
        QFont mono = own->font();
        mono.setFamilies({u"DejaVu Sans Mono"_qs});
        own->setFont(mono);
        layout->addWidget(inherits);
        layout->addWidget(own);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(inherits->font().families(), QStringList{InterfaceFamily});
        // A restyle keeps the family code gave.
        StyleClasses::Set(own, u"muted"_qs);
        QCOMPARE(own->font().families(), QStringList{u"DejaVu Sans Mono"_qs});
        StyleClasses::Set(inherits, u"muted"_qs);
        QCOMPARE(inherits->font().families(), QStringList{InterfaceFamily});
    }

    void aHiddenTextTakesASwitchWhenShownOrPainted_data()
    {
        QTest::addColumn<bool>("show");
        QTest::newRow("shown") << true;
        QTest::newRow("painted while hidden") << false;
    }

    // A switch costs what is on screen: a hidden text recolours when it is
    // next shown or painted, and paints in the new colour.
    void aHiddenTextTakesASwitchWhenShownOrPainted()
    {
        QFETCH(bool, show);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* text = new TextBlock(u"截图"_qs);
        text->SetFontSize(40);
        layout->addWidget(text);
        const QColor dark =
            ThemeResolver::Instance().ResolveBrush(u"OztTextPrimaryBrush"_qs, ThemeVariant::Dark)->color();
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
        if (show) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(text->ResolvedForeground(), dark);
        }
        QVERIFY(Tamrix::Test::ShowsColour(text->grab().toImage(), dark));
        QCOMPARE(text->ResolvedForeground(), dark);
        // Shown, it follows the next switch at once.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
        QCOMPARE(text->ResolvedForeground(),
                 ThemeResolver::Instance().ResolveBrush(u"OztTextPrimaryBrush"_qs, ThemeVariant::Light)->color());
    }
    void aSwitchRecoloursWithoutAPaletteOfItsOwn_data()
    {
        QTest::addColumn<bool>("inButton");
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain text") << false << false;
        QTest::newRow("plain text in a button") << true << false;
        QTest::newRow("rich text") << false << true;
    }

    // A plain text paints its colour, or the one its button hands down,
    // without a palette of its own; a rich text, which QLabel draws from the
    // palette, keeps its colour there.
    void aSwitchRecoloursWithoutAPaletteOfItsOwn()
    {
        QFETCH(bool, inButton);
        QFETCH(bool, rich);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* text = new TextBlock(rich ? u"<b>截图</b>"_qs : u"截图"_qs);
        text->SetFontSize(40);
        StyledButton* button = nullptr;
        if (inButton) {
            button = new StyledButton(&window);
            button->SetContent(text);
            layout->addWidget(button);
        } else {
            layout->addWidget(text);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
        const QColor dark =
            inButton ? button->Foreground().color()
                     : ThemeResolver::Instance().ResolveBrush(u"OztTextPrimaryBrush"_qs, ThemeVariant::Dark)->color();
        QCOMPARE(text->TextColour(), dark);
        QVERIFY(Tamrix::Test::ShowsColour(text->grab().toImage(), dark));
        QCOMPARE(text->testAttribute(Qt::WA_SetPalette), rich);
        if (inButton)
            QVERIFY(!button->testAttribute(Qt::WA_SetPalette));
        if (rich)
            QCOMPARE(text->palette().color(QPalette::WindowText), dark);
    }
};

QTEST_MAIN(tst_TextBlockLook)
#include "tst_TextBlockLook.moc"
