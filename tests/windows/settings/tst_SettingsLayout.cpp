#include "LayoutOutline.h"
#include "windows/settings/layout/SettingsFrameLayout.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutHandlers.h"
#include "windows/settings/layout/SettingsOverlayLayers.h"
#include "windows/settings/layout/SettingsWindowStyles.h"
#include "windows/settings/layout/SettingsWindowUi.h"

#include "controls/SegmentedDivider.h"
#include "themes/ThemeStyles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Ostrane::Controls;
using Ostrane::Windows::SettingsFrameLayout;
using Ostrane::Windows::SettingsLayoutHandlers;
using Ostrane::Windows::SettingsOverlayLayers;
using Ostrane::Windows::SettingsWindowStyles;
using Ostrane::Windows::SettingsWindowUi;
using Ostrane::Windows::TextInputEventArgs;
namespace SettingsLayout = Ostrane::Windows::SettingsLayout;

namespace {

// Notes every handler call with its sender.
class Recorder : public SettingsLayoutHandlers
{
public:
    QStringList Calls;
    QList<QObject*> Senders;

    void Note(const char* handler, QObject* sender)
    {
        Calls << QString::fromLatin1(handler);
        Senders << sender;
    }

    void OnTitleBarPointerPressed(QObject* s, QMouseEvent*) override { Note("OnTitleBarPointerPressed", s); }
    void OnMinimizeClick(QObject* s) override { Note("OnMinimizeClick", s); }
    void OnCloseClick(QObject* s) override { Note("OnCloseClick", s); }
    void OnNavOverviewClick(QObject* s) override { Note("OnNavOverviewClick", s); }
    void OnNavBasicClick(QObject* s) override { Note("OnNavBasicClick", s); }
    void OnNavInteractClick(QObject* s) override { Note("OnNavInteractClick", s); }
    void OnNavAnnotClick(QObject* s) override { Note("OnNavAnnotClick", s); }
    void OnNavActionsClick(QObject* s) override { Note("OnNavActionsClick", s); }
    void OnNavToolbarClick(QObject* s) override { Note("OnNavToolbarClick", s); }
    void OnNavTranslateClick(QObject* s) override { Note("OnNavTranslateClick", s); }
    void OnNavAiClick(QObject* s) override { Note("OnNavAiClick", s); }
    void OnNavCloudSyncClick(QObject* s) override { Note("OnNavCloudSyncClick", s); }
    void OnNavDepsClick(QObject* s) override { Note("OnNavDepsClick", s); }
    void OnNavStatsClick(QObject* s) override { Note("OnNavStatsClick", s); }
    void OnNavAboutClick(QObject* s) override { Note("OnNavAboutClick", s); }
    void OnMainScrollChanged(QObject* s) override { Note("OnMainScrollChanged", s); }
    void OnSearchBoxTextChanged(QObject* s) override { Note("OnSearchBoxTextChanged", s); }
    void OnSearchBoxKeyDown(QObject* s, QKeyEvent*) override { Note("OnSearchBoxKeyDown", s); }
    void OnSearchBoxGotFocus(QObject* s) override { Note("OnSearchBoxGotFocus", s); }
    void OnSearchPopupClosed(QObject* s) override { Note("OnSearchPopupClosed", s); }
    void OnStatusCloseClick(QObject* s) override { Note("OnStatusCloseClick", s); }
    void OnConfirmCancelClick(QObject* s) override { Note("OnConfirmCancelClick", s); }
    void OnConfirmOkClick(QObject* s) override { Note("OnConfirmOkClick", s); }
    void OnThemeChanged(QObject* s) override { Note("OnThemeChanged", s); }
    void OnBrowseSaveDirectoryClick(QObject* s) override { Note("OnBrowseSaveDirectoryClick", s); }
    void OnOpenSaveDirectoryClick(QObject* s) override { Note("OnOpenSaveDirectoryClick", s); }
    void OnBrowseRecSaveDirClick(QObject* s) override { Note("OnBrowseRecSaveDirClick", s); }
    void OnOpenRecSaveDirClick(QObject* s) override { Note("OnOpenRecSaveDirClick", s); }
    void OnHistoryOpenClick(QObject* s) override { Note("OnHistoryOpenClick", s); }
    void OnHistoryClearClick(QObject* s) override { Note("OnHistoryClearClick", s); }
    void OnInteractTabSelectionChanged(QObject* s) override { Note("OnInteractTabSelectionChanged", s); }
    void OnRadAutoDetectElementCheckedChanged(QObject* s) override { Note("OnRadAutoDetectElementCheckedChanged", s); }
    void OnTxtDwellMsTextInput(QObject* s, TextInputEventArgs& a) override { Typed("OnTxtDwellMsTextInput", s, a); }
    void OnTxtDwellMsKeyDown(QObject* s, QKeyEvent* e) override { Key("OnTxtDwellMsKeyDown", s, e); }
    void OnTxtDwellMsLostFocus(QObject* s) override { Note("OnTxtDwellMsLostFocus", s); }
    void OnTxtDwellDeadbandTextInput(QObject* s, TextInputEventArgs& a) override
    {
        Typed("OnTxtDwellDeadbandTextInput", s, a);
    }
    void OnTxtDwellDeadbandKeyDown(QObject* s, QKeyEvent* e) override { Key("OnTxtDwellDeadbandKeyDown", s, e); }
    void OnTxtDwellDeadbandLostFocus(QObject* s) override { Note("OnTxtDwellDeadbandLostFocus", s); }
    void OnRecPresetAddClick(QObject* s) override { Note("OnRecPresetAddClick", s); }
    void OnTxtRecMicVolTextInput(QObject* s, TextInputEventArgs& a) override { Typed("OnTxtRecMicVolTextInput", s, a); }
    void OnTxtRecMicVolKeyDown(QObject* s, QKeyEvent* e) override { Key("OnTxtRecMicVolKeyDown", s, e); }
    void OnTxtRecMicVolLostFocus(QObject* s) override { Note("OnTxtRecMicVolLostFocus", s); }
    void OnCloudProviderChanged(QObject* s) override { Note("OnCloudProviderChanged", s); }
    void OnCloudSecretsChanged(QObject* s) override { Note("OnCloudSecretsChanged", s); }
    void OnGDriveLoginClick(QObject* s) override { Note("OnGDriveLoginClick", s); }
    void OnGDriveLogoutClick(QObject* s) override { Note("OnGDriveLogoutClick", s); }
    void OnCloudVersionsClick(QObject* s) override { Note("OnCloudVersionsClick", s); }
    void OnGDriveDownloadClick(QObject* s) override { Note("OnGDriveDownloadClick", s); }
    void OnGDriveUploadClick(QObject* s) override { Note("OnGDriveUploadClick", s); }
    void OnWebDavDownloadClick(QObject* s) override { Note("OnWebDavDownloadClick", s); }
    void OnWebDavUploadClick(QObject* s) override { Note("OnWebDavUploadClick", s); }
    void OnCloudSyncNowClick(QObject* s) override { Note("OnCloudSyncNowClick", s); }
    void OnTogglePasswordVisibility(QObject* s) override { Note("OnTogglePasswordVisibility", s); }
    void OnActionTabSelectionChanged(QObject* s) override { Note("OnActionTabSelectionChanged", s); }
    void OnResetAllShortcutDefaultsClick(QObject* s) override { Note("OnResetAllShortcutDefaultsClick", s); }
    void OnAddActionClick(QObject* s) override { Note("OnAddActionClick", s); }
    void OnTranslateProviderChanged(QObject* s) override { Note("OnTranslateProviderChanged", s); }
    void OnBaiduLinkClick(QObject* s) override { Note("OnBaiduLinkClick", s); }
    void OnYoudaoLinkClick(QObject* s) override { Note("OnYoudaoLinkClick", s); }
    void OnTranslateValidateClick(QObject* s) override { Note("OnTranslateValidateClick", s); }
    void OnAddAiProviderClick(QObject* s) override { Note("OnAddAiProviderClick", s); }
    void OnAddAiPromptPresetClick(QObject* s) override { Note("OnAddAiPromptPresetClick", s); }
    void OnWebDavTestClick(QObject* s) override { Note("OnWebDavTestClick", s); }
    void OnCloudOpenDirClick(QObject* s) override { Note("OnCloudOpenDirClick", s); }
    void OnCloudExportClick(QObject* s) override { Note("OnCloudExportClick", s); }
    void OnCloudImportClick(QObject* s) override { Note("OnCloudImportClick", s); }
    void OnDepActionClick(QObject* s) override { Note("OnDepActionClick", s); }
    void OnDepUninstallClick(QObject* s) override { Note("OnDepUninstallClick", s); }
    void OnOpenDepsDirClick(QObject* s) override { Note("OnOpenDepsDirClick", s); }
    void OnImportDepPackageClick(QObject* s) override { Note("OnImportDepPackageClick", s); }
    void OnSelectionBorderColorClick(QObject* s) override { Note("OnSelectionBorderColorClick", s); }
    void OnSelectionBorderHexKeyDown(QObject* s, QKeyEvent* e) override { Key("OnSelectionBorderHexKeyDown", s, e); }
    void OnSelectionBorderHexLostFocus(QObject* s) override { Note("OnSelectionBorderHexLostFocus", s); }
    void OnSelectionBorderHexChanged(QObject* s) override { Note("OnSelectionBorderHexChanged", s); }
    void OnSelectionBorderThicknessCheckedChanged(QObject* s) override
    {
        Note("OnSelectionBorderThicknessCheckedChanged", s);
    }
    void OnToolbarSceneChanged(QObject* s) override { Note("OnToolbarSceneChanged", s); }
    void OnToolbarResetClick(QObject* s) override { Note("OnToolbarResetClick", s); }
    void OnToolbarNewGroupClick(QObject* s) override { Note("OnToolbarNewGroupClick", s); }
    void OnJoinQQGroupClick(QObject* s) override { Note("OnJoinQQGroupClick", s); }
    void OnOpenWebsiteClick(QObject* s) override { Note("OnOpenWebsiteClick", s); }
    void OnOpenGitHubClick(QObject* s) override { Note("OnOpenGitHubClick", s); }
    void OnOpenFeedbackClick(QObject* s) override { Note("OnOpenFeedbackClick", s); }
    void OnOpenThirdPartyNoticesClick(QObject* s) override { Note("OnOpenThirdPartyNoticesClick", s); }
    void OnAboutToggleChangelogClick(QObject* s) override { Note("OnAboutToggleChangelogClick", s); }
    void OnCheckUpdateClick(QObject* s) override { Note("OnCheckUpdateClick", s); }
    void OnRestoreDefaultsClick(QObject* s) override { Note("OnRestoreDefaultsClick", s); }

    // Typed text: noted with the text; refused when it is "x".
    void Typed(const char* handler, QObject* sender, TextInputEventArgs& args)
    {
        Note(handler, sender);
        Calls.last() += u':' + args.Text;
        args.Handled = args.Text == u"x";
    }
    // Keys: Enter is taken.
    void Key(const char* handler, QObject* sender, QKeyEvent* event)
    {
        Note(handler, sender);
        if (event->key() == Qt::Key_Return)
            event->accept();
    }
};

// The window's layout built the way the window builds it, into a plain widget.
struct Built
{
    Recorder Handlers;
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    SettingsWindowUi Ui;

    Built()
    {
        SettingsWindowStyles::IncludeInto(Window.get());
        const SettingsFrameLayout::Parts frame = SettingsFrameLayout::Build(Window.get(), Handlers);
        QWidget* pages = frame.Pages;
        for (QWidget* page :
             {SettingsLayout::BuildOverviewPage(pages, Handlers), SettingsLayout::BuildBasicPage(pages, Handlers),
              SettingsLayout::BuildInteractPage(pages, Handlers), SettingsLayout::BuildAnnotPage(pages),
              SettingsLayout::BuildActionsPage(pages, Handlers), SettingsLayout::BuildTranslatePage(pages, Handlers),
              SettingsLayout::BuildAiPage(pages, Handlers), SettingsLayout::BuildCloudSyncPage(pages, Handlers),
              SettingsLayout::BuildDepsPage(pages, Handlers), SettingsLayout::BuildToolbarPage(pages, Handlers),
              SettingsLayout::BuildStatsPage(pages), SettingsLayout::BuildAboutPage(pages, Handlers)})
            frame.Pages->Add(page);
        SettingsOverlayLayers::Build(frame, Handlers);
        SettingsLayout::BuildWeatherPicker(frame.Root);
        Ui.BindByName(Window.get());
        LayoutProperties::ApplyStyledDeep(Window.get());
        Window->resize(1080, 760);
    }

    void Show()
    {
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
    }

    QWidget* Root() const { return Window->findChild<ContinuousBorder*>(QString(), Qt::FindDirectChildrenOnly); }

    template<class T = QWidget> T* ByAccessibleName(const QString& name) const
    {
        for (T* widget : Window->findChildren<T*>()) {
            if (widget->accessibleName() == name)
                return widget;
        }
        return nullptr;
    }

    // A real press and release at the middle of widget, delivered to the
    // deepest widget under it.
    static void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* window = widget->window();
        const QPoint point = widget->mapTo(window, widget->rect().center());
        QWidget* target = window->childAt(point);
        QVERIFY(target);
        QTest::mouseClick(target, button, {}, target->mapFrom(window, point));
    }
};

} // namespace

class tst_SettingsLayout : public QObject
{
    Q_OBJECT

private slots:
    void outlineMatchesTheTree();
    void startValuesAsBuilt();
    void eventsReachTheirHandlerOnce_data();
    void eventsReachTheirHandlerOnce();
    void bindByNameRefusesMissingAndDuplicateNames_data();
    void bindByNameRefusesMissingAndDuplicateNames();
    void layersStackAndTakeInput();
    void popupSitsBelowTheFieldAndItsListScrolls();
    void statusBarKeepsItsWidthLimits_data();
    void statusBarKeepsItsWidthLimits();
    void pageOutlinesMatchTheirFixtures_data();
    void pageOutlinesMatchTheirFixtures();
    void pagesStartAsBuilt();
    void numberBoxInputReachesItsHandlersFirst_data();
    void numberBoxInputReachesItsHandlersFirst();
    void segmentDividersShowOnlyBetweenUncheckedButtons();
    void pagesFitTheWindow_data();
    void pagesFitTheWindow();
    void cardPageButtonsReachTheirHandler_data();
    void cardPageButtonsReachTheirHandler();
    void toolbarPageGeometry_data();
    void toolbarPageGeometry();
    void toolbarLooksStayInsideTheSurface();
    void toolbarPageInputReachesItsHandler_data();
    void toolbarPageInputReachesItsHandler();
};

void tst_SettingsLayout::outlineMatchesTheTree()
{
    Built built;
    const QString expected = LayoutOutline::Fixture(u"SettingsWindow.outline"_qs);
    QVERIFY(!expected.isEmpty());
    const QString diff = LayoutOutline::Diff(expected, LayoutOutline::Print(built.Root()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void tst_SettingsLayout::startValuesAsBuilt()
{
    Built built;
    // Building runs no handler.
    QVERIFY2(built.Handlers.Calls.isEmpty(), qPrintable(built.Handlers.Calls.join(u", ")));
    QVERIFY(StyleClasses::Has(built.Ui.BtnNavOverview, u"active"_qs));
    QCOMPARE(built.Ui.TxtPageBreadcrumb->text(), u"通用与存储"_qs);
    // The overlay is hidden by its style row, the scrim and the status bar by their own values.
    QVERIFY(built.Ui.ConfirmOverlay->isHidden());
    QVERIFY(built.Ui.SearchScrim->isHidden());
    QVERIFY(!built.Ui.SearchResultPopup->IsOpen());
    QVERIFY(built.Ui.PnlStatusBar->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(built.Ui.BtnStatusClose->isHidden());
    // Styled and local values: the element's 300 beats the row's 200.
    QCOMPARE(LayoutProperties::ZIndex(built.Ui.ConfirmOverlay), 300);
    QCOMPARE(built.Ui.ConfirmOverlay->Background().color(), QColor::fromRgba(0x73000000));
    // 13.5 stays 13.5.
    QCOMPARE(built.Ui.TxtConfirmTitle->font().pointSizeF() * built.Ui.TxtConfirmTitle->logicalDpiY() / 72.0, 13.5);
    QVERIFY(built.Ui.SearchResultHeaderList->Layout()->count() == 0);
    QVERIFY(built.Ui.SearchResultList->Layout()->count() == 0);
}

void tst_SettingsLayout::eventsReachTheirHandlerOnce_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("handler");
    QTest::newRow("title bar") << u"title"_qs << u"press"_qs << u"OnTitleBarPointerPressed"_qs;
    QTest::newRow("minimise") << u"最小化"_qs << u"click"_qs << u"OnMinimizeClick"_qs;
    QTest::newRow("close") << u"关闭设置"_qs << u"click"_qs << u"OnCloseClick"_qs;
    for (const auto& [name, handler] :
         {std::pair{"BtnNavOverview", "OnNavOverviewClick"}, std::pair{"BtnNavBasic", "OnNavBasicClick"},
          std::pair{"BtnNavInteract", "OnNavInteractClick"}, std::pair{"BtnNavAnnot", "OnNavAnnotClick"},
          std::pair{"BtnNavActions", "OnNavActionsClick"}, std::pair{"BtnNavToolbar", "OnNavToolbarClick"},
          std::pair{"BtnNavTranslate", "OnNavTranslateClick"}, std::pair{"BtnNavAi", "OnNavAiClick"},
          std::pair{"BtnNavCloudSync", "OnNavCloudSyncClick"}, std::pair{"BtnNavDeps", "OnNavDepsClick"},
          std::pair{"BtnNavStats", "OnNavStatsClick"}, std::pair{"BtnNavAbout", "OnNavAboutClick"}})
        QTest::newRow(name) << QString::fromLatin1(name) << u"click"_qs << QString::fromLatin1(handler);
    QTest::newRow("scroll") << u"MainScrollViewer"_qs << u"scroll"_qs << u"OnMainScrollChanged"_qs;
    QTest::newRow("search text") << u"TxtSearchBox"_qs << u"type"_qs << u"OnSearchBoxTextChanged"_qs;
    QTest::newRow("search key") << u"TxtSearchBox"_qs << u"key"_qs << u"OnSearchBoxKeyDown"_qs;
    QTest::newRow("search focus") << u"TxtSearchBox"_qs << u"focus"_qs << u"OnSearchBoxGotFocus"_qs;
    QTest::newRow("popup closed") << u"SearchResultPopup"_qs << u"dismiss"_qs << u"OnSearchPopupClosed"_qs;
    QTest::newRow("status close") << u"BtnStatusClose"_qs << u"click"_qs << u"OnStatusCloseClick"_qs;
    QTest::newRow("confirm cancel") << u"BtnConfirmCancel"_qs << u"click"_qs << u"OnConfirmCancelClick"_qs;
    QTest::newRow("confirm ok") << u"BtnConfirmOk"_qs << u"click"_qs << u"OnConfirmOkClick"_qs;
}

void tst_SettingsLayout::eventsReachTheirHandlerOnce()
{
    QFETCH(QString, element);
    QFETCH(QString, input);
    QFETCH(QString, handler);
    Built built;
    built.Show();
    // Hidden layers are shown first, as their callers do.
    built.Ui.BtnStatusClose->show();
    built.Ui.PnlStatusBar->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (element.startsWith(u"BtnConfirm"))
        built.Ui.ConfirmOverlay->show();
    QTest::qWait(0);
    QCoreApplication::processEvents();
    built.Handlers.Calls.clear();
    built.Handlers.Senders.clear();

    QObject* sender = built.Window->findChild<QObject*>(element);
    if (input == u"press") {
        // The empty middle of the title bar.
        QWidget* bar = built.Root()->findChild<Grid*>()->findChild<ContinuousBorder*>();
        sender = bar;
        const QPoint point = bar->mapTo(built.Window.get(), QPoint(bar->width() / 2, bar->height() / 2));
        QWidget* target = built.Window->childAt(point);
        QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(built.Window.get(), point));
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(built.Window.get(), point));
    } else if (input == u"click") {
        auto* widget = qobject_cast<QWidget*>(sender);
        if (!widget)
            sender = widget = built.ByAccessibleName(element);
        QVERIFY(widget);
        Built::Click(widget);
    } else if (input == u"scroll") {
        built.Ui.PanelInteract->show();
        built.Ui.PanelAnnot->show();
        QTRY_VERIFY(built.Ui.MainScrollViewer->verticalScrollBar()->maximum() > 0);
        built.Handlers.Calls.clear();
        built.Handlers.Senders.clear();
        QTest::keyClick(built.Ui.MainScrollViewer->verticalScrollBar(), Qt::Key_PageDown);
    } else if (input == u"type") {
        built.Window->findChild<QWidget*>(u"CmbToolbarScene"_qs)->setFocus();
        built.Handlers.Calls.clear();
        built.Handlers.Senders.clear();
        QTest::keyClicks(built.Ui.TxtSearchBox, u"x"_qs);
        built.Handlers.Calls.removeAll(u"OnSearchBoxKeyDown"_qs);
        built.Handlers.Senders.removeAll(built.Ui.TxtSearchBox);
        built.Handlers.Senders << built.Ui.TxtSearchBox;
    } else if (input == u"key") {
        built.Window->findChild<QWidget*>(u"CmbToolbarScene"_qs)->setFocus();
        built.Handlers.Calls.clear();
        built.Handlers.Senders.clear();
        QTest::keyClick(built.Ui.TxtSearchBox, Qt::Key_Down);
    } else if (input == u"focus") {
        Built::Click(built.Ui.TxtSearchBox);
    } else if (input == u"dismiss") {
        built.Ui.SearchResultList->Add(new TextBlock(u"结果"_qs));
        built.Ui.SearchResultPopup->Open();
        QVERIFY(built.Ui.SearchResultPopup->IsOpen());
        Built::Click(built.Ui.TxtPageBreadcrumb);
        QVERIFY(!built.Ui.SearchResultPopup->IsOpen());
    }
    QCOMPARE(built.Handlers.Calls, QStringList{handler});
    QCOMPARE(built.Handlers.Senders.value(0), sender);
}

void tst_SettingsLayout::bindByNameRefusesMissingAndDuplicateNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << u"TxtConfirmBody"_qs << false << u"no element named TxtConfirmBody"_qs;
    QTest::newRow("duplicate") << u"BtnNavAi"_qs << true << u"more than one element named BtnNavAi"_qs;
    QTest::newRow("popup missing") << u"SearchResultPopup"_qs << false << u"no element named SearchResultPopup"_qs;
}

void tst_SettingsLayout::bindByNameRefusesMissingAndDuplicateNames()
{
    QFETCH(QString, name);
    QFETCH(bool, duplicate);
    QFETCH(QString, message);
    Built built;
    if (duplicate)
        (new QWidget(built.Ui.SettingsPages))->setObjectName(name);
    else
        built.Window->findChild<QObject*>(name)->setObjectName({});
    SettingsWindowUi ui;
    try {
        ui.BindByName(built.Window.get());
        QFAIL("bound");
    } catch (const std::runtime_error& error) {
        QVERIFY2(QString::fromUtf8(error.what()).endsWith(message), error.what());
    }
}

void tst_SettingsLayout::layersStackAndTakeInput()
{
    Built built;
    built.Show();
    QWidget* window = built.Window.get();
    const auto hitAt = [window](QWidget* of, QPoint local) { return window->childAt(of->mapTo(window, local)); };
    // The glow takes no input: what lies under it does.
    QWidget* glowPoint = hitAt(built.Ui.TxtSearchBox, built.Ui.TxtSearchBox->rect().center());
    QCOMPARE(glowPoint, built.Ui.TxtSearchBox);
    // The hidden status bar lets the page under it take the press.
    QWidget* under = hitAt(built.Ui.PnlStatusBar, built.Ui.PnlStatusBar->rect().center());
    QVERIFY(under && under != built.Ui.PnlStatusBar && !built.Ui.PnlStatusBar->isAncestorOf(under));
    // The scrim covers the body, not the title bar.
    built.Ui.SearchScrim->show();
    QCOMPARE(hitAt(built.Ui.BtnNavAi, built.Ui.BtnNavAi->rect().center()), built.Ui.SearchScrim);
    QCOMPARE(built.Ui.SearchScrim->geometry().top(), 36);
    QCOMPARE(built.Ui.SearchScrim->geometry().bottom(), 759);
    // The overlay covers everything, the title bar and the scrim included.
    built.Ui.ConfirmOverlay->show();
    QCOMPARE(built.Ui.ConfirmOverlay->geometry(), QRect(0, 0, 1080, 760));
    QWidget* overTitle = window->childAt(QPoint(540, 18));
    QVERIFY(overTitle && (overTitle == built.Ui.ConfirmOverlay || built.Ui.ConfirmOverlay->isAncestorOf(overTitle)));
    QWidget* overScrim = hitAt(built.Ui.BtnNavAi, built.Ui.BtnNavAi->rect().center());
    QVERIFY(overScrim == built.Ui.ConfirmOverlay || built.Ui.ConfirmOverlay->isAncestorOf(overScrim));
}

void tst_SettingsLayout::popupSitsBelowTheFieldAndItsListScrolls()
{
    Built built;
    built.Show();
    auto* header = new TextBlock(u"20 项结果"_qs);
    LayoutProperties::SetHeight(header, 30);
    built.Ui.SearchResultHeaderList->Add(header);
    for (int i = 0; i < 20; ++i) {
        auto* row = new TextBlock(QString::number(i));
        LayoutProperties::SetSize(row, 300, 30);
        built.Ui.SearchResultList->Add(row);
    }
    built.Ui.SearchResultPopup->Open();
    QWidget* host = built.Ui.SearchResultPopup->Host();
    QVERIFY(host && !host->isWindow());
    const QRect field(built.Ui.BorderSearchField->mapTo(built.Window.get(), QPoint()),
                      built.Ui.BorderSearchField->size());
    QCOMPARE(host->geometry().top(), field.bottom() + 1 + 8);
    QCOMPARE(host->geometry().right(), field.right());
    // The header stays above a list of at most 264.
    auto* list = qobject_cast<ScrollViewer*>(built.Ui.SearchResultList->parentWidget()->parentWidget()->parentWidget());
    QVERIFY(list);
    QCOMPARE(list->height(), 264);
    QCOMPARE(header->mapTo(host, QPoint()).y() + header->height(), list->mapTo(host, QPoint()).y());
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
    // With few rows the list is as high as they are.
    for (int i = 19; i >= 2; --i)
        delete built.Ui.SearchResultList->Layout()->itemAt(i)->widget();
    built.Ui.SearchResultPopup->Open();
    QTRY_COMPARE(list->height(), 60);
}

void tst_SettingsLayout::statusBarKeepsItsWidthLimits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("short") << u"已复制"_qs << 280;
    QTest::newRow("long") << QString(200, QChar(u'长')) << 560;
}

void tst_SettingsLayout::statusBarKeepsItsWidthLimits()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    Built built;
    built.Show();
    built.Ui.TxtStatusBar->setText(text);
    QTRY_COMPARE(built.Ui.PnlStatusBar->width(), width);
    QCOMPARE(built.Ui.TxtStatusBar->toolTip(), text);
    QVERIFY(built.Ui.TxtStatusBar->parentWidget()->parentWidget()->parentWidget()->height() <= 144);
    // Right and bottom margins 16 inside the content column.
    QWidget* content = built.Ui.PnlStatusBar->parentWidget();
    QCOMPARE(content->width() - built.Ui.PnlStatusBar->geometry().right() - 1, 16);
    QCOMPARE(content->height() - built.Ui.PnlStatusBar->geometry().bottom() - 1, 16);
}

void tst_SettingsLayout::pageOutlinesMatchTheirFixtures_data()
{
    QTest::addColumn<QString>("page");
    for (const char* page :
         {"PanelOverview", "PanelBasic", "PanelInteract", "PanelAnnot", "PanelActions", "PanelTranslate", "PanelAi",
          "PanelCloudSync", "PanelDeps", "PanelStats", "PanelAbout", "PanelToolbar"})
        QTest::newRow(page) << QString::fromLatin1(page);
}

void tst_SettingsLayout::pageOutlinesMatchTheirFixtures()
{
    QFETCH(QString, page);
    Built built;
    const QString expected = LayoutOutline::Fixture(page + u".outline"_qs);
    const QString actual = LayoutOutline::PrintPage(built.Window->findChild<QWidget*>(page));
    const QString diff = LayoutOutline::Diff(expected, actual);
    if (!diff.isEmpty()) {
        // The whole outline beside the build, for review against the fixture.
        QFile file(QDir(qEnvironmentVariable("TAMRIX_BUILD_DIR", QDir::tempPath())).filePath(page + u".outline"_qs));
        if (file.open(QIODevice::WriteOnly))
            file.write(actual.toUtf8());
    }
    QVERIFY(!expected.isEmpty());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void tst_SettingsLayout::pagesStartAsBuilt()
{
    Built built;
    QVERIFY2(built.Handlers.Calls.isEmpty(), qPrintable(built.Handlers.Calls.join(u", ")));
    const auto* window = built.Window.get();
    const auto named = [window](const char* name) { return window->findChild<QWidget*>(QString::fromLatin1(name)); };
    // Only the capture tab is checked and shown; the dwell panel waits for the settings.
    QVERIFY(qobject_cast<QAbstractButton*>(named("RadInteractTabCapture"))->isChecked());
    QVERIFY(!named("PnlInteractCapture")->isHidden());
    for (const char* panel : {"PnlInteractSticker", "PnlInteractRecord", "PnlInteractMatting", "PnlElementDwell"})
        QVERIFY2(named(panel)->isHidden(), panel);
    // No setting is chosen before the window loads the settings.
    QStringList checked;
    QStringList groups;
    for (const char* page : {"PanelBasic", "PanelInteract", "PanelAnnot"}) {
        for (const StyledButton* button : named(page)->findChildren<StyledButton*>()) {
            if (button->StyleKey() != u"RadioButton")
                continue;
            if (button->isChecked())
                checked << button->objectName();
            // Each row is its own group; the tiles share theirs.
            const QString group = RadioGroups::NameOf(button);
            const QWidget* row = button->parentWidget();
            if (!groups.contains(group))
                groups << group;
            for (const StyledButton* other : row->findChildren<StyledButton*>(Qt::FindDirectChildrenOnly))
                QCOMPARE(RadioGroups::NameOf(other), group);
        }
    }
    QCOMPARE(checked, QStringList{u"RadInteractTabCapture"_qs});
    // General 9, interaction 20 (tabs, capture 5, sticker 9, recording 3, matting 2), annotation 3.
    QCOMPARE(groups.size(), 9 + 20 + 3);
    for (const auto& [name, text] :
         {std::pair{"TxtDwellMs", "10"}, std::pair{"TxtDwellDeadband", "20"}, std::pair{"TxtRecMicVol", "40"}})
        QCOMPARE(qobject_cast<QLineEdit*>(named(name))->text(), QString::fromLatin1(text));
    QCOMPARE(qobject_cast<TextBlock*>(named("TxtHistoryUsage"))->text(), QString());
    QCOMPARE(qobject_cast<StackPanel*>(named("RecPresetListPanel"))->Layout()->count(), 0);
    // The sliders as set: range, cells and no input of their own.
    for (const auto& [name, minimum] : {std::pair{"NsdElementDwellMs", 0.0}, std::pair{"NsdElementDwellDeadband", 0.0},
                                        std::pair{"NsdRecMicVol", 40.0}}) {
        auto* slider = qobject_cast<NotchedSlider*>(named(name));
        QCOMPARE(slider->Minimum(), minimum);
        QCOMPARE(slider->Maximum(), 100.0);
        QCOMPARE(slider->CellCount(), 40);
        QVERIFY(!slider->ShowInput());
    }
}

void tst_SettingsLayout::numberBoxInputReachesItsHandlersFirst_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("stem");
    QTest::newRow("delay") << u"TxtDwellMs"_qs << u"OnTxtDwellMs"_qs;
    QTest::newRow("distance") << u"TxtDwellDeadband"_qs << u"OnTxtDwellDeadband"_qs;
    QTest::newRow("microphone") << u"TxtRecMicVol"_qs << u"OnTxtRecMicVol"_qs;
}

void tst_SettingsLayout::numberBoxInputReachesItsHandlersFirst()
{
    QFETCH(QString, box);
    QFETCH(QString, stem);
    Built built;
    built.Show();
    auto* text = built.Window->findChild<QLineEdit*>(box);
    for (QWidget* shown = text; shown && shown != built.Window.get(); shown = shown->parentWidget())
        shown->show();
    text->setFocus();
    QTRY_VERIFY(text->hasFocus());
    text->end(false);
    const QString before = text->text();
    QSignalSpy returns(text, &QLineEdit::returnPressed);
    built.Handlers.Calls.clear();

    // The refused text never reaches the box; the key handler sees each press first.
    QTest::keyClicks(text, u"x7"_qs);
    QCOMPARE(text->text(), before + u"7"_qs);
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(returns.count(), 0);
    text->clearFocus();
    QCOMPARE(built.Handlers.Calls,
             (QStringList{stem + u"KeyDown"_qs, stem + u"TextInput:x"_qs, stem + u"KeyDown"_qs,
                          stem + u"TextInput:7"_qs, stem + u"KeyDown"_qs, stem + u"LostFocus"_qs}));
}

void tst_SettingsLayout::segmentDividersShowOnlyBetweenUncheckedButtons()
{
    Built built;
    built.Show();
    const auto dividersOf = [&built](const char* button) {
        QWidget* strip = built.Window->findChild<QWidget*>(QString::fromLatin1(button))->parentWidget();
        QList<bool> shown;
        for (const QObject* child : strip->children()) {
            if (const auto* divider = qobject_cast<const SegmentedDivider*>(child))
                shown << !divider->isHidden();
        }
        return shown;
    };
    const auto check = [&built](const char* button) {
        built.Window->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
    };
    QCOMPARE(dividersOf("RadStickerDblClickClose"), (QList<bool>{true, true, true}));
    check("RadStickerDblClickThumbnail");
    QCOMPARE(dividersOf("RadStickerDblClickClose"), (QList<bool>{false, false, true}));
    check("RadGuidelineModeOff");
    QCOMPARE(dividersOf("RadGuidelineModeOff"), (QList<bool>{false, true}));
    check("RadMattingResultBoth");
    QCOMPARE(dividersOf("RadMattingResultBoth"), (QList<bool>{true, false}));
    // The four tabs: the first is checked from the start.
    QCOMPARE(dividersOf("RadInteractTabCapture"), (QList<bool>{false, true, true}));
    // Rows without dividers keep none.
    QCOMPARE(dividersOf("RadStickerShadowAuto"), QList<bool>());
    QCOMPARE(dividersOf("RadCounterRenumberOn"), QList<bool>());
}

void tst_SettingsLayout::pagesFitTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("tab");
    for (const QSize size : {QSize(1080, 760), QSize(940, 560)}) {
        const QString at = QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
        QTest::newRow(qPrintable(u"basic"_qs + at)) << size << u"PanelBasic"_qs << QString();
        for (const char* tab : {"PnlInteractCapture", "PnlInteractSticker", "PnlInteractRecord", "PnlInteractMatting"})
            QTest::newRow(qPrintable(QString::fromLatin1(tab) + at))
                << size << u"PanelInteract"_qs << QString::fromLatin1(tab);
        QTest::newRow(qPrintable(u"annotation"_qs + at)) << size << u"PanelAnnot"_qs << QString();
    }
}

void tst_SettingsLayout::pagesFitTheWindow()
{
    QFETCH(QSize, size);
    QFETCH(QString, page);
    QFETCH(QString, tab);
    Built built;
    built.Window->resize(size);
    for (QWidget* panel : built.Ui.SettingsPages->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        panel->setVisible(panel->objectName() == page);
    QWidget* shown = built.Window->findChild<QWidget*>(page);
    if (!tab.isEmpty()) {
        for (QWidget* panel : shown->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (panel->objectName().startsWith(u"PnlInteract"))
                panel->setVisible(panel->objectName() == tab);
        }
        if (auto* dwell = shown->findChild<QWidget*>(u"PnlElementDwell"_qs))
            dwell->show();
    }
    built.Show();
    QTRY_VERIFY(shown->width() > 0);
    const QWidget* viewport = built.Ui.MainScrollViewer->viewport();
    QCOMPARE(built.Ui.MainScrollViewer->horizontalScrollBar()->maximum(), 0);
    const auto box = [](const QWidget* widget, const QWidget* in) {
        return QRect(widget->mapTo(in, QPoint()), widget->size());
    };
    // Every row's choice stands right of its text, inside the row, vertically centred.
    int rows = 0;
    for (const Grid* row : shown->findChildren<Grid*>()) {
        if (!StyleClasses::Has(row, u"fieldRow"_qs) || !row->isVisibleTo(shown))
            continue;
        ++rows;
        const QWidget* left = nullptr;
        const QWidget* right = nullptr;
        for (const QWidget* cell : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            (LayoutProperties::Column(cell) == 0 ? left : right) = cell;
        QVERIFY(left && right);
        QVERIFY2(box(right, row).right() <= row->width() - 1, qPrintable(right->objectName()));
        QVERIFY(box(left, row).right() < box(right, row).left());
        QVERIFY(std::abs(box(right, row).center().y() - row->height() / 2) <= 1);
        QVERIFY(box(row, viewport).right() <= viewport->width());
    }
    QVERIFY(rows > 0);
    if (page == u"PanelBasic") {
        // The folder boxes take what the two buttons, 76 wide at least and 8 apart, leave.
        for (const char* name : {"TxtSaveDirectory", "TxtRecSaveDir"}) {
            const QWidget* text = shown->findChild<QWidget*>(QString::fromLatin1(name));
            const QWidget* grid = text->parentWidget();
            const QList<StyledButton*> buttons = grid->findChildren<StyledButton*>();
            QCOMPARE(buttons.size(), 2);
            QVERIFY(buttons[0]->width() >= 76 && buttons[1]->width() >= 76);
            QCOMPARE(buttons[0]->x(), text->geometry().right() + 1 + 8);
            QCOMPARE(buttons[1]->x(), buttons[0]->geometry().right() + 1 + 8);
            QCOMPARE(buttons[1]->geometry().right(), grid->width() - 1);
        }
        // Three tiles of one width, 12 apart.
        const QWidget* light = shown->findChild<QWidget*>(u"RadThemeLight"_qs);
        const QWidget* dark = shown->findChild<QWidget*>(u"RadThemeDark"_qs);
        const QWidget* system = shown->findChild<QWidget*>(u"RadThemeSystem"_qs);
        QVERIFY(std::abs(light->width() - system->width()) <= 1);
        QCOMPARE(dark->x(), light->geometry().right() + 1 + 12);
        QCOMPARE(system->x(), dark->geometry().right() + 1 + 12);
    }
    if (tab == u"PnlInteractRecord")
        QCOMPARE(shown->findChild<QWidget*>(u"NsdRecMicVol"_qs)->width(), 320);
}

void tst_SettingsLayout::cardPageButtonsReachTheirHandler_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("handler");
    // The three rows share one handler per button kind; the sender tells them apart.
    for (const char* button : {"BtnDepOcr", "BtnDepMatting", "BtnDepFfmpeg"})
        QTest::newRow(button) << u"PanelDeps"_qs << QString() << QString::fromLatin1(button) << u"OnDepActionClick"_qs;
    QTest::newRow("uninstall") << u"PanelDeps"_qs << u"BtnDepUninstallMatting"_qs << u"BtnDepUninstallMatting"_qs
                               << u"OnDepUninstallClick"_qs;
    QTest::newRow("provider") << u"PanelCloudSync"_qs << QString() << u"RadCloudWebDav"_qs
                              << u"OnCloudProviderChanged"_qs;
    QTest::newRow("secrets") << u"PanelCloudSync"_qs << QString() << u"RadCloudSecretsOff"_qs
                             << u"OnCloudSecretsChanged"_qs;
    QTest::newRow("sign in") << u"PanelCloudSync"_qs << u"GDriveCard"_qs << u"BtnGDriveLogin"_qs
                             << u"OnGDriveLoginClick"_qs;
    QTest::newRow("sync now") << u"PanelCloudSync"_qs << u"GDriveCard"_qs << u"BtnCloudSyncNow"_qs
                              << u"OnCloudSyncNowClick"_qs;
    QTest::newRow("test") << u"PanelCloudSync"_qs << u"WebDavCard"_qs << u"BtnWebDavTest"_qs << u"OnWebDavTestClick"_qs;
    QTest::newRow("reset shortcuts") << u"PanelActions"_qs << QString() << u"BtnResetAllDefaults"_qs
                                     << u"OnResetAllShortcutDefaultsClick"_qs;
    QTest::newRow("add action") << u"PanelActions"_qs << u"BtnAddAction"_qs << u"BtnAddAction"_qs
                                << u"OnAddActionClick"_qs;
    QTest::newRow("translate provider") << u"PanelTranslate"_qs << QString() << u"RadTranslateYoudao"_qs
                                        << u"OnTranslateProviderChanged"_qs;
    QTest::newRow("baidu link") << u"PanelTranslate"_qs << QString() << u"BtnTranslateBaiduLink"_qs
                                << u"OnBaiduLinkClick"_qs;
    QTest::newRow("youdao link") << u"PanelTranslate"_qs << QString() << u"BtnTranslateYoudaoLink"_qs
                                 << u"OnYoudaoLinkClick"_qs;
    // One handler for both cards; the sender tells them apart.
    for (const char* button : {"BtnTranslateBaiduValidate", "BtnTranslateYoudaoValidate"})
        QTest::newRow(button) << u"PanelTranslate"_qs << QString() << QString::fromLatin1(button)
                              << u"OnTranslateValidateClick"_qs;
    QTest::newRow("notices") << u"PanelAbout"_qs << QString() << u"BtnThirdPartyNotices"_qs
                             << u"OnOpenThirdPartyNoticesClick"_qs;
    QTest::newRow("change log") << u"PanelAbout"_qs << QString() << u"BtnAboutToggleChangelog"_qs
                                << u"OnAboutToggleChangelogClick"_qs;
}

void tst_SettingsLayout::cardPageButtonsReachTheirHandler()
{
    QFETCH(QString, page);
    QFETCH(QString, shown);
    QFETCH(QString, element);
    QFETCH(QString, handler);
    Built built;
    QVERIFY2(built.Handlers.Calls.isEmpty(), qPrintable(built.Handlers.Calls.join(u", ")));
    built.Ui.PanelOverview->hide();
    built.Ui.PanelBasic->hide();
    built.Window->findChild<QWidget*>(page)->show();
    if (!shown.isEmpty())
        built.Window->findChild<QWidget*>(shown)->show();
    built.Show();
    auto* target = built.Window->findChild<QWidget*>(element);
    QVERIFY(target);
    QTRY_VERIFY(target->isVisible());
    built.Ui.MainScrollViewer->ensureWidgetVisible(target, 0, 0);
    QCoreApplication::sendPostedEvents();
    built.Handlers.Calls.clear();
    built.Handlers.Senders.clear();
    Built::Click(target);
    QCOMPARE(built.Handlers.Calls, QStringList{handler});
    QCOMPARE(built.Handlers.Senders.first(), target);
}

namespace {

// The window shown on the toolbar page alone, with the drop mask shown.
void ShowToolbarPage(Built& built)
{
    for (QWidget* panel : built.Ui.SettingsPages->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        panel->setVisible(panel->objectName() == u"PanelToolbar");
    // The looks give the handles their 7 x 7.
    for (QWidget* handle : built.Window->findChildren<ContinuousBorder*>()) {
        if (StyleClasses::Has(handle, u"previewHandle"_qs))
            LayoutProperties::SetSize(handle, 7, 7);
    }
    built.Window->findChild<QWidget*>(u"ToolbarPoolDropMask"_qs)->show();
    built.Show();
}

QRect In(const QWidget* widget, const QWidget* reference)
{
    return QRect(widget->mapTo(reference->window(), QPoint()) - reference->mapTo(reference->window(), QPoint()),
                 widget->size());
}

} // namespace

void tst_SettingsLayout::toolbarPageGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1080x760") << QSize(1080, 760);
    QTest::newRow("940x560") << QSize(940, 560);
}

void tst_SettingsLayout::toolbarPageGeometry()
{
    QFETCH(QSize, size);
    Built built;
    built.Window->resize(size);
    ShowToolbarPage(built);
    const auto named = [&built](const char* name) {
        return built.Window->findChild<QWidget*>(QString::fromLatin1(name));
    };
    QWidget* selection = named("PrevSelectionBorder");
    QTRY_VERIFY(selection->width() > 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    // The selection is the stage grid's middle cell.
    QWidget* stage = selection->parentWidget();
    QCOMPARE(selection->size(), QSize(210, 96));
    QCOMPARE(selection->geometry().topLeft(), QPoint((stage->width() - 210) / 2, 28));
    // The handles are centred on its corners, reaching out of it.
    const QRect box = selection->geometry();
    QList<QPoint> corners{box.topLeft(), box.topRight() + QPoint(1, 0), box.bottomLeft() + QPoint(0, 1),
                          box.bottomRight() + QPoint(1, 1)};
    for (const QWidget* handle : stage->findChildren<ContinuousBorder*>(Qt::FindDirectChildrenOnly)) {
        if (!StyleClasses::Has(handle, u"previewHandle"_qs))
            continue;
        const QPointF centre = QRectF(handle->geometry()).center();
        const auto found = std::find_if(corners.begin(), corners.end(), [&](const QPoint& corner) {
            return std::abs(centre.x() - corner.x()) <= 0.5 && std::abs(centre.y() - corner.y()) <= 0.5;
        });
        QVERIFY2(found != corners.end(), qPrintable(QStringLiteral("handle at %1,%2 (%3,%4 %5x%6), selection %7,%8")
                                                        .arg(centre.x())
                                                        .arg(centre.y())
                                                        .arg(handle->x())
                                                        .arg(handle->y())
                                                        .arg(handle->width())
                                                        .arg(handle->height())
                                                        .arg(box.x())
                                                        .arg(box.y())));
        corners.erase(found);
    }
    QVERIFY(corners.isEmpty());
    // The tag stands 24 above the selection, centred over it.
    const QWidget* tag = stage->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* child : stage->findChildren<ContinuousBorder*>(Qt::FindDirectChildrenOnly)) {
        if (StyleClasses::Has(child, u"previewSizeTag"_qs))
            tag = child;
    }
    QCOMPARE(tag->y(), box.top() - 24);
    QVERIFY(std::abs(tag->geometry().center().x() - box.center().x()) <= 1);

    // The preview scrolls over the card's padding: 20 either side, 12 above
    // and below, and the toolbar starts at the content edge.
    const QWidget* scroll = named("ToolbarLayoutScroll");
    const auto* layoutCard = qobject_cast<const ContinuousBorder*>(scroll->parentWidget()->parentWidget());
    QVERIFY(layoutCard);
    const QMargins cardBorder = layoutCard->BorderThickness().toMargins();
    // Inside the card's border and its padding of 24, 20.
    const QRect content = layoutCard->rect().marginsRemoved(cardBorder + QMargins(24, 20, 24, 20));
    const QRect scrolled = In(scroll, layoutCard);
    QCOMPARE(scrolled.left(), content.left() - 20);
    QCOMPARE(scrolled.right(), content.right() + 20);
    QCOMPARE(In(named("ToolbarPreviewSurface"), layoutCard).left(), content.left());
    QCOMPARE(In(named("ToolbarPreviewSurface"), layoutCard).top(), scrolled.top() + 12);
    QCOMPARE(scroll->height(), named("ToolbarPreviewSurface")->height() + 24);

    // The mask covers the whole pool card inside its border.
    const QWidget* poolCard = named("ToolbarPoolCard");
    QCOMPARE(In(named("ToolbarPoolDropMask"), poolCard), poolCard->rect().marginsRemoved(cardBorder));
}

void tst_SettingsLayout::toolbarLooksStayInsideTheSurface()
{
    Built built;
    ShowToolbarPage(built);
    auto* preview = built.Window->findChild<StackPanel*>(u"ToolbarLayoutPreview"_qs);
    auto* pool = built.Window->findChild<QWidget*>(u"ToolbarButtonPool"_qs);
    // A tool button inside the surface and one elsewhere on the page.
    auto* inside = new StyledButton(preview);
    StyleClasses::Set(inside, u"tool"_qs);
    preview->Add(inside);
    auto* outside = new StyledButton(pool);
    StyleClasses::Set(outside, u"tool"_qs);
    pool->layout()->addWidget(outside);
    QTRY_COMPARE(inside->CornerRadius(), CornerRadius(14));
    QVERIFY(!(outside->CornerRadius() == CornerRadius(14)));
}

void tst_SettingsLayout::toolbarPageInputReachesItsHandler_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("colour") << u"BtnSelectionBorderColor"_qs << u"click"_qs
                            << QStringList{u"OnSelectionBorderColorClick"_qs};
    QTest::newRow("reset") << u"BtnToolbarReset"_qs << u"click"_qs << QStringList{u"OnToolbarResetClick"_qs};
    QTest::newRow("new group") << u"TxtToolbarGroupEmptyTitle"_qs << u"click"_qs
                               << QStringList{u"OnToolbarNewGroupClick"_qs};
    // The old and the new button both change.
    QTest::newRow("thickness") << u"RadSelectionBorderThickness4"_qs << u"click"_qs
                               << QStringList{u"OnSelectionBorderThicknessCheckedChanged"_qs,
                                              u"OnSelectionBorderThicknessCheckedChanged"_qs};
    // The key press, then the text it typed.
    QTest::newRow("hex typed") << u"TxtSelectionBorderColorHex"_qs << u"type"_qs
                               << QStringList{u"OnSelectionBorderHexKeyDown"_qs, u"OnSelectionBorderHexChanged"_qs};
    QTest::newRow("hex enter") << u"TxtSelectionBorderColorHex"_qs << u"enter"_qs
                               << QStringList{u"OnSelectionBorderHexKeyDown"_qs};
    QTest::newRow("hex focus out") << u"TxtSelectionBorderColorHex"_qs << u"leave"_qs
                                   << QStringList{u"OnSelectionBorderHexLostFocus"_qs};
    QTest::newRow("scene") << u"CmbToolbarScene"_qs << u"down"_qs << QStringList{u"OnToolbarSceneChanged"_qs};
}

void tst_SettingsLayout::toolbarPageInputReachesItsHandler()
{
    QFETCH(QString, element);
    QFETCH(QString, input);
    QFETCH(QStringList, calls);
    Built built;
    built.Window->findChild<QWidget*>(u"ToolbarGroupEmpty"_qs)->show();
    ShowToolbarPage(built);
    built.Window->findChild<QWidget*>(u"ToolbarPoolDropMask"_qs)->hide();
    auto* widget = built.Window->findChild<QWidget*>(element);
    QVERIFY(widget);
    QTRY_VERIFY(widget->isVisible() && widget->width() > 0);
    built.Ui.MainScrollViewer->ensureWidgetVisible(widget, 0, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (input != u"click") {
        widget->setFocus();
        QTRY_VERIFY(widget->hasFocus());
    }
    built.Handlers.Calls.clear();
    if (input == u"click")
        Built::Click(widget);
    else if (input == u"type")
        QTest::keyClick(widget, Qt::Key_A);
    else if (input == u"enter")
        QTest::keyClick(widget, Qt::Key_Return);
    else if (input == u"leave")
        built.Window->findChild<QWidget*>(u"CmbToolbarScene"_qs)->setFocus();
    else if (input == u"down")
        QTest::keyClick(widget, Qt::Key_Down);
    QTRY_COMPARE(built.Handlers.Calls, calls);
}

QTEST_MAIN(tst_SettingsLayout)
#include "tst_SettingsLayout.moc"
