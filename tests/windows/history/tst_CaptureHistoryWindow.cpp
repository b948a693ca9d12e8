#include "HistoryFixture.h"
#include "controls/StyledTextBox.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"
#include "windows/history/CaptureHistoryWindow.h"
#include "windows/history/HistoryCardDelegate.h"
#include "windows/history/HistoryCardView.h"
#include "windows/history/HistoryItemActions.h"
#include "windows/history/HistoryMarkedText.h"
#include "windows/sticker/StickerDedup.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace HistoryFixture;
using Ostrane::Core::HistoryQueryMode;
using Ostrane::Windows::CaptureHistoryWindow;
using Ostrane::Windows::HistoryCardDelegate;
using Ostrane::Windows::HistoryItemActions;
using Ostrane::Windows::HistoryMarkedLabel;
using Ostrane::Windows::StickerDedup;
using Filter = CaptureHistoryWindow::Filter;

Q_DECLARE_METATYPE(CaptureHistoryWindow::Filter)

class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> Calls;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { Calls.append(uris); }
};

class tst_CaptureHistoryWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formatBytes_data();
    void formatBytes();
    void recordsWithin250msMergeOnce();
    void textUpdateReachesTheCard();
    void filtersAndQueriesCombine_data();
    void filtersAndQueriesCombine();
    void emptyStatesAndStatusBar();
    void timeToastShowsOncePerTimeSearch();
    void enterWrapsAndEscapeClearsThenCloses();
    void deleteKeyOnlyOutsideTheSearchBox();
    void summaryHitsArePainted();
    void deleteRemovesEveryFile();
    void saveAsCopiesPngAndEncodesOthers();
    void missingImageReloads();
    void pinTwiceRevealsTheFirstSticker();
    void revealAsksTheFileManager();
    void clearAll();
    void showHistoryFromAWorkerThread();
    void closingSavesTheRoundedSize();
    void hoverFadesTheBorderIn();
    void closingWhileThumbnailsLoadKeepsNone();

private:
    std::unique_ptr<CaptureHistoryWindow> MakeWindow();
    static void SetMode(const QString& mode);

    ManualScheduler m_scheduler;
    QDateTime m_now;
};

void tst_CaptureHistoryWindow::init()
{
    ResetHistory();
    m_scheduler = ManualScheduler();
    m_now = QDateTime::currentDateTime();
    SetMode(u"On"_qs);
    HistoryItemActions::SetSaveFilePicker({});
}

void tst_CaptureHistoryWindow::cleanup()
{
    for (Ostrane::Windows::StickerWindow* sticker : StickerDedup::OpenStickers())
        delete sticker;
}

void tst_CaptureHistoryWindow::SetMode(const QString& mode)
{
    Ostrane::Core::AppSettings::Current()->CaptureHistoryMode = mode;
}

std::unique_ptr<CaptureHistoryWindow> tst_CaptureHistoryWindow::MakeWindow()
{
    CaptureHistoryWindow::Environment env;
    const QDateTime now = m_now;
    env.Now = [now] { return now; };
    env.Schedule = m_scheduler.Function();
    auto window = std::make_unique<CaptureHistoryWindow>(env);
    QSignalSpy loaded(window.get(), &CaptureHistoryWindow::ThumbnailsLoaded);
    if (window->PendingThumbnailLoads() > 0)
        loaded.wait(10000);
    return window;
}

void tst_CaptureHistoryWindow::formatBytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"0 KB"_qs;
    QTest::newRow("negative") << qint64(-5) << u"0 KB"_qs;
    QTest::newRow("rounds to 2 KB") << qint64(1536) << u"2 KB"_qs;
    QTest::newRow("one megabyte") << qint64(1048576) << u"1.0 MB"_qs;
    QTest::newRow("one gigabyte") << qint64(1073741824) << u"1.00 GB"_qs;
}

void tst_CaptureHistoryWindow::formatBytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(CaptureHistoryWindow::FormatBytes(bytes), text);
}

void tst_CaptureHistoryWindow::recordsWithin250msMergeOnce()
{
    Record(CaptureHistorySource::Save);
    const auto window = MakeWindow();
    QCOMPARE(window->AllCards().size(), 1);
    const auto first = window->AllCards().constFirst();
    QVERIFY(first->HasThumbnail());
    const QImage* thumbnail = &first->Thumbnail();
    const qint64 thumbnailKey = thumbnail->cacheKey();

    for (int i = 0; i < 3; ++i)
        Record(CaptureHistorySource::Clipboard);
    QCoreApplication::processEvents();
    QCOMPARE(m_scheduler.Count(CaptureHistoryWindow::MergeDelayMs), 1);
    QCOMPARE(window->MergeCount(), 0);

    QSignalSpy loaded(window.get(), &CaptureHistoryWindow::ThumbnailsLoaded);
    m_scheduler.Fire(CaptureHistoryWindow::MergeDelayMs);
    QCOMPARE(window->MergeCount(), 1);
    QCOMPARE(window->AllCards().size(), 4);
    // The new cards come first and the existing card keeps its decoded thumbnail.
    QCOMPARE(window->AllCards().last(), first);
    QCOMPARE(first->Thumbnail().cacheKey(), thumbnailKey);
    QVERIFY(loaded.wait(10000));
    for (const auto& card : window->AllCards())
        QVERIFY(card->HasThumbnail());

    // A record gone from the store leaves at the next merge, with its selection.
    window->SelectItem(first);
    QVERIFY(Store::Delete(first->Id()));
    window->QueueMergeFromStore();
    m_scheduler.Fire(CaptureHistoryWindow::MergeDelayMs);
    QCOMPARE(window->AllCards().size(), 3);
    QVERIFY(!window->SelectedCard());
    QVERIFY(!first->HasThumbnail());
    QVERIFY(window->findChild<QWidget*>(u"PnlDetail"_qs)->isHidden());
}

void tst_CaptureHistoryWindow::textUpdateReachesTheCard()
{
    const QString id = Record(CaptureHistorySource::Save);
    const auto window = MakeWindow();
    const auto card = window->AllCards().constFirst();
    window->SelectItem(card);
    QCOMPARE(card->SummaryText(), u"尚未识别"_qs);
    window->SearchBox()->setText(u"invoice"_qs);
    QCOMPARE(window->VisibleCards().size(), 0);

    QVERIFY(Store::TrySetText(id, u"invoice 42\nsecond line"_qs));
    QTRY_COMPARE(card->SummaryText(), u"invoice 42"_qs);
    QCOMPARE(window->VisibleCards().size(), 1);
    QCOMPARE(window->findChild<QLabel*>(u"TxtStatusHit"_qs)->text(), u"1"_qs);
}

void tst_CaptureHistoryWindow::filtersAndQueriesCombine_data()
{
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("count");
    QTest::newRow("all") << Filter::All << QString() << 4;
    QTest::newRow("capture holds save and clipboard") << Filter::Capture << QString() << 2;
    QTest::newRow("sticker") << Filter::Sticker << QString() << 1;
    QTest::newRow("long screenshot") << Filter::LongScroll << QString() << 1;
    QTest::newRow("keyword over all") << Filter::All << u"hello"_qs << 2;
    QTest::newRow("keyword narrows the filter") << Filter::Capture << u"hello"_qs << 1;
    QTest::newRow("source query") << Filter::All << u"类型:贴图"_qs << 1;
    QTest::newRow("source query inside another filter") << Filter::Capture << u"类型:贴图"_qs << 0;
    QTest::newRow("time query") << Filter::All << u"今天"_qs << 4;
}

void tst_CaptureHistoryWindow::filtersAndQueriesCombine()
{
    QFETCH(Filter, filter);
    QFETCH(QString, query);
    QFETCH(int, count);
    Record(CaptureHistorySource::Save, u"hello world"_qs);
    Record(CaptureHistorySource::Clipboard);
    Record(CaptureHistorySource::Sticker, u"贴图 hello"_qs);
    Record(CaptureHistorySource::LongScroll, u"long page"_qs);
    const auto window = MakeWindow();
    window->SetFilter(filter);
    window->SearchBox()->setText(query);
    QCOMPARE(window->VisibleCards().size(), count);
    QCOMPARE(window->CardView()->model()->rowCount(), count);
}

void tst_CaptureHistoryWindow::emptyStatesAndStatusBar()
{
    SetMode(u"Off"_qs);
    {
        const auto window = MakeWindow();
        QCOMPARE(window->findChild<QLabel*>(u"TxtEmptyTitle"_qs)->text(), u"暂无截图历史"_qs);
        QVERIFY(!window->findChild<QWidget*>(u"BtnEmptyOpenSettings"_qs)->isHidden());
        QCOMPARE(window->findChild<QLabel*>(u"TxtStatusCount"_qs)->text(), u"0"_qs);
        QCOMPARE(window->findChild<QLabel*>(u"TxtStatusUsage"_qs)->text(), u"占用 0 KB"_qs);
    }
    SetMode(u"On"_qs);
    Record(CaptureHistorySource::Save, u"alpha"_qs);
    Record(CaptureHistorySource::Clipboard);
    const auto window = MakeWindow();
    auto* title = window->findChild<QLabel*>(u"TxtEmptyTitle"_qs);
    auto* hint = window->findChild<HistoryMarkedLabel*>(u"TxtEmptyHint"_qs);
    auto* statusHint = window->findChild<QLabel*>(u"TxtStatusHint"_qs);
    QCOMPARE(window->findChild<QLabel*>(u"TxtStatusCount"_qs)->text(), u"2"_qs);
    QVERIFY(window->findChild<QWidget*>(u"PnlStatusHit"_qs)->isHidden());
    QCOMPARE(statusHint->text(), QString());

    window->SetFilter(Filter::Sticker);
    QCOMPARE(title->text(), u"此分类下暂无记录"_qs);
    QVERIFY(window->findChild<QWidget*>(u"BtnEmptyOpenSettings"_qs)->isHidden());
    window->SetFilter(Filter::All);
    QVERIFY(window->CardView()->isVisibleTo(window.get()));

    window->SelectItem(window->AllCards().constFirst());
    QCOMPARE(statusHint->text(), u"已选择 1 张"_qs);
    QVERIFY(!window->findChild<QWidget*>(u"PnlDetail"_qs)->isHidden());
    // A search that hides the selected card drops the selection.
    const QString typed = u"<img src=file:///etc/passwd>"_qs;
    window->SearchBox()->setText(typed);
    QVERIFY(!window->SelectedCard());
    QVERIFY(window->findChild<QWidget*>(u"PnlDetail"_qs)->isHidden());
    QCOMPARE(title->text(), u"没有匹配的历史记录"_qs);
    QVERIFY(hint->Text().startsWith(u"「"_qs + typed + u"」"_qs));
    // The quoted term's words are marked in the plain text.
    QCOMPARE(hint->Spans().size(), 2);
    QCOMPARE(hint->Spans().constFirst().Start, 1);
    QCOMPARE(hint->Spans().constLast().Start + hint->Spans().constLast().Length, 1 + typed.size());
    QVERIFY(!window->findChild<QWidget*>(u"BtnEmptyClearSearch"_qs)->isHidden());
    QVERIFY(!window->findChild<QWidget*>(u"PnlStatusHit"_qs)->isHidden());
    QCOMPARE(window->findChild<QLabel*>(u"TxtStatusHit"_qs)->text(), u"0"_qs);
    QCOMPARE(statusHint->text(), u"Enter 跳到下一个命中 · Esc 清空搜索"_qs);
}

void tst_CaptureHistoryWindow::timeToastShowsOncePerTimeSearch()
{
    Record(CaptureHistorySource::Save);
    const auto window = MakeWindow();
    QSignalSpy toasts(window.get(), &CaptureHistoryWindow::ToastShown);
    window->SearchBox()->setText(u"今天"_qs);
    window->SearchBox()->setText(u"本周"_qs);
    QCOMPARE(window->CurrentQuery().Mode(), HistoryQueryMode::Time);
    window->SearchBox()->setText(QString());
    window->SearchBox()->setText(u"昨天"_qs);
    QCOMPARE(toasts.size(), 2);
    QCOMPARE(toasts[0][0].toString(), u"按时间命中 1 条"_qs);
    QCOMPARE(toasts[1][0].toString(), u"按时间命中 0 条"_qs);
    auto* panel = window->findChild<QWidget*>(u"ToastPanel"_qs);
    QVERIFY(!panel->isHidden());
    QVERIFY(panel->testAttribute(Qt::WA_TransparentForMouseEvents));
    m_scheduler.Fire(CaptureHistoryWindow::ToastMs);
    // The older toast's timer leaves the newer toast up; its own hides it.
    QVERIFY(panel->isHidden());
}

void tst_CaptureHistoryWindow::enterWrapsAndEscapeClearsThenCloses()
{
    for (int i = 0; i < 3; ++i)
        Record(CaptureHistorySource::Save, u"shot"_qs);
    auto window = MakeWindow();
    window->show();
    QLineEdit* search = window->SearchBox();
    // The search box is the workspace field: its watermark at half opacity.
    auto* field = qobject_cast<Ostrane::Controls::StyledTextBox*>(search);
    QVERIFY(field != nullptr);
    const QColor muted =
        Ostrane::Themes::ThemeResolver::Instance().BrushColorOr(window.get(), u"OztTextMutedBrush"_qs, Qt::red);
    QVERIFY(qAbs(field->WatermarkColor().alphaF() - muted.alphaF() * 0.5) < 0.01);
    search->setFocus();
    const auto& cards = window->VisibleCards();

    QTest::keyClick(search, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(window->SelectedCard(), cards[2]);
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(window->SelectedCard(), cards[0]);
    QTest::keyClick(search, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(window->SelectedCard(), cards[2]);
    QCOMPARE(window->FindCardHost(cards[2].get()),
             window->CardView()->visualRect(window->CardView()->model()->index(2, 0)));

    // Nothing shown: Enter selects nothing.
    window->SearchBox()->setText(u"zzz"_qs);
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(!window->SelectedCard());

    QTest::keyClick(search, Qt::Key_Escape);
    QCOMPARE(search->text(), QString());
    QVERIFY(window->isVisible());
    QTest::keyClick(search, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QVERIFY(window->IsClosed());
}

void tst_CaptureHistoryWindow::deleteKeyOnlyOutsideTheSearchBox()
{
    Record(CaptureHistorySource::Save);
    Record(CaptureHistorySource::Save);
    const auto window = MakeWindow();
    window->show();
    window->SelectItem(window->AllCards().constFirst());
    window->SearchBox()->setFocus();
    QTest::keyClick(window->SearchBox(), Qt::Key_Delete);
    QCOMPARE(window->AllCards().size(), 2);

    window->CardView()->setFocus();
    QTest::keyClick(window->CardView(), Qt::Key_Delete);
    QCOMPARE(window->AllCards().size(), 1);
    QCOMPARE(Store::LoadAll().size(), 1);
}

void tst_CaptureHistoryWindow::summaryHitsArePainted()
{
    Record(CaptureHistorySource::Save, u"hello world"_qs);
    const auto window = MakeWindow();
    window->show();
    auto* view = window->CardView();
    const QRect card = window->FindCardHost(window->AllCards().constFirst().get());
    const QRectF summary = HistoryCardDelegate::SummaryRect(
        QRectF(card).adjusted(HistoryCardDelegate::CardMargin, HistoryCardDelegate::CardMargin,
                              -HistoryCardDelegate::CardMargin, -HistoryCardDelegate::CardMargin));
    const auto markedPixels = [&] {
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return SearchMarkPixels(shot, summary, window.get());
    };
    // The grid lays its cards out after the event loop ran.
    QTRY_VERIFY(view->viewport()->grab().toImage().pixelColor(card.center()) != view->palette().color(QPalette::Base));
    QCOMPARE(markedPixels(), 0);
    window->SearchBox()->setText(u"world"_qs);
    QCOMPARE(window->VisibleCards().size(), 1);
    QTRY_VERIFY(markedPixels() > 40);
}

void tst_CaptureHistoryWindow::deleteRemovesEveryFile()
{
    const QString id = Record(CaptureHistorySource::Save, u"text"_qs);
    QVERIFY(Store::SaveCleanImage(id, Filled(QSize(64, 48), Qt::white)));
    QVERIFY(Store::TrySetOcrBoxes(id, {{u"text"_qs, std::nullopt, std::nullopt, 0, 1.0f, QRectF(1, 2, 30, 10)}}));
    QStringList files = Store::FullImageCandidates(id) + Store::ThumbCandidates(id);
    files << Store::GetOcrBoxPath(id) << Store::ResolveCleanImagePath(id).value_or(QString());
    int existing = 0;
    for (const QString& file : files)
        existing += QFileInfo::exists(file) ? 1 : 0;
    QCOMPARE(existing, 4);

    const auto window = MakeWindow();
    QSignalSpy toasts(window.get(), &CaptureHistoryWindow::ToastShown);
    window->DeleteCurrent();
    QCOMPARE(toasts.size(), 0);
    window->SelectItem(window->AllCards().constFirst());
    window->DeleteCurrent();
    QCOMPARE(toasts.constLast()[0].toString(), u"已删除"_qs);
    QVERIFY(window->AllCards().isEmpty());
    for (const QString& file : files)
        QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
}

void tst_CaptureHistoryWindow::saveAsCopiesPngAndEncodesOthers()
{
    QImage transparent(40, 30, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    const AppSettings settings = HistoryOn();
    Store::TryRecord(transparent, CaptureHistorySource::Save, std::nullopt, &settings);
    // An imported JPEG keeps its bytes under the record's .png name.
    const QString jpegSource = Tamrix::Test::ScratchPath(u"import/photo.jpg"_qs);
    QDir().mkpath(QFileInfo(jpegSource).absolutePath());
    QVERIFY(Filled(QSize(50, 40), Qt::red).save(jpegSource, "JPG"));
    Store::TryImportFile(jpegSource, CaptureHistorySource::Save, &settings);
    Store::WaitForPendingWrites();

    const auto window = MakeWindow();
    QCOMPARE(window->AllCards().size(), 2);
    const bool importedFirst = !window->AllCards()[0]->Item()->SourcePath().isEmpty();
    const auto imported = window->AllCards()[importedFirst ? 0 : 1];
    const auto captured = window->AllCards()[importedFirst ? 1 : 0];
    QString target;
    HistoryItemActions::SaveFileRequest asked;
    HistoryItemActions::SetSaveFilePicker([&](QWidget*, const HistoryItemActions::SaveFileRequest& request,
                                              const HistoryItemActions::ChosenPath& chosen) {
        asked = request;
        chosen(target);
    });
    const QDir out(Tamrix::Test::ScratchPath(u"out"_qs));
    QDir().mkpath(out.path());

    // Each save ends in its toast, written on the pool.
    QSignalSpy toasts(window.get(), &CaptureHistoryWindow::ToastShown);
    window->SelectItem(captured);
    target = out.filePath(u"copy.PNG"_qs);
    window->SaveAsCurrent();
    QTRY_COMPARE(toasts.size(), 1);
    QCOMPARE(asked.Title, u"另存为图片"_qs);
    QCOMPARE(asked.SuggestedName,
             u"Tamrix_"_qs + captured->Item()->Time().toString(u"yyyyMMdd_HHmmss"_qs) + u".png"_qs);
    const QString capturedFile = Store::FirstExisting(Store::FullImageCandidates(captured->Id())).value();
    QCOMPARE(ReadAll(target), ReadAll(capturedFile));

    target = out.filePath(u"flat.jpg"_qs);
    window->SaveAsCurrent();
    QTRY_COMPARE(toasts.size(), 2);
    QImageReader jpeg(target);
    QCOMPARE(jpeg.format(), QByteArray("jpeg"));
    const QColor corner = jpeg.read().pixelColor(0, 0);
    QVERIFY2(corner.lightness() > 245, "transparency lands on white");

    window->SelectItem(imported);
    target = out.filePath(u"imported.png"_qs);
    window->SaveAsCurrent();
    QTRY_COMPARE(toasts.size(), 3);
    QImageReader png(target);
    QCOMPARE(png.format(), QByteArray("png"));
    QCOMPARE(png.size(), QSize(50, 40));

    // Cancelling writes nothing.
    target.clear();
    toasts.clear();
    window->SaveAsCurrent();
    QCOMPARE(toasts.size(), 0);
}

void tst_CaptureHistoryWindow::missingImageReloads()
{
    const QString id = Record(CaptureHistorySource::Save);
    Record(CaptureHistorySource::Save);
    const auto window = MakeWindow();
    const auto card = *std::find_if(window->AllCards().cbegin(), window->AllCards().cend(),
                                    [&](const auto& c) { return c->Id() == id; });
    window->SelectItem(card);
    QVERIFY(QFile::remove(Store::FirstExisting(Store::FullImageCandidates(id)).value()));
    QSignalSpy toasts(window.get(), &CaptureHistoryWindow::ToastShown);
    window->StickerCurrent();
    QCOMPARE(toasts.constLast()[0].toString(), u"图片文件已丢失"_qs);
    QCOMPARE(window->AllCards().size(), 1);
    QVERIFY(StickerDedup::OpenStickers().isEmpty());
}

void tst_CaptureHistoryWindow::pinTwiceRevealsTheFirstSticker()
{
    const QString id = Record(CaptureHistorySource::Save);
    const auto window = MakeWindow();
    window->SelectItem(window->AllCards().constFirst());
    QSignalSpy toasts(window.get(), &CaptureHistoryWindow::ToastShown);
    window->StickerCurrent();
    QCOMPARE(toasts.constLast()[0].toString(), u"已贴到屏幕"_qs);
    QCOMPARE(StickerDedup::OpenStickers().size(), 1);
    QCOMPARE(StickerDedup::OpenStickers().constFirst()->HistoryId(), id);
    window->StickerCurrent();
    QCOMPARE(toasts.constLast()[0].toString(), u"已置顶显示"_qs);
    QCOMPARE(StickerDedup::OpenStickers().size(), 1);
    // The sticker is tied to its record and is not recorded again.
    QCOMPARE(Store::LoadAll().size(), 1);
}

void tst_CaptureHistoryWindow::revealAsksTheFileManager()
{
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    FakeFileManager fake;
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake-fm"_qs);
    QVERIFY(service.registerObject(u"/org/freedesktop/FileManager1"_qs, &fake, QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(u"org.freedesktop.FileManager1"_qs));

    const QString id = Record(CaptureHistorySource::Save);
    const auto window = MakeWindow();
    window->SelectItem(window->AllCards().constFirst());
    window->OpenLocationCurrent();
    QTRY_COMPARE(fake.Calls.size(), 1);
    const QString expected = Store::FirstExisting(Store::FullImageCandidates(id)).value();
    QCOMPARE(QUrl(fake.Calls[0].value(0)).toLocalFile(), QFileInfo(expected).absoluteFilePath());
    service.unregisterService(u"org.freedesktop.FileManager1"_qs);
}

void tst_CaptureHistoryWindow::clearAll()
{
    {
        const auto window = MakeWindow();
        QSignalSpy toasts(window.get(), &CaptureHistoryWindow::ToastShown);
        window->ClearAllHistory();
        QCOMPARE(toasts.constLast()[0].toString(), u"历史已是空的"_qs);
        QVERIFY(!QFileInfo::exists(Store::HistoryDirectory() + u"/index.ini"_qs));
    }
    Record(CaptureHistorySource::Save);
    Record(CaptureHistorySource::Sticker);
    const auto window = MakeWindow();
    QSignalSpy toasts(window.get(), &CaptureHistoryWindow::ToastShown);
    window->ClearAllHistory();
    QCOMPARE(toasts.constLast()[0].toString(), u"已清空截图历史"_qs);
    QVERIFY(window->AllCards().isEmpty());
    QVERIFY(Store::LoadAll().isEmpty());
}

void tst_CaptureHistoryWindow::showHistoryFromAWorkerThread()
{
    Record(CaptureHistorySource::Save);
    QFuture<void> work = QtConcurrent::run([] { CaptureHistoryWindow::ShowHistory(); });
    work.waitForFinished();
    QTRY_VERIFY(CaptureHistoryWindow::Instance());
    QPointer<CaptureHistoryWindow> window(CaptureHistoryWindow::Instance());
    QCOMPARE(window->windowTitle(), u"截图历史 - Tamrix"_qs);
    QCOMPARE(window->AllCards().size(), 1);
    // Asking again reloads the same window.
    Record(CaptureHistorySource::Save);
    CaptureHistoryWindow::ShowHistory();
    QCOMPARE(CaptureHistoryWindow::Instance(), window.data());
    QCOMPARE(window->AllCards().size(), 2);
    window->close();
    QTRY_VERIFY(!window);
    QVERIFY(!CaptureHistoryWindow::Instance());
}

void tst_CaptureHistoryWindow::closingSavesTheRoundedSize()
{
    const auto settings = Ostrane::Core::AppSettings::Current();
    settings->CaptureHistoryWindowWidth = 500;
    settings->CaptureHistoryWindowHeight = 400;
    auto window = MakeWindow();
    // The default size, kept within a smaller screen.
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QSize expected(
        area.width() < CaptureHistoryWindow::DefaultWidth ? std::max(area.width(), CaptureHistoryWindow::MinWidth)
                                                          : CaptureHistoryWindow::DefaultWidth,
        area.height() < CaptureHistoryWindow::DefaultHeight ? std::max(area.height(), CaptureHistoryWindow::MinHeight)
                                                            : CaptureHistoryWindow::DefaultHeight);
    QCOMPARE(window->size(), expected);
    window->show();
    window->resize(791, 533);
    window->close();
    QCOMPARE(settings->CaptureHistoryWindowWidth, 791.0);
    QCOMPARE(settings->CaptureHistoryWindowHeight, 533.0);
    const auto reopened = MakeWindow();
    QCOMPARE(reopened->size(), QSize(791, 533));
}

void tst_CaptureHistoryWindow::hoverFadesTheBorderIn()
{
    Record(CaptureHistorySource::Save);
    Record(CaptureHistorySource::Save);
    const auto window = MakeWindow();
    HistoryCardDelegate* delegate = window->CardDelegate();
    const auto* first = window->AllCards()[0].get();
    const auto* second = window->AllCards()[1].get();
    delegate->SetHovered(first);
    QTRY_COMPARE(delegate->HoverProgress(first), 1.0);
    delegate->SetHovered(second);
    QTRY_COMPARE(delegate->HoverProgress(second), 1.0);
    QTRY_COMPARE(delegate->HoverProgress(first), 0.0);
}

void tst_CaptureHistoryWindow::closingWhileThumbnailsLoadKeepsNone()
{
    for (int i = 0; i < 5; ++i)
        Record(CaptureHistorySource::Save);
    CaptureHistoryWindow::Environment env;
    env.Schedule = m_scheduler.Function();
    CaptureHistoryWindow window(env);
    QCOMPARE(window.PendingThumbnailLoads(), 1);
    const QList<Ostrane::Windows::HistoryCardPtr> cards = window.AllCards();
    QSignalSpy loaded(&window, &CaptureHistoryWindow::ThumbnailsLoaded);
    window.close();
    QVERIFY(loaded.wait(10000));
    for (const auto& card : cards)
        QVERIFY(!card->HasThumbnail());
}

QTEST_MAIN(tst_CaptureHistoryWindow)
#include "tst_CaptureHistoryWindow.moc"
