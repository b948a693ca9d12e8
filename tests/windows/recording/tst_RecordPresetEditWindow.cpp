// The preset editor (offscreen): its look for a new, a built-in and a user
// preset, what a save, a restore and a delete leave in the working copy,
// and the keys it takes before its text boxes.

#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "core/recording/RecordPresets.h"
#include "windows/recording/RecordPresetEditWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::StyledTextBox;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::RecordPreset;
using Ostrane::Core::RecordPresets;
using Ostrane::Windows::RecordPresetEditWindow;

namespace {

template<class T> T* Child(const QWidget& root, const char* name)
{
    T* child = root.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr)
        qFatal("no child %s", name);
    return child;
}

QString Text(const QWidget& root, const char* name)
{
    return Child<TextBlock>(root, name)->text();
}

QString ButtonText(const QWidget& root, const char* name)
{
    return qobject_cast<TextBlock*>(Child<StyledButton>(root, name)->Content())->text();
}

RecordPreset Standard()
{
    return *RecordPresets::FactoryDefault(u"Standard"_qs);
}

RecordPreset User()
{
    RecordPreset preset;
    preset.Id = u"u20250101120000000"_qs;
    preset.Name = u"课堂"_qs;
    preset.Fps = 30;
    preset.MaxHeight = 720;
    preset.BitrateKbps = 2500;
    return preset;
}

} // namespace

class tst_RecordPresetEditWindow : public QObject
{
    Q_OBJECT

private slots:
    void newPreset()
    {
        RecordPresetEditWindow window(User(), true);
        QCOMPARE(window.windowTitle(), u"编辑画质预设 - Tamrix"_qs);
        QCOMPARE(Text(window, "TxtWindowTitle"), u"新建画质预设"_qs);
        QVERIFY(Child<StyledButton>(window, "BtnAction")->isHidden());
        QCOMPARE(window.width(), 460);
        QVERIFY(window.height() > 48 && window.height() <= 560);
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(Text(window, "TxtNameHint"), u"最多 8 个字"_qs);
        QCOMPARE(Text(window, "TxtFpsHint"), u"5~60"_qs);
        QCOMPARE(Text(window, "TxtBitrateHint"), u"0.5~50"_qs);
        QCOMPARE(Child<StyledButton>(window, "BtnClose")->toolTip(), u"关闭（不保存）"_qs);
        QVERIFY(StyleClasses::Has(Child<StyledButton>(window, "BtnClose"), u"closeBtn"_qs));
        QCOMPARE(ButtonText(window, "BtnCancel"), u"取消"_qs);
        QCOMPARE(ButtonText(window, "BtnSave"), u"保存"_qs);
        QCOMPARE(Child<QLineEdit>(window, "TxtName")->text(), u"课堂"_qs);
        QCOMPARE(Child<QLineEdit>(window, "TxtName")->maxLength(), 8);
        QCOMPARE(Child<QLineEdit>(window, "TxtFps")->text(), u"30"_qs);
        QCOMPARE(Child<QLineEdit>(window, "TxtFps")->placeholderText(), u"整数"_qs);
        QCOMPARE(Child<QLineEdit>(window, "TxtBitrate")->text(), u"2.5"_qs);
        QCOMPARE(Child<QLineEdit>(window, "TxtBitrate")->placeholderText(), u"可带小数"_qs);
        auto* heights = Child<QComboBox>(window, "CmbHeight");
        QStringList items;
        for (int i = 0; i < heights->count(); ++i)
            items << heights->itemText(i);
        QCOMPARE(items, (QStringList{u"480P"_qs, u"720P"_qs, u"1080P"_qs, u"1440P"_qs, u"2160P"_qs, u"原生"_qs}));
        QCOMPARE(heights->currentText(), u"720P"_qs);
        QCOMPARE(heights->itemData(5).toInt(), 0);
    }

    // The window is as tall as all it holds once its texts are in: shown,
    // nothing scrolls, with the action button or without it.
    void fitsItsContentWithoutScrolling_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("builtIn");
        QTest::newRow("new") << true << false;
        QTest::newRow("built-in") << false << true;
        QTest::newRow("user") << false << false;
    }

    void fitsItsContentWithoutScrolling()
    {
        QFETCH(bool, isNew);
        QFETCH(bool, builtIn);
        RecordPresetEditWindow window(builtIn ? Standard() : User(), isNew);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar* scroll = Child<QScrollArea>(window, "BodyScroller")->verticalScrollBar();
        QCOMPARE(scroll->maximum(), 0);
        QVERIFY(!scroll->isVisible());
    }

    // Each text box shows this window's look from its first frame: a box
    // styled again where it stands, as hovering it does, looks the same.
    void textBoxesShowTheWindowsLookFromTheStart_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"TxtName", "TxtFps", "TxtBitrate"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void textBoxesShowTheWindowsLookFromTheStart()
    {
        QFETCH(QString, name);
        RecordPresetEditWindow window(Standard(), false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* box = window.findChild<StyledTextBox*>(name);
        QVERIFY(box != nullptr);
        const QBrush background = box->Background();
        const QBrush border = box->BorderBrush();
        const QColor text = box->palette().color(QPalette::Text);
        const int minimumHeight = box->minimumHeight();
        QEvent restyle(QEvent::StyleChange);
        QApplication::sendEvent(box, &restyle);
        QCOMPARE(box->Background(), background);
        QCOMPARE(box->BorderBrush(), border);
        QCOMPARE(box->palette().color(QPalette::Text), text);
        QCOMPARE(box->minimumHeight(), minimumHeight);
    }

    // Shown over its owner it stands centred on the owner's window, each time
    // it shows; without one it stands where a dialog places itself.
    void showsCentredOverItsOwner()
    {
        QWidget owner;
        owner.setGeometry(120, 90, 900, 640);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        RecordPresetEditWindow window(Standard(), false, &owner);
        const auto centredOnOwner = [&] {
            return owner.frameGeometry().center() - QPoint(window.width() / 2, window.height() / 2);
        };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.pos(), centredOnOwner());
        window.hide();
        owner.move(300, 140);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.pos(), centredOnOwner());
    }

    void showsCentredOnTheScreenWithoutOwner()
    {
        RecordPresetEditWindow window(Standard(), false);
        QDialog plain;
        plain.setWindowFlags(window.windowFlags());
        plain.setFixedSize(window.size());
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        const QPoint placed = plain.pos();
        plain.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.pos(), placed);
    }

    void builtInOffersRestoreOnlyWhenChanged()
    {
        {
            RecordPresetEditWindow window(Standard(), false);
            QCOMPARE(Text(window, "TxtWindowTitle"), u"编辑画质预设 · 标准"_qs);
            auto* action = Child<StyledButton>(window, "BtnAction");
            QVERIFY(!action->isHidden());
            QCOMPARE(ButtonText(window, "BtnAction"), u"还原默认"_qs);
            QCOMPARE(action->toolTip(), u"把这一档填回出厂值"_qs);
            QVERIFY(StyleClasses::Has(action, u"secondary"_qs));
            QVERIFY(!action->isEnabled());
            Child<QLineEdit>(window, "TxtFps")->setText(u"30"_qs);
            Child<StyledButton>(window, "BtnSave")->click();
            QVERIFY(window.Saved());
            QCOMPARE(window.Preset().Fps, 30);
            RecordPresets::Save({window.Preset()});
        }
        RecordPresetEditWindow again(RecordPresets::Resolve(u"Standard"_qs), false);
        QVERIFY(Child<StyledButton>(again, "BtnAction")->isEnabled());
    }

    void restoreKeepsVisibility()
    {
        RecordPreset preset = Standard();
        preset.Name = u"常用"_qs;
        preset.Fps = 30;
        preset.BitrateKbps = 9000;
        preset.Visible = false;
        RecordPresetEditWindow window(preset, false);
        QSignalSpy finished(&window, &QDialog::finished);
        Child<StyledButton>(window, "BtnAction")->click();
        QCOMPARE(finished.size(), 1);
        QVERIFY(window.Saved());
        QVERIFY(!window.Deleted());
        RecordPreset factory = Standard();
        factory.Visible = false;
        QCOMPARE(window.Preset(), factory);
        QCOMPARE(Child<QLineEdit>(window, "TxtFps")->text(), u"24"_qs);
    }

    void userPresetIsDeleted()
    {
        RecordPresetEditWindow window(User(), false);
        auto* action = Child<StyledButton>(window, "BtnAction");
        QCOMPARE(ButtonText(window, "BtnAction"), u"删除预设"_qs);
        QVERIFY(StyleClasses::Has(action, u"danger"_qs) && StyleClasses::Has(action, u"ghost"_qs));
        QVERIFY(action->isEnabled());
        action->click();
        QVERIFY(window.Deleted());
        QVERIFY(!window.Saved());
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    void save_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fps");
        QTest::addColumn<int>("heightIndex");
        QTest::addColumn<QString>("mbps");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<int>("savedFps");
        QTest::addColumn<int>("savedHeight");
        QTest::addColumn<int>("savedKbps");
        QTest::addColumn<bool>("adjusted");
        QTest::newRow("75 fps saves 60") << u"课堂"_qs << u"75"_qs << 1 << u"2.5"_qs << u"课堂"_qs << 60 << 720 << 2500
                                         << true;
        QTest::newRow("30 fps as it is") << u"课堂"_qs << u" 30 "_qs << 1 << u"2.5"_qs << u"课堂"_qs << 30 << 720
                                         << 2500 << false;
        QTest::newRow("fps not a number keeps the old")
            << u"课堂"_qs << u"abc"_qs << 1 << u"2.5"_qs << u"课堂"_qs << 30 << 720 << 2500 << false;
        QTest::newRow("0.3 Mbps saves 500 kbps")
            << u"课堂"_qs << u"30"_qs << 1 << u"0.3"_qs << u"课堂"_qs << 30 << 720 << 500 << true;
        QTest::newRow("bit rate rounds half to even")
            << u"课堂"_qs << u"30"_qs << 1 << u"6.0025"_qs << u"课堂"_qs << 30 << 720 << 6002 << false;
        QTest::newRow("exponent and sign")
            << u"课堂"_qs << u"+24"_qs << 5 << u"1.2e1"_qs << u"课堂"_qs << 24 << 0 << 12000 << false;
        QTest::newRow("thousands separator is not a number")
            << u"课堂"_qs << u"30"_qs << 4 << u"1,5"_qs << u"课堂"_qs << 30 << 2160 << 2500 << false;
        QTest::newRow("huge bit rate saturates, then 50000")
            << u"课堂"_qs << u"30"_qs << 2 << u"1e300"_qs << u"课堂"_qs << 30 << 1080 << 50000 << true;
        QTest::newRow("empty name keeps the old one")
            << u"   "_qs << u"30"_qs << 1 << u"2.5"_qs << u"课堂"_qs << 30 << 720 << 2500 << false;
        QTest::newRow("name trimmed") << u" 网课 "_qs << u"30"_qs << 1 << u"2.5"_qs << u"网课"_qs << 30 << 720 << 2500
                                      << false;
    }

    void save()
    {
        QFETCH(QString, name);
        QFETCH(QString, fps);
        QFETCH(int, heightIndex);
        QFETCH(QString, mbps);
        QFETCH(QString, savedName);
        QFETCH(int, savedFps);
        QFETCH(int, savedHeight);
        QFETCH(int, savedKbps);
        QFETCH(bool, adjusted);
        RecordPresetEditWindow window(User(), false);
        Child<QLineEdit>(window, "TxtName")->setText(name);
        Child<QLineEdit>(window, "TxtFps")->setText(fps);
        Child<QComboBox>(window, "CmbHeight")->setCurrentIndex(heightIndex);
        Child<QLineEdit>(window, "TxtBitrate")->setText(mbps);
        Child<StyledButton>(window, "BtnSave")->click();
        QVERIFY(window.Saved());
        QCOMPARE(window.Preset().Name, savedName);
        QCOMPARE(window.Preset().Fps, savedFps);
        QCOMPARE(window.Preset().MaxHeight, savedHeight);
        QCOMPARE(window.Preset().BitrateKbps, savedKbps);
        QCOMPARE(window.Preset().Id, User().Id);
        QCOMPARE(window.Adjusted(), adjusted);
    }

    void cancelAndCloseSaveNothing()
    {
        for (const char* button : {"BtnCancel", "BtnClose"}) {
            RecordPresetEditWindow window(User(), false);
            Child<QLineEdit>(window, "TxtFps")->setText(u"50"_qs);
            Child<StyledButton>(window, button)->click();
            QVERIFY(!window.Saved());
            QCOMPARE(window.result(), int(QDialog::Rejected));
            QCOMPARE(window.Preset(), User());
        }
    }

    void focusStartsInTheNameBox()
    {
        RecordPresetEditWindow window(User(), false);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(window, "TxtName"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(window, "TxtFps"));
    }

    void keysAreTakenBeforeTheTextBoxes()
    {
        {
            RecordPresetEditWindow window(User(), false);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto* fps = Child<QLineEdit>(window, "TxtFps");
            fps->setFocus();
            fps->selectAll();
            QTest::keyClicks(fps, u"45"_qs);
            QSignalSpy returned(fps, &QLineEdit::returnPressed);
            QTest::keyClick(fps, Qt::Key_Return, Qt::ControlModifier);
            QCOMPARE(returned.size(), 0);
            QVERIFY(window.Saved());
            QCOMPARE(window.Preset().Fps, 45);
            QVERIFY(!window.isVisible());
        }
        RecordPresetEditWindow window(User(), false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* name = Child<QLineEdit>(window, "TxtName");
        name->setFocus();
        QTest::keyClicks(name, u"x"_qs);
        QTest::keyClick(name, Qt::Key_Escape);
        QVERIFY(!window.Saved());
        QVERIFY(!window.isVisible());
        QCOMPARE(window.Preset(), User());
    }

    void theHeightListPolishedAsItOpensLooksAsPolishedBefore()
    {
        RecordPresetEditWindow window(Standard(), false);
        RecordPresetEditWindow polishedBefore(Standard(), false);
        auto* heights = Child<QComboBox>(window, "CmbHeight");
        auto* reference = Child<QComboBox>(polishedBefore, "CmbHeight");
        reference->view()->window()->ensurePolished();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Shown, the editor left its list of heights as it was built.
        QVERIFY(!heights->view()->window()->testAttribute(Qt::WA_WState_Polished));
        window.hide();
        for (QComboBox* combo : {heights, reference}) {
            combo->window()->show();
            QVERIFY(QTest::qWaitForWindowExposed(combo->window()));
            combo->showPopup();
            QTRY_VERIFY(combo->view()->isVisible());
        }
        QCOMPARE(heights->view()->window()->size(), reference->view()->window()->size());
        QCOMPARE(heights->view()->window()->grab().toImage(), reference->view()->window()->grab().toImage());
        for (QComboBox* combo : {heights, reference})
            combo->hidePopup();
    }
};

QTEST_MAIN(tst_RecordPresetEditWindow)
#include "tst_RecordPresetEditWindow.moc"
