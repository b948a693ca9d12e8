#include "windows/update/ThirdPartyNoticesWindow.h"

#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/update/ThirdPartyNotices.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using Ostrane::Core::ThirdPartyNotices;
using Ostrane::Windows::ThirdPartyNoticesWindow;
using Component = ThirdPartyNotices::Component;

namespace {

int RowOf(const QList<Component>& components, const QString& name)
{
    for (int i = 0; i < components.size(); ++i) {
        if (components[i].Name == name)
            return i;
    }
    return -1;
}

} // namespace

// The open-source notices, read from the program's resources, in their window.
class tst_ThirdPartyNoticesWindow : public QObject
{
    Q_OBJECT

private slots:
    void everyNoticeOfTheBuildReads();
    void opensOnTheFirstWithTheCaretAtTheStart();
    void twoAssetsShowInOrder();
    void missingAssetDisablesCopyUntilAnotherIsChosen();
    void escapeClosesFromTheTextBox();
    void copyTakesTheWholeText();
    void failedLinkSaysSo();
    void rowsFollowTheListFont();
};

void tst_ThirdPartyNoticesWindow::everyNoticeOfTheBuildReads()
{
    const QList<Component>& components = ThirdPartyNotices::Components();
    QCOMPARE(components.first().Name, u"Qt 6"_qs);
    for (const Component& component : components) {
        const QString notice = ThirdPartyNotices::ReadNotice(component);
        QVERIFY2(notice.startsWith(component.Name + u" · "_qs + component.Version + u"\r\n许可："_qs +
                                   component.License + u"\r\n来源："_qs + component.Url + u"\r\n"_qs +
                                   component.Purpose + u"\r\n"_qs),
                 qPrintable(component.Name));
        for (const QString& key : component.Files)
            QVERIFY2(notice.contains(u"\r\n──────── "_qs + key + u" ────────\r\n\r\n"_qs), qPrintable(key));
        QVERIFY(notice.size() > 400);
    }
    const QString ffmpeg = ThirdPartyNotices::ReadNotice(components[RowOf(components, u"FFmpeg"_qs)]);
    QVERIFY(ffmpeg.contains(u"GNU GENERAL PUBLIC LICENSE"_qs));
    const QString weather = ThirdPartyNotices::ReadNotice(components[RowOf(components, u"Open-Meteo 天气数据"_qs)]);
    QVERIFY(weather.contains(u"Creative Commons Attribution 4.0 International Public License"_qs));
}

void tst_ThirdPartyNoticesWindow::opensOnTheFirstWithTheCaretAtTheStart()
{
    auto* window = new ThirdPartyNoticesWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->ComponentList->count(), ThirdPartyNotices::Components().size());
    QCOMPARE(window->ComponentList->currentRow(), 0);
    const Component& first = ThirdPartyNotices::Components().first();
    QCOMPARE(window->ComponentName->text(), first.Name);
    QCOMPARE(window->ComponentMeta->text(), first.Version + u" · "_qs + first.License);
    QCOMPARE(window->ProjectLink->toolTip(), first.Url);
    QCOMPARE(window->StatusText->text(), u"许可正文可离线查看、选中与复制。"_qs);
    QVERIFY(window->NoticeText->toPlainText().startsWith(first.Name + u" · "_qs));
    QCOMPARE(window->NoticeText->textCursor().position(), 0);
    QVERIFY(!window->NoticeText->textCursor().hasSelection());
    QVERIFY(window->CopyNoticeButton->isEnabled());
    // The focus the window gives the list once it is active.
    QCOMPARE(window->focusWidget(), window->ComponentList);
    window->close();
}

void tst_ThirdPartyNoticesWindow::twoAssetsShowInOrder()
{
    ThirdPartyNoticesWindow window;
    const int row = RowOf(window.Components(), u"PaddleOCR / PP-OCR"_qs);
    window.ComponentList->setCurrentRow(row);
    const QString text = window.NoticeText->toPlainText();
    const qsizetype own = text.indexOf(u"──────── PaddleOCR ────────"_qs);
    const qsizetype licence = text.indexOf(u"──────── Apache-2.0 ────────"_qs);
    QVERIFY(own > 0);
    QVERIFY(licence > own);
    QCOMPARE(text.count(u"──────── "_qs), 2);
}

void tst_ThirdPartyNoticesWindow::missingAssetDisablesCopyUntilAnotherIsChosen()
{
    QList<Component> components = ThirdPartyNotices::Components().mid(0, 2);
    components.insert(1, Component{u"Gone"_qs,
                                   u"1"_qs,
                                   u"p"_qs,
                                   u"MIT"_qs,
                                   u"https://example.invalid/"_qs,
                                   {u"QCoro"_qs, u"NoSuchNotice"_qs}});
    ThirdPartyNoticesWindow window(nullptr, components);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(window.ComponentList, Qt::Key_Down);
    QCOMPARE(window.ComponentList->currentRow(), 1);
    QCOMPARE(window.NoticeText->toPlainText(), u"无法读取随附许可正文，请通过上方链接查看项目原始声明。"_qs);
    QVERIFY(!window.CopyNoticeButton->isEnabled());
    QTest::keyClick(window.ComponentList, Qt::Key_Down);
    QCOMPARE(window.ComponentList->currentRow(), 2);
    QVERIFY(window.CopyNoticeButton->isEnabled());
    QVERIFY(window.NoticeText->toPlainText().startsWith(components[2].Name));
}

void tst_ThirdPartyNoticesWindow::escapeClosesFromTheTextBox()
{
    QPointer<ThirdPartyNoticesWindow> window = new ThirdPartyNoticesWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    window->NoticeText->setFocus();
    QTRY_VERIFY(window->NoticeText->hasFocus());
    QTest::keyClick(window->NoticeText, Qt::Key_Escape);
    QTRY_VERIFY(window.isNull());
}

void tst_ThirdPartyNoticesWindow::copyTakesTheWholeText()
{
    ThirdPartyNoticesWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.ComponentList->setCurrentRow(RowOf(window.Components(), u"FFmpeg"_qs));
    QTest::mouseClick(window.CopyNoticeButton, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), window.NoticeText->toPlainText());
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(u"FFmpeg · "_qs));
    QCOMPARE(window.StatusText->text(), u"已复制本项版权与许可声明。"_qs);

    ThirdPartyNoticesWindow without(nullptr, ThirdPartyNotices::Components(), {}, [] { return nullptr; });
    without.OnCopyNoticeClick();
    QCOMPARE(without.StatusText->text(), u"剪贴板暂不可用，可在正文中选中复制。"_qs);
}

void tst_ThirdPartyNoticesWindow::failedLinkSaysSo()
{
    QList<QUrl> opened;
    ThirdPartyNoticesWindow window(nullptr, ThirdPartyNotices::Components(), [&](const QUrl& url) {
        opened.append(url);
        return false;
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.ProjectLink, Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{QUrl(ThirdPartyNotices::Components().first().Url)});
    QCOMPARE(window.StatusText->text(), u"链接打开失败，可从正文中复制网址。"_qs);
}

// The rows keep the size measured at the start; a new font measures them
// again, as the list alone would.
void tst_ThirdPartyNoticesWindow::rowsFollowTheListFont()
{
    ThirdPartyNoticesWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QListWidget* list = window.ComponentList;
    const int before = list->visualItemRect(list->item(0)).height();
    QFont larger = list->font();
    larger.setPixelSize(larger.pixelSize() * 2);
    list->setFont(larger);
    QListWidget plain;
    plain.setFont(larger);
    plain.addItem(list->item(0)->text());
    QCOMPARE(list->sizeHintForIndex(list->model()->index(0, 0)).height(),
             plain.sizeHintForIndex(plain.model()->index(0, 0)).height());
    QTRY_VERIFY(list->visualItemRect(list->item(0)).height() > before);
}

QTEST_MAIN(tst_ThirdPartyNoticesWindow)
#include "tst_ThirdPartyNoticesWindow.moc"
