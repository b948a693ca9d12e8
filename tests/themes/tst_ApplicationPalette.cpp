#include "themes/ApplicationPalette.h"

#include "platform/appearance/SystemColorScheme.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <QToolTip>
#include <QWidget>

using namespace Ostrane::Themes;

class tst_ApplicationPalette : public QObject
{
    Q_OBJECT

private slots:
    void followingTheDesktopReadsTheDesktopsPalette();
    void followsEveryVariantChange_data();
    void followsEveryVariantChange();
    void aWindowWithItsOwnKeysGetsItsOwnPalette();
};

// Runs first: the palette the desktop gave is the one before Follow.
void tst_ApplicationPalette::followingTheDesktopReadsTheDesktopsPalette()
{
    QVERIFY(!Ostrane::Platform::SystemColorScheme::PortalPrefersDark());
    const bool desktopDark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    ThemeResolver::Instance().SetActualVariant(desktopDark ? ThemeVariant::Light : ThemeVariant::Dark);
    ApplicationPalette::Follow();
    // The application now shows the other look; the desktop's choice stays.
    QCOMPARE(QApplication::palette().color(QPalette::Window).lightness() < 128, !desktopDark);
    QCOMPARE(Ostrane::Platform::SystemColorScheme::PrefersDark(), desktopDark);
    QCOMPARE(ThemeResolver::VariantOfThemeMode(u"跟随系统"_qs), desktopDark ? ThemeVariant::Dark : ThemeVariant::Light);
}

void tst_ApplicationPalette::followsEveryVariantChange_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addColumn<QRgb>("tooltipBase");
    QTest::addColumn<QRgb>("tooltipText");
    QTest::addColumn<QRgb>("window");
    QTest::addColumn<QRgb>("base");
    QTest::addColumn<QRgb>("text");
    QTest::addColumn<QRgb>("placeholder");
    QTest::newRow("dark") << ThemeVariant::Dark << 0xFF3A3A3Au << 0xFFF2F2F2u << 0xFF282828u << 0xFF2B2B2Bu
                          << 0xFFFFFFFFu << 0xFF8A8A8Eu;
    QTest::newRow("light") << ThemeVariant::Light << 0xFFFAFAFAu << 0xFF222222u << 0xFFF2F2F2u << 0xFFF5F5F5u
                           << 0xFF222222u << 0xFF6E6E73u;
    QTest::newRow("dark again") << ThemeVariant::Dark << 0xFF3A3A3Au << 0xFFF2F2F2u << 0xFF282828u << 0xFF2B2B2Bu
                                << 0xFFFFFFFFu << 0xFF8A8A8Eu;
}

void tst_ApplicationPalette::followsEveryVariantChange()
{
    QFETCH(ThemeVariant, variant);
    QFETCH(QRgb, tooltipBase);
    QFETCH(QRgb, tooltipText);
    QFETCH(QRgb, window);
    QFETCH(QRgb, base);
    QFETCH(QRgb, text);
    QFETCH(QRgb, placeholder);
    ApplicationPalette::Follow();
    ThemeResolver::Instance().SetActualVariant(variant);
    const QPalette palette = QApplication::palette();
    QCOMPARE(palette.color(QPalette::Active, QPalette::Highlight), QColor::fromRgba(0xFF797EFE));
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight), QColor::fromRgba(0xFF797EFE));
    QCOMPARE(palette.color(QPalette::ToolTipBase), QColor::fromRgba(tooltipBase));
    QCOMPARE(palette.color(QPalette::ToolTipText), QColor::fromRgba(tooltipText));
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor::fromRgba(tooltipBase));
    QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), QColor::fromRgba(tooltipText));
    // The roles stock line edits, combo boxes, check boxes and lists paint with.
    QCOMPARE(palette.color(QPalette::Window), QColor::fromRgba(window));
    QCOMPARE(palette.color(QPalette::Base), QColor::fromRgba(base));
    QCOMPARE(palette.color(QPalette::Text), QColor::fromRgba(text));
    QCOMPARE(palette.color(QPalette::WindowText), QColor::fromRgba(text));
    QCOMPARE(palette.color(QPalette::ButtonText), QColor::fromRgba(text));
    QCOMPARE(palette.color(QPalette::PlaceholderText), QColor::fromRgba(placeholder));
    for (const auto& [role, key] :
         {std::pair(QPalette::AlternateBase, "OztRowBgBrush"), std::pair(QPalette::Button, "OztCardFillBrush"),
          std::pair(QPalette::Mid, "OztBorderBrush")}) {
        QCOMPARE(palette.color(role),
                 ThemeResolver::Instance().ResolveBrush(QString::fromLatin1(key), variant).value().color());
    }
}

void tst_ApplicationPalette::aWindowWithItsOwnKeysGetsItsOwnPalette()
{
    ApplicationPalette::Follow();
    ThemeResolver& resolver = ThemeResolver::Instance();
    resolver.SetActualVariant(ThemeVariant::Light);
    QWidget window;
    ThemeResolver::SetScope(&window, ThemeScope::Workspace);
    ApplicationPalette::FollowIn(&window);
    auto* child = new QWidget(&window);
    QCOMPARE(child->palette().color(QPalette::Window), QColor::fromRgba(0xFFF8F7FB));
    QCOMPARE(child->palette().color(QPalette::Base), QColor::fromRgba(0xFFF9F8FC));
    resolver.SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(child->palette().color(QPalette::Window), QColor::fromRgba(0xFF1C1A23));
    QCOMPARE(child->palette().color(QPalette::Base), QColor::fromRgba(0xFF211E2A));
    QCOMPARE(child->palette().color(QPalette::Text), QColor::fromRgba(0xFFF3F0FA));
    resolver.SetActualVariant(ThemeVariant::Light);
    QCOMPARE(child->palette().color(QPalette::Base), QColor::fromRgba(0xFFF9F8FC));
}

QTEST_MAIN(tst_ApplicationPalette)
#include "tst_ApplicationPalette.moc"
