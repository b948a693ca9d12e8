// The "@" preset list over a real line box, offscreen: when a mention opens
// it and what it lists, the highlight, picking, its heights and looks, the
// preview and badge, and the metrics line.

#include "windows/ai/AiPresetMentionPopup.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/settings/AppSettings.h"
#include "support/TestSupport.h"
#include "themes/AppIcon.h"
#include "themes/ThemeResolver.h"
#include "themes/WorkspaceAi.h"
#include "windows/ai/AiPresetMentionEntry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <stdexcept>

using Ostrane::Controls::BoxShadows;
using Ostrane::Controls::ContinuousBorder;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::AiPromptPreset;
using Ostrane::Core::AppSettings;
using Ostrane::Windows::AiPresetMentionEntry;
using Ostrane::Windows::AiPresetMentionPopup;
using Tamrix::Test::LogWatch;

namespace {

AiPromptPreset Preset(const QString& name, const QString& content, bool isDefault = false)
{
    AiPromptPreset preset;
    preset.Name = name;
    preset.Content = content;
    preset.IsDefault = isDefault;
    return preset;
}

void UsePresets(int extra = 0)
{
    QList<AiPromptPreset> presets = {Preset(u"通用识图"_qs, u"  描述这张图片  "_qs, true),
                                     Preset(u"翻译成英文"_qs, u"把内容翻译成英文"_qs),
                                     Preset(u"abc"_qs, u"第一行\r\n第二行"_qs), Preset(u"空的"_qs, u"  "_qs)};
    for (int i = 0; i < extra; ++i)
        presets << Preset(u"更多%1"_qs.arg(i), u"内容"_qs);
    AppSettings::Current()->AiPromptPresets = presets;
}

// A window with one prompt box and its list.
struct Owner
{
    // A box at the window's top leaves no room for the list above it.
    explicit Owner(bool workspace = true, bool boxAtTop = false)
    {
        if (workspace)
            Ostrane::Themes::WorkspaceAi::IncludeInto(&window);
        window.resize(600, 500);
        layout = new QVBoxLayout(&window);
        if (!boxAtTop)
            layout->addStretch(1);
        box = new QLineEdit;
        layout->addWidget(box);
        if (boxAtTop)
            layout->addStretch(1);
        window.show();
        popup = std::make_unique<AiPresetMentionPopup>(&window, box);
    }

    // Typed one character at a time, as a keyboard with any layout would.
    void Type(const QString& text)
    {
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(box, &release);
        }
    }

    bool Key(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        return popup->HandleKeyDown(&press);
    }

    QWidget window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* box = nullptr;
    std::unique_ptr<AiPresetMentionPopup> popup;
};

} // namespace

class tst_AiPresetMentionPopup : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        AppSettings::ResetCurrentForTesting();
        UsePresets();
    }

    void needsOwnerAndInput();
    void mentions_data();
    void mentions();
    void highlightWraps();
    void pickReplacesTheMention_data();
    void pickReplacesTheMention();
    void clickPicks();
    void heights_data();
    void heights();
    void enterWithTheListClosed();
    void itemLooks();
    void entryDrawing();
    void frameLooks_data();
    void frameLooks();
    void shadowByPlace_data();
    void shadowByPlace();
    void backInsideTheWindowCastsItsShadowAgain();
    void ownWindowTakesNoIconFromItsOwner();
    void metricsLine();
};

void tst_AiPresetMentionPopup::needsOwnerAndInput()
{
    QWidget owner;
    QLineEdit box;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AiPresetMentionPopup(nullptr, &box));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AiPresetMentionPopup(&owner, nullptr));
}

void tst_AiPresetMentionPopup::mentions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    const QStringList all = {u"通用识图"_qs, u"翻译成英文"_qs, u"abc"_qs};
    QTest::newRow("empty box") << u"@"_qs << all;
    QTest::newRow("after a letter") << u"x@"_qs << QStringList();
    QTest::newRow("after a digit") << u"3@"_qs << QStringList();
    QTest::newRow("after a Chinese character") << u"中@"_qs << QStringList();
    QTest::newRow("after a bracket") << u"(@"_qs << all;
    QTest::newRow("after a space") << u"看 @"_qs << all;
    QTest::newRow("after a full-width comma") << u"请，@"_qs << all;
    QTest::newRow("part of a name") << u"@识图"_qs << QStringList{u"通用识图"_qs};
    QTest::newRow("without case") << u"@ABC"_qs << QStringList{u"abc"_qs};
    QTest::newRow("a space closes") << u"@识 "_qs << QStringList();
    QTest::newRow("no match closes") << u"@zzz"_qs << QStringList();
    QTest::newRow("empty content never shows") << u"@空"_qs << QStringList();
}

void tst_AiPresetMentionPopup::mentions()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    Owner owner;
    owner.Type(typed);
    QCOMPARE(owner.popup->IsOpen(), !listed.isEmpty());
    QCOMPARE(owner.popup->MatchNames(), listed);
    QCOMPARE(owner.popup->ItemButtons().size(), listed.size());
}

void tst_AiPresetMentionPopup::highlightWraps()
{
    Owner owner;
    owner.Type(u"@"_qs);
    const auto highlighted = [&] {
        QList<int> on;
        for (int i = 0; i < owner.popup->ItemButtons().size(); ++i) {
            if (StyleClasses::Has(owner.popup->ItemButtons().at(i), u"hl"_qs))
                on << i;
        }
        return on;
    };
    QCOMPARE(highlighted(), QList<int>{0});
    QVERIFY(owner.Key(Qt::Key_Down));
    QVERIFY(owner.Key(Qt::Key_Down));
    QCOMPARE(highlighted(), QList<int>{2});
    QVERIFY(owner.Key(Qt::Key_Down));
    QCOMPARE(highlighted(), QList<int>{0});
    QVERIFY(owner.Key(Qt::Key_Up));
    QCOMPARE(highlighted(), QList<int>{2});
    QCOMPARE(owner.popup->HighlightIndex(), 2);
    QVERIFY(owner.Key(Qt::Key_Tab));
    QCOMPARE(owner.box->text(), u"第一行\r\n第二行"_qs);
}

void tst_AiPresetMentionPopup::pickReplacesTheMention_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("result");
    QTest::newRow("at the end") << u"请，@通用"_qs << QString() << u"请，描述这张图片"_qs;
    QTest::newRow("mid-line") << u"先 @通"_qs << u" 然后翻译"_qs << u"先 描述这张图片 然后翻译"_qs;
}

void tst_AiPresetMentionPopup::pickReplacesTheMention()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, result);
    Owner owner;
    owner.box->setText(after);
    owner.box->setCursorPosition(0);
    owner.Type(before);
    QCOMPARE(owner.popup->MatchNames(), QStringList{u"通用识图"_qs});
    QVERIFY(owner.Key(Qt::Key_Enter));
    QVERIFY(!owner.popup->IsOpen());
    QCOMPARE(owner.box->text(), result);
    QCOMPARE(owner.box->cursorPosition(), int(result.size() - after.size()));
}

void tst_AiPresetMentionPopup::clickPicks()
{
    Owner owner;
    owner.Type(u"@翻译"_qs);
    QTest::mouseClick(owner.popup->ItemButtons().constFirst(), Qt::LeftButton);
    QVERIFY(!owner.popup->IsOpen());
    QCOMPARE(owner.box->text(), u"把内容翻译成英文"_qs);
}

void tst_AiPresetMentionPopup::heights_data()
{
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("popup");
    QTest::newRow("3 presets") << 0 << 142 << 180;
    QTest::newRow("7 presets") << 4 << 260 << 298;
}

void tst_AiPresetMentionPopup::heights()
{
    QFETCH(int, extra);
    QFETCH(int, list);
    QFETCH(int, popup);
    UsePresets(extra);
    Owner owner;
    owner.Type(u"@"_qs);
    QCOMPARE(owner.popup->ItemButtons().size(), 3 + extra);
    QCOMPARE(AiPresetMentionPopup::ListHeight(3 + extra), list);
    QCOMPARE(owner.popup->ScrollViewer()->minimumHeight(), list);
    QCOMPARE(owner.popup->MinimumHeight(), popup);
    QVERIFY(owner.popup->Panel()->height() >= popup);
    QVERIFY(owner.popup->Panel()->width() >= 360 && owner.popup->Panel()->width() <= 480);
}

void tst_AiPresetMentionPopup::enterWithTheListClosed()
{
    Owner owner;
    owner.Type(u"问题"_qs);
    QVERIFY(!owner.popup->IsOpen());
    QVERIFY(!owner.Key(Qt::Key_Return));
    QVERIFY(!owner.Key(Qt::Key_Down));
}

void tst_AiPresetMentionPopup::itemLooks()
{
    AppSettings::Current()->AiPromptPresets = {Preset(u"长"_qs, QString(43, u'字') + u"\n尾"_qs, true),
                                               Preset(u"短"_qs, u"一\n二"_qs)};
    Owner owner;
    owner.Type(u"@"_qs);
    const auto* first = owner.popup->ItemButtons().at(0);
    const auto* second = owner.popup->ItemButtons().at(1);
    const auto* firstEntry = qobject_cast<const AiPresetMentionEntry*>(first->Content());
    const auto* secondEntry = qobject_cast<const AiPresetMentionEntry*>(second->Content());
    QVERIFY(firstEntry != nullptr && secondEntry != nullptr);
    QCOMPARE(firstEntry->NameText(), u"@长"_qs);
    QCOMPARE(firstEntry->PreviewText(), QString(42, u'字') + u"…"_qs);
    QCOMPARE(secondEntry->PreviewText(), u"一 二"_qs);
    QVERIFY(firstEntry->HasBadge());
    QCOMPARE(AiPresetMentionEntry::BadgeText(), u"默认"_qs);
    QVERIFY(!secondEntry->HasBadge());
    QCOMPARE(first->accessibleName(), u"@长"_qs);
    QVERIFY(StyleClasses::Has(first, u"aiPresetMentionItem"_qs));
    QVERIFY2(first->minimumHeight() >= 46, qPrintable(QString::number(first->minimumHeight())));
}

void tst_AiPresetMentionPopup::entryDrawing()
{
    // The name and the pill on the first line, the preview below, each at
    // the size a label of its font asks for.
    const AiPresetMentionEntry::Colours colours{QColor(0x22, 0x22, 0x22), QColor(0x71, 0x6A, 0x7D), QBrush(Qt::blue)};
    QWidget host;
    auto* entry = new AiPresetMentionEntry(u"@通用识图"_qs, u"描述这张图片"_qs, true, colours, &host);
    auto* plain = new AiPresetMentionEntry(u"@通用识图"_qs, u"描述这张图片"_qs, false, colours, &host);
    const QFont base = entry->font();
    const auto labelSize = [](const QFont& font, const QString& text) {
        return QFontMetrics(font).boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, text).size();
    };
    const QSize name = labelSize(TextBlock::SizedFont(base, 12.5, 600, entry->logicalDpiY()), u"@通用识图"_qs);
    const QSize preview = labelSize(TextBlock::SizedFont(base, 11.5, 0, entry->logicalDpiY()), u"描述这张图片"_qs);
    const QSize pill = labelSize(TextBlock::SizedFont(base, 10, 0, entry->logicalDpiY()), u"默认"_qs) + QSize(14, 2);
    const int head = std::max(name.height(), pill.height());
    QCOMPARE(entry->sizeHint(),
             QSize(std::max(name.width() + 8 + pill.width(), preview.width()), head + 2 + preview.height()));
    QCOMPARE(plain->sizeHint(), QSize(std::max(name.width(), preview.width()), name.height() + 2 + preview.height()));
    QCOMPARE(entry->minimumSizeHint().width(), name.width() + 8 + pill.width());

    // The pill is filled with the accent and its text is white.
    entry->resize(entry->sizeHint());
    const QImage drawn = entry->grab().toImage();
    const QRect pillBox(QPoint(name.width() + 8, (head - pill.height()) / 2), pill);
    bool accent = false;
    bool white = false;
    for (int y = pillBox.top(); y <= pillBox.bottom(); ++y) {
        for (int x = pillBox.left(); x <= pillBox.right(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            accent |= pixel == QColor(Qt::blue);
            white |= pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200;
        }
    }
    QVERIFY(accent);
    QVERIFY(white);

    // A narrow entry cuts its preview with an ellipsis; a wide one shows all.
    entry->resize(preview.width(), entry->height());
    QCOMPARE(entry->ShownPreview(), u"描述这张图片"_qs);
    entry->resize(preview.width() / 2, entry->height());
    QVERIFY(entry->ShownPreview().endsWith(u'…'));
}

void tst_AiPresetMentionPopup::frameLooks_data()
{
    QTest::addColumn<bool>("workspace");
    QTest::newRow("workspace look") << true;
    QTest::newRow("plain owner") << false;
}

void tst_AiPresetMentionPopup::frameLooks()
{
    QFETCH(bool, workspace);
    Owner owner(workspace);
    QCOMPARE(owner.popup->IsWorkspaceLook(), workspace);
    const ContinuousBorder* frame = owner.popup->Frame();
    const auto radius =
        Ostrane::Themes::ThemeResolver::Instance().ResolveCornerRadius(&owner.window, u"OztRadiusControl"_qs);
    QVERIFY(radius.has_value());
    QCOMPARE(frame->CornerRadius().TopLeft, workspace ? radius->TopLeft : 10.0);
    QCOMPARE(frame->BorderThickness(), QMarginsF(1, 1, 1, 1));
    QCOMPARE(frame->Padding(), QMarginsF(6, 6, 6, 6));
    const auto* heading = frame->findChild<TextBlock*>(u"PresetMentionHeading"_qs);
    QCOMPARE(heading->text(), u"预设提示词（↑↓ 选择，Enter 确认，Esc 关闭）"_qs);
    QCOMPARE(heading->ForegroundResource(), u"OztCardTitleBrush"_qs);
}

namespace {

BoxShadows ShadowInside(const Owner& owner, bool workspace)
{
    if (!workspace)
        return BoxShadows{{0, 8, 24, 0, QColor::fromRgba(0x1E000000)}};
    return Ostrane::Themes::ThemeResolver::Instance()
        .ResolveBoxShadows(&owner.window, u"OztAiMentionShadow"_qs)
        .value_or(BoxShadows());
}

} // namespace

void tst_AiPresetMentionPopup::shadowByPlace_data()
{
    QTest::addColumn<bool>("workspace");
    QTest::addColumn<bool>("boxAtTop");
    QTest::newRow("inside the window, workspace look") << true << false;
    QTest::newRow("inside the window, plain owner") << false << false;
    QTest::newRow("own window, workspace look") << true << true;
    QTest::newRow("own window, plain owner") << false << true;
}

void tst_AiPresetMentionPopup::shadowByPlace()
{
    QFETCH(bool, workspace);
    QFETCH(bool, boxAtTop);
    Owner owner(workspace, boxAtTop);
    owner.Type(u"@"_qs);
    QVERIFY(owner.popup->IsOpen());
    QCOMPARE(owner.popup->Panel()->isWindow(), boxAtTop);
    // No compositor here: a list of its own takes no alpha, and its shadow
    // would show only black beside the frame's corners.
    QVERIFY(!owner.popup->Panel()->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(owner.popup->Frame()->BoxShadow(), boxAtTop ? BoxShadows() : ShadowInside(owner, workspace));
    QVERIFY(!ShadowInside(owner, workspace).isEmpty());
}

void tst_AiPresetMentionPopup::backInsideTheWindowCastsItsShadowAgain()
{
    Owner owner(true, true);
    owner.Type(u"@"_qs);
    QVERIFY(owner.popup->Panel()->isWindow());
    QVERIFY(owner.Key(Qt::Key_Escape));
    owner.box->clear();
    // Room above the box now.
    owner.layout->insertStretch(0, 1);
    owner.layout->activate();
    owner.Type(u"@"_qs);
    QVERIFY(owner.popup->IsOpen());
    QVERIFY(!owner.popup->Panel()->isWindow());
    QCOMPARE(owner.popup->Frame()->BoxShadow(), ShadowInside(owner, true));
}

void tst_AiPresetMentionPopup::ownWindowTakesNoIconFromItsOwner()
{
    Owner owner(true, true);
    owner.window.setWindowIcon(Ostrane::Themes::AppIcon::ForWindow(false));
    owner.Type(u"@"_qs);
    QVERIFY(owner.popup->Panel()->isWindow());
    QVERIFY(owner.popup->Panel()->windowHandle());
    // A window the window manager never sees shows no icon anywhere.
    QVERIFY(owner.popup->Panel()->windowHandle()->icon().isNull());
    QVERIFY(!owner.window.windowHandle()->icon().isNull());
}

void tst_AiPresetMentionPopup::metricsLine()
{
    LogWatch log;
    Owner owner;
    owner.Type(u"@"_qs);
    static const QRegularExpression line(
        uR"(^\[AiPresetMentionPopup\] 尺寸诊断 期望高=180 条目数=3 外层期望=\d+\.\d 外层实际=\d+\.\d )"
        uR"(列表期望=\d+\.\d 列表实际=\d+\.\d 内容期望=\d+\.\d 内容实际=\d+\.\d 首条实际=\d+\.\d$)"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(log.Messages(u"INFO"_qs).filter(line).size(), 2, 10000);
}

QTEST_MAIN(tst_AiPresetMentionPopup)
#include "tst_AiPresetMentionPopup.moc"
